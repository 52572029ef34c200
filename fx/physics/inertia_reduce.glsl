#version 410 core
// The body's displacement onto a grid a quarter of the field's size each
// way: per grid texel the mean over the 4 x 4 field texels nearest its
// centre of (m D, m), where m is the soft mask and D the spring
// displacement. Weighting by the mask keeps the springs of the background,
// which an edge sweeping over kicks, out of the body's own displacement.
in vec2 uv;
out vec4 sums;

uniform sampler2D fieldTex; // the stabilised mask field, soft mask in green
uniform sampler2D physTex;  // this frame's physics field, displacement in blue and alpha

// floor( a / b ) for b > 0, also for a below 0.
ivec2 floorDiv( ivec2 a, ivec2 b )
{
	return ( a - ( b - 1 ) * ivec2( lessThan( a, ivec2( 0 ) ) ) ) / b;
}

void main()
{
	ivec2 size = textureSize( fieldTex, 0 );
	ivec2 grid = ( size + 3 ) / 4; // the target: a quarter of the field, rounded up
	// The first of the 4 x 4 texels around the grid texel's centre, at
	// field texel (j + 1/2) size / grid: floor of that less 3/2, worked out
	// in integers so a centre that falls on a texel boundary is never
	// rounded either way.
	ivec2 j = ivec2( gl_FragCoord.xy );
	ivec2 first = floorDiv( ( 2 * j + 1 ) * size - 3 * grid, 2 * grid );
	// Four gathers per channel, each of 2 x 2 texels; clamp to edge
	// repeats the field's edge for texels beyond it.
	vec2 texel = 1.0 / vec2( size );
	vec3 sum = vec3( 0.0 );
	for( int y = 0; y < 4; y += 2 )
	{
		for( int x = 0; x < 4; x += 2 )
		{
			vec2 corner = vec2( first + ivec2( x + 1, y + 1 ) ) * texel;
			vec4 m = textureGather( fieldTex, corner, 1 );
			sum += vec3( dot( m, textureGather( physTex, corner, 2 ) ), dot( m, textureGather( physTex, corner, 3 ) ),
			             dot( m, vec4( 1.0 ) ) );
		}
	}
	sums = vec4( sum / 16.0, 0.0 );
}
