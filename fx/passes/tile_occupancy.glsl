#version 410 core
// One texel per tile of the main pass's target: 1 when anything the look
// reads to draw something lies under the tile, that is any input texel
// whose alpha is not exactly 0 or any mask field texel whose wide blur is
// not exactly 0, counting the texels that linear filtering reaches from the
// tile's pixels. Gathers read four texels each without filtering, so a lone
// texel counts, and a texel that is no number counts as occupied.
in vec2 uv;
out vec4 occupied;

uniform sampler2D inputTexture; // the working input
uniform sampler2D maskField;    // the stabilised mask field
uniform vec2 maxUV;             // share of the input texture that holds the picture
uniform vec2 tileSize;          // one tile in picture uv

// Texels first..last of an axis that filtering reaches from picture uv lo..hi
// with `scale` texels per picture uv unit, one more each side for rounding.
ivec2 reach( float lo, float hi, float scale, int size )
{
	int first = int( floor( lo * scale - 0.5 ) ) - 1;
	int last = int( floor( hi * scale - 0.5 ) ) + 2;
	return clamp( ivec2( first, last ), ivec2( 0 ), ivec2( size - 1 ) );
}

// True when any texel of channel `component` in the rectangle is not 0.
bool anyNonZero( sampler2D tex, ivec2 xs, ivec2 ys, int component )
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
			found = found || any( notEqual( t, vec4( 0.0 ) ) ) || any( isnan( t ) );
		}
	}
	return found;
}

void main()
{
	ivec2 tile = ivec2( gl_FragCoord.xy );
	vec2 lo = vec2( tile ) * tileSize;
	vec2 hi = min( lo + tileSize, vec2( 1.0 ) );
	ivec2 inputSize = textureSize( inputTexture, 0 );
	vec2 inputScale = vec2( inputSize ) * maxUV;
	ivec2 fieldSize = textureSize( maskField, 0 );
	bool fromInput = anyNonZero( inputTexture, reach( lo.x, hi.x, inputScale.x, inputSize.x ),
	                         reach( lo.y, hi.y, inputScale.y, inputSize.y ), 3 );
	bool fromField = anyNonZero( maskField, reach( lo.x, hi.x, float( fieldSize.x ), fieldSize.x ),
	                         reach( lo.y, hi.y, float( fieldSize.y ), fieldSize.y ), 2 );
	occupied = vec4( fromInput || fromField ? 1.0 : 0.0 );
}
