#version 410 core
// One direction of the Gaussian (sigma 10 grid texels, 40 field texels:
// about a seventh of the picture's height, to 2.5 sigma) over the
// mask-weighted displacement sums. Narrower, legs swinging apart shear the
// ridden picture so steeply at Inertia 2 that it folds where their
// displacements cross zero (the wrapper's dead zone steepens it there).
// The vertical draw (FX_INERTIA_FINISH 1) divides by the blurred mask: the
// body's displacement, which reaches smoothly past the outline, so the
// displaced body still finds it there.
in vec2 uv;
out vec4 result;

uniform sampler2D src;
uniform vec2 dir; // one grid texel along the pass's direction, in uv

float weight( int t )
{
	return exp( -float( t * t ) / 200.0 );
}

void main()
{
	// Taps t = -25..25; neighbours from 1 and 2 on go in pairs into one
	// linear read between them, weighted by both: 27 reads instead of 51.
	vec3 sum = texture( src, uv ).rgb;
	float weights = 1.0;
	for( int t = 1; t <= 25; t += 2 )
	{
		float w1 = weight( t );
		float w2 = t < 25 ? weight( t + 1 ) : 0.0;
		float at = float( t ) + w2 / ( w1 + w2 );
		sum += ( w1 + w2 ) * ( texture( src, uv + dir * at ).rgb + texture( src, uv - dir * at ).rgb );
		weights += 2.0 * ( w1 + w2 );
	}
	sum /= weights;
#if FX_INERTIA_FINISH
	// 0.05 of mask keeps the division calm far from any body, where the
	// displacement fades to 0.
	result = vec4( sum.xy / ( sum.z + 0.05 ), 0.0, 0.0 );
#else
	result = vec4( sum, 0.0 );
#endif
}
