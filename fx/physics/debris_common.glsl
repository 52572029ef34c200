// Shared by the debris sprites' vertex shader (which places each piece's
// quad and marks the tiles it touches), the forms of the debris picture
// and the floor shadows, so all agree exactly on where a piece shows: the
// hash, a piece's place, size and reach on screen, and its shadow. Positions here are in aspect space: x times the
// picture's width / height, so the picture is 1 high.

const float kCameraDistance = 2.0; // frame heights from the performer

float h21( vec2 p )
{
	p = fract( p * vec2( 123.34, 456.21 ) );
	p += dot( p, p + 45.32 );
	return fract( p.x * p.y );
}

// Uniform in 0..1 for a pair of whole numbers, however large: a float hash
// of a counter that grows (the flicker's 1/15 s steps over an hour) loses
// its bits and repeats.
float hashOfInts( uvec2 v )
{
	v = v * 1664525u + 1013904223u;
	v.x += v.y * 1664525u;
	v.y += v.x * 1664525u;
	v ^= v >> 16u;
	v.x += v.y * 1664525u;
	v.y += v.x * 1664525u;
	v ^= v >> 16u;
	return float( ( v.x ^ v.y ) >> 8u ) * ( 1.0 / 16777216.0 );
}

struct Placement
{
	float persp;   // nearer is bigger
	vec2 centre;   // aspect space
	vec2 velocity; // aspect space, per second
	float speed;
	float size;    // half-extent after perspective
	float reach;   // nothing of the piece shows farther from its centre
};

// Perspective about the frame centre; the reach covers stretch, growth,
// flutter and one frame of motion blur. It also ends a fast spark's tail,
// which would otherwise run on for dozens of sizes.
Placement placePiece( vec4 s0, vec4 s2, vec4 s3, float aspect, float lastDt, float stretch, float expand,
                      float flutter, float flutterRate )
{
	Placement p;
	vec2 frameCentre = vec2( aspect * 0.5, 0.5 );
	p.persp = kCameraDistance / max( kCameraDistance + s3.x, 0.35 );
	p.centre = frameCentre + ( vec2( s0.x * aspect, s0.y ) - frameCentre ) * p.persp;
	p.velocity = vec2( s0.z * aspect, s0.w ) * p.persp;
	p.speed = length( p.velocity );
	p.size = s2.x * p.persp;
	// The flutter moves a piece by up to flutter / rate, in perspective like
	// everything else about it.
	p.reach = p.size * ( 1.0 + stretch * p.speed * 8.0 ) * ( 1.0 + expand ) * 1.7 +
	          flutter / max( flutterRate, 1e-3 ) * p.persp + p.speed * lastDt * 1.5;
	return p;
}

// How dark a piece's floor shadow is under its centre, `height` above the
// floor: it fades as the piece rises, and a piece at its last breath casts
// none.
float floorShadowStrength( float height, float life )
{
	return exp( -12.0 * max( height, 0.0 ) ) * step( 0.001, life ) * 0.5;
}

// The soft contact shadow at P of a piece whose centre is at `centreX`, of
// `size` and `strength` (floorShadowStrength).
float floorShadowOf( vec2 P, float centreX, float size, float strength )
{
	vec2 sp = vec2( P.x - centreX, ( P.y - 0.03 ) * 5.0 );
	return exp( -dot( sp, sp ) / max( 2.0 * size * size, 1e-6 ) ) * strength;
}

// The rectangle a piece can draw in, in aspect space: from its centre
// `behind` back and `ahead` forward along `axis`, and `across` either side.
// Drops and sparks (shapes 3 and 6) lie along their flight: stretched along
// it and across it no wider than a size and a tenth while they live (a
// drop's edge, a spark's streak down to a thousandth), their melting blob
// (2.5 of their largest size) in the last half of their life, plus their
// flutter and their snapping to a grid; a spark's head runs only 0.3 of its
// stretched length ahead (with a frame's blur). Every other shape turns, so
// its rectangle is the square over its reach.
struct Extent
{
	vec2 axis;
	float behind, ahead, across;
};

Extent extentOf( Placement p, float life, int shape, float lastDt, float stretch, float expand, float flutter,
                 float flutterRate, float quant )
{
	Extent e = Extent( vec2( 1.0, 0.0 ), p.reach, p.reach, p.reach );
	if( shape == 3 || shape == 6 )
	{
		e.axis = p.speed > 1e-4 ? p.velocity / p.speed : vec2( 0.0, 1.0 );
		float largest = p.size * ( 1.0 + max( expand, 0.0 ) ) * 1.35;
		float width = life < 0.5 ? 2.5 : 1.1;
		float shift = abs( flutter ) / max( flutterRate, 1e-3 ) * p.persp + ( quant > 0.5 ? largest : 0.0 );
		e.across = min( p.reach, width * largest + shift );
		if( shape == 6 )
			e.ahead = min( p.reach, ( 0.3 * ( 1.0 + stretch * p.speed * 8.0 ) + width ) * largest + 0.15 * p.speed * lastDt + shift );
	}
	return e;
}
