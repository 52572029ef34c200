// What a piece shares among all the pixels it draws: read from its state,
// placed, turned and coloured once. The sprites work it out per piece in
// their vertex shader and hand it to their pixels (packPiece, unpackPiece);
// the one-pass form works it out at every pixel. Needs DEBRIS_SHAPE and
// debris_common.glsl.

uniform sampler2D atlasTex; // each piece's captured picture
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float lastDt;
uniform float aspect;
uniform float ptime;        // the particle clock, seconds
uniform float mLife, mStretch, mExpand, mTwinkle, mAdditive, mQuant, mFlutA, mFlutW;

const vec3 kKeyLight = vec3( -0.4472, 0.6202, 0.6202 );

// Un-premultiplies, with a default where there is no colour to speak of.
vec3 unpm( vec4 c, vec3 d ) { return c.a > 1e-3 ? c.rgb / c.a : d; }

vec4 atlasAt( vec2 tile, vec2 u ) { return texture( atlasTex, ( tile + u ) / vec2( 12.0, 8.0 ) ); }

struct Piece
{
	Placement p;
	bool shows;     // alive, and not flickered away this moment
	float life, z, age, ph, endB, sz, blurLen;
	float height;   // above the floor
	vec2 shift;     // its flutter, in aspect space
	vec2 snapped;   // its centre on a grid of its own size, for mQuant
	float ca, sa;   // its angle
	float fore;     // how much of its face shows
	vec3 n;         // its normal
	float dif, backside;
	vec2 tile;      // its picture's tile in the atlas
	vec4 own;       // its colour where it does not vary over the piece
	vec4 lobes;     // gas: where its two outer lobes have rolled to, in its own sizes
	float twinkle;
};

Piece pieceOf( int i )
{
	Piece q;
	float fi = float( i );
	vec4 s0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
	vec4 s1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
	vec4 s2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
	vec4 s3 = texelFetch( s3Tex, ivec2( i, 0 ), 0 );
	q.life = s1.x;
	q.z = s3.x;
	q.p = placePiece( s0, s2, s3, aspect, lastDt, mStretch, mExpand, mFlutA, mFlutW );
	q.shows = q.life > 0.0;
#if DEBRIS_SHAPE == 8
	// Flickering pixels: about 18 % hidden in each 1/15 s.
	q.shows = q.shows && hashOfInts( uvec2( uint( i ), uint( 15.0 * ptime ) ) ) >= 0.18;
#endif
	q.age = ( 1.0 - q.life ) * mLife;
	q.ph = s2.y;
	q.endB = 1.0 - smoothstep( 0.0, 0.5, q.life ); // the last part of its life melts
	q.sz = q.p.size * ( 1.0 + mExpand * ( 1.0 - q.life ) ) * ( 1.0 + 0.35 * q.endB );
	q.height = s0.y - 0.03;
	q.shift = vec2( mFlutA / max( mFlutW, 1e-3 ) * sin( mFlutW * q.age + q.ph ), 0.0 ) * q.p.persp;
	q.blurLen = q.p.speed * lastDt * 0.5 / max( q.sz, 1e-4 );
	float grid = max( q.sz, 0.004 );
	q.snapped = ( floor( q.p.centre / grid ) + 0.5 ) * grid;

	float ang = s1.z + ( mFlutW > 0.0 ? 0.7 * sin( mFlutW * q.age + 1.3 * q.ph ) : 0.0 );
	float tilt = s3.z + ( mFlutW > 0.0 ? 0.9 * sin( 0.7 * mFlutW * q.age + q.ph ) : 0.0 );
	float ct = cos( tilt );
	// A 3D flip: foreshortened edge-on; leaves glide mostly face-on.
	q.fore = max( abs( ct ), DEBRIS_SHAPE == 2 ? 0.38 : 0.2 );
	q.ca = cos( ang );
	q.sa = sin( ang );
	q.n = normalize( vec3( q.ca * sin( tilt ), q.sa * sin( tilt ), ct ) );
	q.dif = abs( dot( q.n, kKeyLight ) );
	q.backside = ct < 0.0 ? 0.62 : 1.0;
	q.tile = vec2( float( i % 12 ), float( i / 12 ) );
	q.own = vec4( 0.0 );
	q.lobes = vec4( 0.0 );
	q.twinkle = 1.0;
#if DEBRIS_SHAPE == 3
	q.own = vec4( unpm( atlasAt( q.tile, vec2( 0.5 ) ), vec3( 0.6 ) ), 1.0 );
#elif DEBRIS_SHAPE == 4
	// Three soft lobes rolling around each other as the puff ages.
	float rot = q.age * ( 0.6 + 0.4 * fract( q.ph ) );
	q.lobes = vec4( 0.45 * vec2( cos( q.ph + rot ), sin( q.ph + rot ) ),
	                0.4 * vec2( cos( 1.7 * q.ph - rot ), sin( 1.7 * q.ph - rot ) ) );
#elif DEBRIS_SHAPE == 5
	float tw = 0.55 + 0.45 * sin( ptime * ( 14.0 + 10.0 * fract( q.ph ) ) + 5.0 * q.ph );
	q.twinkle = mix( 1.0, tw, mTwinkle );
	q.own = vec4( 1.6 * mix( unpm( atlasAt( q.tile, vec2( 0.5 ) ), vec3( 1.0 ) ), vec3( 1.0 ), 0.35 ), 1.0 );
#elif DEBRIS_SHAPE == 6
	q.twinkle = mix( 1.0, 0.7 + 0.3 * sin( 30.0 * ptime + 7.0 * q.ph ), mTwinkle );
	float cool = smoothstep( 0.0, 1.0, q.age / max( mLife, 1e-3 ) );
	vec3 hot = 1.8 * mix( unpm( atlasAt( q.tile, vec2( 0.5 ) ), vec3( 1.0, 0.7, 0.3 ) ), vec3( 1.0, 0.95, 0.8 ), 0.4 );
	q.own = vec4( mix( hot, vec3( 1.0, 0.35, 0.08 ), 0.6 * cool ), 1.0 );
#elif DEBRIS_SHAPE == 7
	q.own = vec4( unpm( atlasAt( q.tile, vec2( 0.5 ) ), vec3( 0.7 ) ) * ( 0.8 + 0.4 * h21( vec2( fi, 3.0 ) ) ), 1.0 );
#endif
	return q;
}

// A piece as flat vectors, to pass from the sprites' vertex shader on.
const int kPieceWords = 10;

void packPiece( Piece q, out vec4 w[kPieceWords] )
{
	w[0] = vec4( q.p.centre, q.p.velocity );
	w[1] = vec4( q.p.speed, q.p.size, q.p.reach, q.p.persp );
	w[2] = vec4( q.shows ? 1.0 : 0.0, q.life, q.z, q.age );
	w[3] = vec4( q.ph, q.endB, q.sz, q.blurLen );
	w[4] = vec4( q.height, q.shift, q.twinkle );
	w[5] = vec4( q.snapped, q.ca, q.sa );
	w[6] = vec4( q.n, q.fore );
	w[7] = vec4( q.dif, q.backside, q.tile );
	w[8] = q.own;
	w[9] = q.lobes;
}

Piece unpackPiece( vec4 w[kPieceWords] )
{
	Piece q;
	q.p.centre = w[0].xy;
	q.p.velocity = w[0].zw;
	q.p.speed = w[1].x;
	q.p.size = w[1].y;
	q.p.reach = w[1].z;
	q.p.persp = w[1].w;
	q.shows = w[2].x > 0.5;
	q.life = w[2].y;
	q.z = w[2].z;
	q.age = w[2].w;
	q.ph = w[3].x;
	q.endB = w[3].y;
	q.sz = w[3].z;
	q.blurLen = w[3].w;
	q.height = w[4].x;
	q.shift = w[4].yz;
	q.twinkle = w[4].w;
	q.snapped = w[5].xy;
	q.ca = w[5].z;
	q.sa = w[5].w;
	q.n = w[6].xyz;
	q.fore = w[6].w;
	q.dif = w[7].x;
	q.backside = w[7].y;
	q.tile = w[7].zw;
	q.own = w[8];
	q.lobes = w[9];
	return q;
}
