#version 410 core
// One direction of the Gaussian (sigma 10 grid texels, 40 field texels:
// about a seventh of the picture's height, to 2.5 sigma) over the
// mask-weighted displacement sums. Narrower, legs swinging apart shear the
// ridden picture so steeply at Inertia 2 that it folds where their
// displacements cross zero (the wrapper's dead zone steepens it there). The vertical draw (FX_INERTIA_FINISH 1) divides by the
// blurred mask: the body's displacement, which reaches smoothly past the
// outline, so the displaced body still finds it there.
in vec2 uv;
out vec4 result;

uniform sampler2D src;
uniform vec2 dir; // one grid texel along the pass's direction, in uv

void main()
{
	vec3 sum = vec3( 0.0 );
	float weights = 0.0;
	for( int t = -25; t <= 25; ++t )
	{
		float w = exp( -float( t * t ) / 200.0 );
		sum += w * texture( src, uv + dir * float( t ) ).rgb;
		weights += w;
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
