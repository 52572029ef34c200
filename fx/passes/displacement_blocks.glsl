#version 410 core
// One texel per 8 x 8 block of the physics field: the greatest length of
// the spring displacement (blue, alpha) in the block. The tile pass bounds
// from it how far the look's reads can move near a tile without reading
// every field texel. A texel that is no number or infinite bounds nothing.
in vec2 uv;
out vec4 greatest;

uniform sampler2D physField;

const int kBlock = 8;

void main()
{
	ivec2 last = textureSize( physField, 0 ) - 1;
	ivec2 first = ivec2( gl_FragCoord.xy ) * kBlock;
	float longest = 0.0;
	bool unbounded = false;
	for( int y = 0; y < kBlock; ++y )
	{
		for( int x = 0; x < kBlock; ++x )
		{
			vec2 d = texelFetch( physField, min( first + ivec2( x, y ), last ), 0 ).ba;
			unbounded = unbounded || any( isnan( d ) ) || any( isinf( d ) );
			longest = max( longest, length( d ) );
		}
	}
	greatest = vec4( unbounded ? 1e30 : longest );
}
