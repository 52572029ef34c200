// The stabilised mask field, every channel smoothed over time on its own:
// below a change of 0.06 a channel moves by amin a frame, from 0.35 on it
// takes the new value at once. warm is 0 while the pair fills, then 1.
vec4 fxStableField( vec4 current, vec4 previous, float amin, float warm )
{
	vec4 a = clamp( amin + smoothstep( vec4( 0.06 ), vec4( 0.35 ), abs( current - previous ) ), 0.0, 1.0 );
	return warm > 0.5 ? mix( previous, current, a ) : current;
}
