// One texel per tile of the output: 1 where a living piece's extent (within
// its reach) or its floor shadow can touch the tile, so only those tiles need the layers laid
// over the effect; the others show the effect alone.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform vec2 viewSize; // output size in pixels
uniform vec2 tileSize; // one tile in uv of the output
uniform float aspect;
uniform float lastDt;
uniform float mStretch, mExpand, mFlutA, mFlutW, mQuant;
uniform int shape;     // the material's shape

// Whether the rectangles lo..hi and a..b (aspect space) meet.
bool meets( vec2 lo, vec2 hi, vec2 a, vec2 b )
{
	return all( lessThanEqual( lo, b ) ) && all( lessThanEqual( a, hi ) );
}

void main()
{
	// The tile in aspect space, a pixel wider each way for rounding.
	vec2 pixel = vec2( aspect, 1.0 ) / viewSize;
	vec2 lo = floor( gl_FragCoord.xy ) * tileSize * vec2( aspect, 1.0 ) - pixel;
	vec2 hi = min( ( floor( gl_FragCoord.xy ) + 1.0 ) * tileSize, vec2( 1.0 ) ) * vec2( aspect, 1.0 ) + pixel;
	bool touched = false;
	for( int i = 0; i < 96; ++i )
	{
		float life = texelFetch( s1Tex, ivec2( i, 0 ), 0 ).x;
		vec4 s0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
		Placement p = placePiece( s0, texelFetch( s2Tex, ivec2( i, 0 ), 0 ), texelFetch( s3Tex, ivec2( i, 0 ), 0 ),
		                          aspect, lastDt, mStretch, mExpand, mFlutA, mFlutW );
		vec2 d = p.centre - clamp( p.centre, lo, hi );
		Extent e = extentOf( p, shape, lastDt, mStretch, mExpand, mFlutA, mFlutW, mQuant );
		bool reaches = life > 0.0 && dot( d, d ) <= p.reach * p.reach && extentMeets( p.centre, e, lo, hi );
		// As the shadow sprites cover it (debris_sprite.glsl).
		vec2 shadowLo = vec2( p.centre.x - 5.3 * p.size, max( 0.03 - 1.06 * p.size, 0.0 ) );
		vec2 shadowHi = vec2( p.centre.x + 5.3 * p.size, min( 0.03 + 1.06 * p.size, 0.08 ) );
		bool shades = life >= 0.001 && s0.y - 0.03 < 0.2 && meets( lo, hi, shadowLo, shadowHi );
		touched = touched || reaches || shades || any( isnan( p.centre ) );
	}
	fragColor = vec4( touched ? 1.0 : 0.0 );
}
