#version 410 core
// One texel per tile of the stabilised input: 1 when any texel of the
// host's input or of the previous stabilised alpha that filtering reaches
// from the tile's pixels has an alpha that is not exactly 0 (or is no
// number). Everywhere else both are transparent, and so is the result, so
// the stabiliser need not be drawn there.
in vec2 uv;
out vec4 occupied;

uniform sampler2D inputTexture; // the host's input, the whole texture
uniform sampler2D prevAlpha;    // the stabilised alpha of the previous frame, read as alpha
uniform sampler2D prevTiles;    // the tiles marked when prevAlpha was drawn
uniform int prevTilesKnown;     // 0 when prevAlpha was not drawn on marked tiles
uniform vec2 tileSize;          // one tile in uv of the target

bool anyAlpha( sampler2D tex, vec2 lo, vec2 hi )
{
	ivec2 size = textureSize( tex, 0 );
	return anyHolding( tex, reach( lo.x, hi.x, float( size.x ), size.x ), reach( lo.y, hi.y, float( size.y ), size.y ), 3, 0.0 );
}

// The previous result is transparent black outside the tiles marked when
// it was drawn, and it has this target's size, so its search can stop at
// a glance wherever no marked tile is within reach: most of the frame.
bool anyPreviousAlpha( vec2 lo, vec2 hi )
{
	ivec2 size = textureSize( prevAlpha, 0 );
	ivec2 xs = reach( lo.x, hi.x, float( size.x ), size.x );
	ivec2 ys = reach( lo.y, hi.y, float( size.y ), size.y );
	if( prevTilesKnown != 0 && !anyTileMarked( prevTiles, xs, ys ) )
		ys = ivec2( 0, -1 ); // an empty search, which ends at once
	return anyHolding( prevAlpha, xs, ys, 3, 0.0 );
}

void main()
{
	vec2 lo = vec2( ivec2( gl_FragCoord.xy ) ) * tileSize;
	vec2 hi = min( lo + tileSize, vec2( 1.0 ) );
	occupied = vec4( anyAlpha( inputTexture, lo, hi ) || anyPreviousAlpha( lo, hi ) ? 1.0 : 0.0 );
}
