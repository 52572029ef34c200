#version 410 core
// A tile is live when an occupied tile lies within reach: the look at a
// pixel reads the picture where the body's displacement moves it. The
// wrapper reads that displacement once, at the pixel, with linear
// filtering, so it is no longer than the longest texel of the inertia field
// filtering reaches from the tile's pixels, limited to 0.02 and zero below
// the wrapper's dead zone: each tile's reach is bounded from those texels,
// never by more than `maxReach`.
in vec2 uv;
out vec4 live;

uniform sampler2D occupancy;
uniform ivec2 maxReach;        // tiles across and down for the greatest displacement
uniform sampler2D inertiaField; // the displacement the look rides on, in red and green
uniform vec2 tileSize;         // one tile in picture uv
uniform float inertia;         // the displacement's scale
uniform vec2 targetPixels;     // the target in pixels

const int kTile = 32;

// The longest displacement the tile's pixels can read; a texel that is no
// number or infinite bounds nothing.
float longestNear( ivec2 tile )
{
	vec2 lo = vec2( tile ) * tileSize;
	vec2 hi = min( lo + tileSize, vec2( 1.0 ) );
	ivec2 size = textureSize( inertiaField, 0 );
	ivec2 xs = reach( lo.x, hi.x, float( size.x ), size.x );
	ivec2 ys = reach( lo.y, hi.y, float( size.y ), size.y );
	float longest = 0.0;
	for( int y = ys.x; y <= ys.y; ++y )
	{
		for( int x = xs.x; x <= xs.y; ++x )
		{
			vec2 d = texelFetch( inertiaField, ivec2( x, y ), 0 ).rg;
			bool unbounded = any( isnan( d ) ) || any( isinf( d ) );
			longest = max( longest, unbounded ? 1e30 : length( d ) );
		}
	}
	return longest;
}

void main()
{
	ivec2 tile = ivec2( gl_FragCoord.xy );
	// A little margin both ways, for the rounding of the read itself.
	float longest = longestNear( tile );
	float bound = longest < 0.0015 * ( 1.0 - 1e-4 ) ? 0.0 : min( 0.02, longest * ( 1.0 + 1e-4 ) ) * abs( inertia );
	ivec2 own = bound > 0.0 ? ivec2( ceil( bound * targetPixels / float( kTile ) + 1e-3 ) ) : ivec2( 0 );
	own = min( own, maxReach );

	ivec2 last = textureSize( occupancy, 0 ) - 1;
	float found = 0.0;
	for( int y = max( tile.y - maxReach.y, 0 ); y <= min( tile.y + maxReach.y, last.y ); ++y )
		for( int x = max( tile.x - maxReach.x, 0 ); x <= min( tile.x + maxReach.x, last.x ); ++x )
			if( abs( x - tile.x ) <= own.x && abs( y - tile.y ) <= own.y )
				found = max( found, texelFetch( occupancy, ivec2( x, y ), 0 ).r );
	live = vec4( found );
}
