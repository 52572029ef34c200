#version 410 core
// One direction of the Gaussian (sigma 13 grid texels, 52 field texels:
// about a fifth of the picture's height, to 2.5 sigma) over the
// mask-weighted displacement sums. Narrower, legs swinging apart shear the
// ridden picture so steeply at Inertia 2 that it folds where their
// displacements cross zero (the wrapper's dead zone steepens it there):
// with the flow following fast moves at full speed, sigma 10 folded it.
// The vertical draw (FX_INERTIA_FINISH 1) divides by the blurred mask: the
// body's displacement, which reaches smoothly past the outline, so the
// displaced body still finds it there.
in vec2 uv;
out vec4 result;

uniform sampler2D src;
uniform vec2 axis; // (1, 0) for the draw along x, (0, 1) along y

float weight( int k )
{
	float d = float( k ) + 0.5;
	return exp( -d * d / 338.0 );
}

void main()
{
	// The pass writes half as many texels along its axis as it reads (the
	// grid's sides are even), so each texel's centre lies where two of what
	// it reads meet: the taps are the 34 texel centres on either side, half
	// a texel and more from it, and neighbouring pairs go into one linear
	// read between the two, weighted by both: 34 reads.
	vec2 step = axis / vec2( textureSize( src, 0 ) );
	vec3 sum = vec3( 0.0 );
	float weights = 0.0;
	for( int k = 0; k < 34; k += 2 )
	{
		float w1 = weight( k );
		float w2 = weight( k + 1 );
		float at = float( k ) + 0.5 + w2 / ( w1 + w2 );
		sum += ( w1 + w2 ) * ( texture( src, uv + step * at ).rgb + texture( src, uv - step * at ).rgb );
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
