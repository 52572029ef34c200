// The layers over and under the effect into the host's framebuffer over
// its viewport, on the tiles a piece or a shadow touches. The effect is
// sampled with linear filtering across it, which also does the upscale of
// a reduced render scale, and so are colour layers drawn smaller than the
// output (at the reduced render size, or smaller still for gas).
in vec2 i_uv; // drawn per tile with the main programs' tiled vertex shader
out vec4 fragColor;

uniform sampler2D backTex; // the layers
uniform sampler2D frontTex;
uniform sampler2D glowBackTex;
uniform sampler2D glowFrontTex;
uniform sampler2D shadowTex;
uniform int shadowRows;  // the shadow layer's height
uniform int layersFiltered; // 0 when the colour layers have the output's size
uniform vec2 layerTexel;    // an output pixel's step in the colour layers' texture coordinates

// A colour layer at an output pixel: its own texel, or filtered up from
// smaller layers, whose texels sit at the centres of the blocks of the
// drawn size they stand for.
vec4 layerAt( sampler2D layer, ivec2 pixel )
{
	if( layersFiltered == 0 )
		return texelFetch( layer, pixel, 0 );
	return texture( layer, ( vec2( pixel ) + 0.5 ) * layerTexel );
}

void main()
{
	Layers layers = Layers( vec4( 0.0 ), vec4( 0.0 ), vec3( 0.0 ), vec3( 0.0 ), 0.0 );
	ivec2 pixel = ivec2( gl_FragCoord.xy - viewOrigin );
#if DEBRIS_SOLID
	layers.back = layerAt( backTex, pixel );
	layers.front = layerAt( frontTex, pixel );
#endif
#if DEBRIS_GLOW
	layers.glowB = layerAt( glowBackTex, pixel ).rgb;
	layers.glowF = layerAt( glowFrontTex, pixel ).rgb;
#endif
	float shadow = texelFetch( shadowTex, ivec2( pixel.x, min( pixel.y, shadowRows - 1 ) ), 0 ).r;
	layers.floorShadow = pixel.y < shadowRows ? shadow : 0.0;
	fragColor = compose( texture( fxTex, i_uv ), layers );
}
