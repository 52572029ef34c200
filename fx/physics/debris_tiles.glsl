// The debris tile list: for every 16 x 16 pixel tile of the output, which
// of the 96 pieces can show in it, as 24 bits per channel (floats hold such
// integers exactly). The render pass then visits only those pieces instead
// of all 96 at every pixel. A piece is listed when its reach touches the
// tile, or when its floor shadow can be above zero there: beyond 14.4 of
// its sizes the shadow's exponent is past -104 and the term is 0 in float,
// so leaving it out changes no pixel.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform vec2 viewSize; // output size in pixels
uniform float aspect;
uniform float lastDt;
uniform float mStretch, mExpand, mFlutA, mFlutW;

const float kTile = 16.0;

void main()
{
	// The tile's pixel rectangle in uv, widened by a hair so rounding never
	// drops a piece that touches its border.
	vec2 tile = floor( gl_FragCoord.xy );
	vec2 lo = tile * kTile / viewSize - 1e-4;
	vec2 hi = min( ( tile + 1.0 ) * kTile, viewSize ) / viewSize + 1e-4;
	vec2 loP = vec2( lo.x * aspect, lo.y );
	vec2 hiP = vec2( hi.x * aspect, hi.y );
	bool shadowRows = lo.y < 0.08;

	vec4 words = vec4( 0.0 );
	for( int i = 0; i < 96; ++i )
	{
		float life = texelFetch( s1Tex, ivec2( i, 0 ), 0 ).x;
		if( life <= 0.0 )
			continue;
		vec4 s0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
		Placement p = placePiece( s0, texelFetch( s2Tex, ivec2( i, 0 ), 0 ), texelFetch( s3Tex, ivec2( i, 0 ), 0 ),
		                          aspect, lastDt, mStretch, mExpand, mFlutA, mFlutW );
		vec2 nearest = clamp( p.centre, loP, hiP );
		vec2 d = p.centre - nearest;
		bool reaches = dot( d, d ) <= p.reach * p.reach * 1.0001 + 1e-9;
		bool shades = shadowRows && s0.y - 0.03 < 0.2 && life >= 0.001 &&
		              d.x * d.x < 110.0 * max( 2.0 * p.size * p.size, 1e-6 );
		if( reaches || shades )
		{
			int word = i / 24;
			float bit = exp2( float( i - 24 * word ) );
			words[word] += bit;
		}
	}
	fragColor = words;
}
