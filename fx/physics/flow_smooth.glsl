#version 410 core
// The grid's signal smoothed by the 1 2 1 kernel each way, in four linear
// reads half a texel off the centre, so its edges are a few texels wide
// like every level above it.
in vec2 uv;
out vec4 result;

uniform sampler2D src; // the grid's signal as reduced from the field

void main()
{
	vec2 h = 0.5 / vec2( textureSize( src, 0 ) );
	result = 0.25 * ( texture( src, uv + vec2( -h.x, -h.y ) ) + texture( src, uv + vec2( h.x, -h.y ) ) +
	                  texture( src, uv + vec2( -h.x, h.y ) ) + texture( src, uv + vec2( h.x, h.y ) ) );
}
