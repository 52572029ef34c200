// What the tile passes share: which texels linear filtering reaches from a
// range of uv, and whether any of them holds anything.
// Texels first..last of an axis that filtering reaches from picture uv lo..hi
// with `scale` texels per picture uv unit, one more each side for rounding.
ivec2 reach( float lo, float hi, float scale, int size )
{
	int first = int( floor( lo * scale - 0.5 ) ) - 1;
	int last = int( floor( hi * scale - 0.5 ) ) + 2;
	return clamp( ivec2( first, last ), ivec2( 0 ), ivec2( size - 1 ) );
}

// True when any texel of channel `component` in the rectangle holds at
// least `faint` in magnitude (with `faint` 0: anything not exactly 0), or is
// no number.
bool anyHolding( sampler2D tex, ivec2 xs, ivec2 ys, int component, float faint )
{
	vec2 texel = 1.0 / vec2( textureSize( tex, 0 ) );
	bool found = false;
	for( int y = ys.x; y <= ys.y; y += 2 )
	{
		for( int x = xs.x; x <= xs.y; x += 2 )
		{
			// The corner shared by texels (x, y) to (x + 1, y + 1).
			vec2 corner = vec2( float( x + 1 ), float( y + 1 ) ) * texel;
			vec4 t = component == 3 ? textureGather( tex, corner, 3 ) : textureGather( tex, corner, 2 );
			bvec4 held = bvec4( step( faint, abs( t ) ) * vec4( notEqual( t, vec4( 0.0 ) ) ) );
			found = found || any( held ) || any( isnan( t ) );
		}
	}
	return found;
}

// True when any tile of a one-texel-per-tile mask that holds texels first..last
// of each axis (x, y) is marked. The tiles are 32 texels square.
bool anyTileMarked( sampler2D tiles, ivec2 xs, ivec2 ys )
{
	const int kTileTexels = 32;
	ivec2 last = textureSize( tiles, 0 ) - 1;
	ivec2 tx = clamp( xs / kTileTexels, ivec2( 0 ), ivec2( last.x ) );
	ivec2 ty = clamp( ys / kTileTexels, ivec2( 0 ), ivec2( last.y ) );
	bool marked = false;
	for( int y = ty.x; y <= ty.y; ++y )
		for( int x = tx.x; x <= tx.y; ++x )
			marked = marked || texelFetch( tiles, ivec2( x, y ), 0 ).r > 0.5;
	return marked;
}
