// A resolved layer of gas (debris_resolve.glsl) laid on the output by the
// GPU's blending, on the tiles it touches (debris_lay_tiles.glsl), after
// the effect is copied there: the one behind the subject with the floor
// shadows under it, blended under the effect (DEBRIS_LAY_UNDER 1), then
// the one in front, blended over it. Filtered up from the layers' own
// size; their texels sit at the centres of layerScale-wide blocks, so at
// the output's size the filter reads each texel as it is.
in vec2 i_uv; // drawn per tile with the main programs' tiled vertex shader
out vec4 fragColor;

uniform sampler2D layerTex;
uniform sampler2D shadowTex;
uniform int shadowRows;  // the shadow layer's height
uniform vec2 layerTexel; // 1 / ( layerScale * the layers' size )
uniform vec2 viewOrigin; // the output's lower left in window pixels

void main()
{
	ivec2 pixel = ivec2( gl_FragCoord.xy - viewOrigin );
	vec4 c = texture( layerTex, ( vec2( pixel ) + 0.5 ) * layerTexel );
#if DEBRIS_LAY_UNDER
	float shadow = texelFetch( shadowTex, ivec2( pixel.x, min( pixel.y, shadowRows - 1 ) ), 0 ).r;
	c += vec4( 0.0, 0.0, 0.0, pixel.y < shadowRows ? shadow : 0.0 ) * ( 1.0 - c.a );
#endif
	fragColor = c;
}
