#version 410 core
// A tile is live when an occupied tile lies within reach: the look at a
// pixel reads the picture where the body's displacement moves it. That
// displacement is an average of the physics field around the pixel, so it
// is no longer than the longest field displacement there, limited to 0.02
// and zero below the wrapper's dead zone: each tile's reach is bounded from
// the field blocks its average can read, never by more than `maxReach`.
in vec2 uv;
out vec4 live;

uniform sampler2D occupancy;
uniform ivec2 maxReach;     // tiles across and down for the greatest displacement
uniform sampler2D blocks;   // the greatest displacement per block of the physics field
uniform ivec2 fieldSize;    // the physics field in texels
uniform vec2 tileSize;      // one tile in picture uv
uniform vec2 spiralRadius;  // how far the averaged taps lie from the pixel, in picture uv
uniform float inertia;      // the displacement's scale
uniform vec2 targetPixels;  // the target in pixels

const int kBlock = 8;
const int kTile = 32;

// The longest displacement the average can meet around the tile.
float longestNear( ivec2 tile )
{
	vec2 lo = max( vec2( tile ) * tileSize - spiralRadius, vec2( 0.0 ) );
	vec2 hi = min( ( vec2( tile ) + 1.0 ) * tileSize + spiralRadius, vec2( 1.0 ) );
	ivec2 xs = reach( lo.x, hi.x, float( fieldSize.x ), fieldSize.x ) / kBlock;
	ivec2 ys = reach( lo.y, hi.y, float( fieldSize.y ), fieldSize.y ) / kBlock;
	float longest = 0.0;
	for( int y = ys.x; y <= ys.y; ++y )
		for( int x = xs.x; x <= xs.y; ++x )
			longest = max( longest, texelFetch( blocks, ivec2( x, y ), 0 ).r );
	return longest;
}

void main()
{
	ivec2 tile = ivec2( gl_FragCoord.xy );
	// A little margin both ways, for the rounding of the average itself.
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
