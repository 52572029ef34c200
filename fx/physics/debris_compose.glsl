// The layers over and under the effect into the host's framebuffer over
// its viewport, on the tiles a piece or a shadow touches. The effect is
// sampled with linear filtering across it, which also does the upscale of
// a reduced render scale; the layers it composes are at the output's size,
// or at a reduced render size and filtered up (gas's smaller ones are laid
// on by blending, debris_lay.glsl).
in vec2 i_uv; // drawn per tile with the main programs' tiled vertex shader
out vec4 fragColor;

uniform sampler2D backTex; // the layers
uniform sampler2D frontTex;
uniform sampler2D glowBackTex;
uniform sampler2D glowFrontTex;
uniform sampler2D shadowTex;
uniform int shadowRows;  // the shadow layer's height

// A colour layer at an output pixel: its own texel, or, compiled with
// DEBRIS_LAYERS_FILTERED 1, filtered up from layers drawn at a reduced
// render size.
#if DEBRIS_LAYERS_FILTERED
uniform vec2 layerTexel; // an output pixel's step in the colour layers' texture coordinates
vec4 layerAt( sampler2D layer, ivec2 pixel ) { return texture( layer, ( vec2( pixel ) + 0.5 ) * layerTexel ); }
#else
vec4 layerAt( sampler2D layer, ivec2 pixel ) { return texelFetch( layer, pixel, 0 ); }
#endif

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
