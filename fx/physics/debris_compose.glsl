// The layers over and under the effect into the host's framebuffer over
// its viewport, on the tiles a piece or a shadow touches. The effect is
// sampled with linear filtering across it, which also does the upscale of
// a reduced render scale; the layers it composes are at the output's size
// (gas's smaller ones are laid on by blending, debris_lay.glsl), so each
// pixel reads its own texel.
in vec2 i_uv; // drawn per tile with the main programs' tiled vertex shader
out vec4 fragColor;

uniform sampler2D backTex; // the layers
uniform sampler2D frontTex;
uniform sampler2D glowBackTex;
uniform sampler2D glowFrontTex;
uniform sampler2D shadowTex;
uniform int shadowRows;  // the shadow layer's height

void main()
{
	Layers layers = Layers( vec4( 0.0 ), vec4( 0.0 ), vec3( 0.0 ), vec3( 0.0 ), 0.0 );
	ivec2 pixel = ivec2( gl_FragCoord.xy - viewOrigin );
#if DEBRIS_SOLID
	layers.back = texelFetch( backTex, pixel, 0 );
	layers.front = texelFetch( frontTex, pixel, 0 );
#endif
#if DEBRIS_GLOW
	layers.glowB = texelFetch( glowBackTex, pixel, 0 ).rgb;
	layers.glowF = texelFetch( glowFrontTex, pixel, 0 ).rgb;
#endif
	float shadow = texelFetch( shadowTex, ivec2( pixel.x, min( pixel.y, shadowRows - 1 ) ), 0 ).r;
	layers.floorShadow = pixel.y < shadowRows ? shadow : 0.0;
	fragColor = compose( texture( fxTex, i_uv ), layers );
}
