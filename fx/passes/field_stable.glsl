// The stabilisers' blend weight toward the new value this frame, for a gap
// `gap` between the new value and the held one. Per 1/60 s the held value
// keeps the retention r of its gap (the smallest weight is 1 - r), less a
// catch-up that grows with the gap from `lo` to `hi`, so a large change is
// taken at once. The catch-up depends on the gap, so a frame cannot simply
// take the 60th's weight to the power of its time: a frame of n 60ths
// (n from 1 to 4, down to 15 frames a second) runs the 60th's rule n times
// over, the part of a 60th that is left with its share of the rule (the
// 60th's part kept to the power of that share); a shorter frame takes the
// catch-up once, for the change it brings, and the retention for its own
// time. So the same input gives the same stabilised result at any frame
// rate, and at 60 frames a second the weight is amin + catch-up, as it
// always was. `amin` is this frame's smallest weight, 1 - r^n.
//
// The define FX_ANY_RATE says which frames a program is drawn for: 0 only
// those of exactly one 60th, which holds that rule alone; 2 only those
// shorter, 3 only those longer, each with its side of the general rule; 1
// (the default) any frame, with all of it. The software rasteriser runs
// both sides of a branch: the general rule's powers and loop, four times a
// texel in the field, were a fifth of the field's finishing draw at 60
// frames a second, and at any other rate the side a frame does not take
// cost as much again.
#ifndef FX_ANY_RATE
#define FX_ANY_RATE 1
#endif
#if FX_ANY_RATE >= 1
// The share of the gap a frame shorter than a 60th leaves: the catch-up
// once, for the change it brings, and the retention for its own time.
float fxLeftShorter( float r, float kept, float g, float lo, float hi )
{
	return r > 0.0 ? max( r - smoothstep( lo, hi, g ), 0.0 ) * kept / r : 0.0;
}
// The share a frame of n 60ths leaves, n from 1 to 4: the 60th's rule n
// times over, the part of a 60th that is left with its share of the rule.
float fxLeftLonger( float n, float r, float g, float lo, float hi )
{
	float left = 1.0;
	int whole = int( n );
	for( int i = 0; i < 4; ++i )
	{
		if( i >= whole )
			break;
		left *= max( r - smoothstep( lo, hi, g * left ), 0.0 );
	}
	float part = n - float( whole );
	if( part > 0.0 )
		left *= pow( max( r - smoothstep( lo, hi, g * left ), 0.0 ), part );
	return left;
}
#endif
float fxStableWeight( float amin, float gap, float lo, float hi, float sixtieths )
{
#if FX_ANY_RATE == 1
	if( sixtieths == 1.0 )
#endif
#if FX_ANY_RATE <= 1
		return clamp( amin + smoothstep( lo, hi, abs( gap ) ), 0.0, 1.0 ); // bit for bit as it was
#endif
#if FX_ANY_RATE >= 1
	float n = clamp( sixtieths, 1e-3, 4.0 );
	float kept = max( 1.0 - amin, 0.0 ); // r^n
	float r = pow( kept, 1.0 / n );
	float g = abs( gap );
#if FX_ANY_RATE == 1
	float left = n < 1.0 ? fxLeftShorter( r, kept, g, lo, hi ) : fxLeftLonger( n, r, g, lo, hi );
#elif FX_ANY_RATE == 2
	float left = fxLeftShorter( r, kept, g, lo, hi );
#else
	float left = fxLeftLonger( n, r, g, lo, hi );
#endif
	return 1.0 - left;
#endif
}

// The stabilised mask field, every channel smoothed over time on its own:
// below a change of 0.06 a channel moves by amin a frame, from 0.35 on it
// takes the new value at once. warm is 0 while the pair fills, then 1.
vec4 fxStableField( vec4 current, vec4 previous, float amin, float sixtieths, float warm )
{
	vec4 gap = current - previous;
	vec4 a = vec4( fxStableWeight( amin, gap.r, 0.06, 0.35, sixtieths ), fxStableWeight( amin, gap.g, 0.06, 0.35, sixtieths ),
	               fxStableWeight( amin, gap.b, 0.06, 0.35, sixtieths ), fxStableWeight( amin, gap.a, 0.06, 0.35, sixtieths ) );
	return warm > 0.5 ? mix( previous, current, a ) : current;
}
