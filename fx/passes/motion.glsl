// The motion history at field resolution: how much the luma under each
// field texel changed since the previous frame (raw), and a trail of that
// motion that fades and spreads a little to its neighbours, so moving limbs
// read as solid regions and trails never stick. (history, raw, luma, 1).
uniform sampler2D prevMotion; // the motion field of the previous frame

// `luma` is the mean luma of the colour as stored under the texel at uv,
// premultiplied, so a change of transparency counts as motion too; `texel`
// one field texel; sens 0..1, higher counts smaller changes; decay the part
// of the trail kept this frame; sixtieths the frame's time step in 60ths of
// a second; warm 0 while a freshly cleared history fills.
//
// Both the threshold and the spread are stated per 1/60 s: the change is
// taken as a change per 60th (a frame twice as long sees the same move
// change the luma twice as much), and the trail spreads half its way to
// its neighbours each 60th, a frame taking the share its time is (up to
// all of it, at 30 frames a second), so the same move shows the same
// history at any frame rate.
vec4 fxMotionHistory( float luma, vec2 uv, vec2 texel, float sens, float decay, float sixtieths, float warm )
{
	vec4 p = texture( prevMotion, uv );
	float thr = mix( 0.14, 0.012, sens );
	float change = abs( luma - p.b ) / max( sixtieths, 1e-3 );
	float raw = smoothstep( thr, thr * 2.5 + 0.02, change ) * warm;
	float nb = 0.25 * ( texture( prevMotion, uv + vec2( texel.x, 0.0 ) ).r + texture( prevMotion, uv - vec2( texel.x, 0.0 ) ).r +
	                    texture( prevMotion, uv + vec2( 0.0, texel.y ) ).r + texture( prevMotion, uv - vec2( 0.0, texel.y ) ).r );
	float spread = 0.5 * clamp( sixtieths, 0.0, 2.0 );
	float hist = max( raw, mix( p.r, nb, spread ) * decay );
	return vec4( hist, raw, luma, 1.0 );
}
