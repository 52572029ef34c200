#version 410 core
// A tile is live when an occupied tile lies within reach: the look at a
// pixel reads the picture up to `reach` tiles away, as far as the body's
// displacement can move it.
in vec2 uv;
out vec4 live;

uniform sampler2D occupancy;
uniform ivec2 reach; // tiles across and down

void main()
{
	ivec2 tile = ivec2( gl_FragCoord.xy );
	ivec2 last = textureSize( occupancy, 0 ) - 1;
	float found = 0.0;
	for( int y = max( tile.y - reach.y, 0 ); y <= min( tile.y + reach.y, last.y ); ++y )
		for( int x = max( tile.x - reach.x, 0 ); x <= min( tile.x + reach.x, last.x ); ++x )
			found = max( found, texelFetch( occupancy, ivec2( x, y ), 0 ).r );
	live = vec4( found );
}
