// The motion history at field resolution: how much the luma under each
// field texel changed since the previous frame (raw), and a trail of that
// motion that fades and spreads a little to its neighbours, so moving limbs
// read as solid regions and trails never stick. (history, raw, luma, 1).
uniform sampler2D prevMotion; // the motion field of the previous frame

// `luma` is the mean luma of the colour as stored under the texel at uv,
// premultiplied, so a change of transparency counts as motion too; `texel`
// one field texel; sens 0..1, higher counts smaller changes; decay the part
// of the trail kept this frame; warm 0 while a freshly cleared history fills.
vec4 fxMotionHistory( float luma, vec2 uv, vec2 texel, float sens, float decay, float warm )
{
	vec4 p = texture( prevMotion, uv );
	float thr = mix( 0.14, 0.012, sens );
	float raw = smoothstep( thr, thr * 2.5 + 0.02, abs( luma - p.b ) ) * warm;
	float nb = 0.25 * ( texture( prevMotion, uv + vec2( texel.x, 0.0 ) ).r + texture( prevMotion, uv - vec2( texel.x, 0.0 ) ).r +
	                    texture( prevMotion, uv + vec2( 0.0, texel.y ) ).r + texture( prevMotion, uv - vec2( 0.0, texel.y ) ).r );
	float hist = max( raw, mix( p.r, nb, 0.5 ) * decay );
	return vec4( hist, raw, luma, 1.0 );
}
