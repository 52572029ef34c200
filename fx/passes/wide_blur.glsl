#version 410 core
// One direction of the wide blur on the quarter-size grid. Together with the
// grid's tent (variance 2.75 field texels squared) and the B-spline that
// brings it back (16/3), the Gaussian here makes up a blur of sigma 12 field
// texels; its reach of 9 grid texels is over 3 sigma, and the B-spline
// smooths what is left of the cut, so no rim shows where the kernel ends.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir; // one grid texel along the pass's direction, in uv

const float kVariance = ( 144.0 - 2.75 - 16.0 / 3.0 ) / 16.0; // in grid texels squared

void main()
{
	float sum = 0.0;
	float weights = 0.0;
	for( int i = -9; i <= 9; ++i )
	{
		float w = exp( -float( i * i ) / ( 2.0 * kVariance ) );
		sum += w * texture( src, uv + dir * float( i ) ).r;
		weights += w;
	}
	fragColor = vec4( sum / weights );
}
