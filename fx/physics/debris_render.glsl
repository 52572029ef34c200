// The debris picture's shared part: a piece lit like a small object in a
// room at a pixel, behind the subject or flying in front of it, with its
// glow, motion blur, depth haze and end-of-life melt (addPiece); its floor
// shadow (shadowOf); and the layers laid under and over the effect
// (compose). DEBRIS_SHAPE (0..8) picks the material's shape at compile
// time, one program per shape. Each form of the pass adds its own main
// after this text (DebrisRenderSource puts them together):
//   debris_sprite_pixels.glsl  a piece's sprite into the layers;
//   debris_shadow.glsl         a piece's floor shadow into the shadow layer;
//   debris_compose.glsl        the layers over and under the effect;
//   debris_plain.glsl          the same picture in one pass, without layers.
// DEBRIS_LIT is 0 for a shape whose every material glows at least half
// (gas): the lighting it would skip is compiled out.
// DEBRIS_SOLID and DEBRIS_GLOW say which layers the shape can fill: the
// colours, the glows or both; DEBRIS_DIRECT that its pieces are blended
// straight into the output instead.
uniform sampler2D fxTex;    // the effect, premultiplied
uniform sampler2D envTex;   // the light around each pixel (debris_environment.glsl)
uniform vec2 viewSize;      // the target's size in pixels (smaller layers: the output's over their scale)
uniform vec2 viewOrigin;    // the output's lower left in window pixels

const bool kShiny = DEBRIS_SHAPE == 1 || DEBRIS_SHAPE == 3 || DEBRIS_SHAPE == 8;

// atan that is defined at the origin.
float satan( float y, float x ) { return abs( x ) + abs( y ) < 1e-20 ? 0.0 : atan( y, x ); }

// What the whole pixel shares, read once rather than once per piece.
struct Pixel
{
	vec2 P;
	vec3 env;        // light bounced from the effect around the pixel
	vec4 floorLight; // the effect just above the floor, below the pixel
};

struct Layers
{
	vec4 front, back;
	vec3 glowF, glowB;
	float floorShadow;
};

// The floor shadow piece i casts at P (aspect space).
float shadowOf( int i, vec2 P )
{
	vec4 s0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
	float life = texelFetch( s1Tex, ivec2( i, 0 ), 0 ).x;
	Placement p = placePiece( s0, texelFetch( s2Tex, ivec2( i, 0 ), 0 ), texelFetch( s3Tex, ivec2( i, 0 ), 0 ),
	                          aspect, lastDt, mStretch, mExpand, mFlutA, mFlutW );
	float height = s0.y - 0.03;
	return height < 0.2 && P.y < 0.08 ? floorShadowOf( P, p.centre.x, p.size, floorShadowStrength( height, life ) )
	                                  : 0.0;
}

// Piece pc at a pixel: its colour behind or in front of the subject and its
// glow, composed over what the layers hold.
void addPiece( Piece pc, Pixel px, inout Layers layers )
{
	Placement p = pc.p;
	float life = pc.life;
	float z = pc.z;
	float age = pc.age;
	float ph = pc.ph;
	float endB = pc.endB;
	float sz = pc.sz;
	float blurLen = pc.blurLen;
	float fore = pc.fore;
	vec3 n = pc.n;
	float dif = pc.dif;
	float backside = pc.backside;
	vec2 tile = pc.tile;
	vec2 dp0 = px.P - p.centre;
	if( dot( dp0, dp0 ) > p.reach * p.reach || !pc.shows )
		return;

	vec2 dp = dp0 - pc.shift;
#if DEBRIS_SHAPE != 3 && DEBRIS_SHAPE != 6
	// One frame of shutter: squeezed along the direction of travel.
	if( p.speed > 1e-4 )
	{
		vec2 e = p.velocity / p.speed;
		dp -= e * dot( dp, e ) * ( 1.0 - 1.0 / ( 1.0 + blurLen ) );
	}
#endif
	if( mQuant > 0.5 )
		dp = px.P - pc.snapped; // the centre jumps on a grid of the piece's own size

	vec2 l = vec2( pc.ca * dp.x + pc.sa * dp.y, -pc.sa * dp.x + pc.ca * dp.y ) / sz;
	vec2 lf = vec2( l.x / fore, l.y );
	vec2 tuv = clamp( lf * 0.5 + 0.5, 0.02, 0.98 );

	float m = 0.0;
	float emissive = 0.0;
	float thick = 0.0; // how much of the side face shows
	vec4 c = vec4( 0.0 );
#if DEBRIS_SHAPE == 0
	// Fragment: an irregular flake.
	float th = satan( lf.y, lf.x );
	float rr = 0.72 + 0.14 * sin( 3.0 * th + ph ) + 0.08 * sin( 5.0 * th + 1.7 * ph );
	float r = length( lf );
	m = 1.0 - smoothstep( rr - 0.06, rr, r );
	thick = 0.35 * smoothstep( rr - 0.12 - 0.25 * ( 1.0 - fore ), rr - 0.04, r );
	c = atlasAt( tile, tuv );
#elif DEBRIS_SHAPE == 1
	// Solid: a polished polygon of 3, 4 or 5 sides; the cut edge catches light.
	float nn = 3.0 + floor( 3.0 * fract( 0.37 * ph ) );
	float th = satan( lf.y, lf.x ) + ph;
	float rp = cos( 3.14159 / nn ) / cos( mod( th, 6.28318 / nn ) - 3.14159 / nn );
	float r = length( lf );
	m = 1.0 - smoothstep( 0.82 * rp - 0.03, 0.82 * rp, r );
	thick = smoothstep( 0.82 * rp - 0.1 - 0.35 * ( 1.0 - fore ), 0.82 * rp - 0.02, r );
	c = atlasAt( tile, tuv );
	c.rgb += 0.3 * thick * c.a;
#elif DEBRIS_SHAPE == 2
	// Leaf or paper, with a midrib.
	float w = 0.42 * pow( max( 1.0 - lf.y * lf.y, 0.0 ), 0.7 );
	m = ( 1.0 - smoothstep( w - 0.05, w, abs( lf.x ) ) ) * step( abs( lf.y ), 1.0 );
	thick = 0.25 * smoothstep( w - 0.1, w - 0.02, abs( lf.x ) );
	c = atlasAt( tile, tuv );
	c.rgb *= 0.85 + 0.3 * smoothstep( -0.4, 0.4, lf.x );
	c.rgb += vec3( 0.12, 0.14, 0.05 ) * exp( -90.0 * lf.x * lf.x ) * c.a;
#elif DEBRIS_SHAPE == 3
	// Water and viscous drops: a real little sphere stretched along its
	// travel, clear in the body with a bright rim that reflects the room.
	vec2 e = p.speed > 1e-4 ? p.velocity / p.speed : vec2( 0.0, -1.0 );
	vec2 q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
	q.x /= 1.0 + mStretch * p.speed * 8.0 + blurLen;
	m = 1.0 - smoothstep( 0.85, 1.0, length( q ) );
	vec3 body = pc.own.rgb;
	vec3 nd = vec3( 0.9 * q, sqrt( max( 1.0 - 0.81 * dot( q, q ), 0.0 ) ) );
	float fr = pow( 1.0 - nd.z, 3.0 );
	vec3 col = mix( 1.05 * body + 0.08, px.env + 0.6 * body + 0.25, fr );
	col += 1.6 * pow( max( dot( reflect( -kKeyLight, nd ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 50.0 );
	c = vec4( col, 0.85 + 0.15 * fr ); // not premultiplied: the colour is the drop's own light
#elif DEBRIS_SHAPE == 4
	// Gas or fire: three soft lobes rolling around each other (pieceOf
	// places the outer two, once per piece).
	vec2 o1 = pc.lobes.xy;
	vec2 o2 = pc.lobes.zw;
	m = 0.32 * ( exp( -2.2 * dot( l, l ) ) + 0.7 * exp( -3.0 * dot( l - o1, l - o1 ) ) +
	             0.6 * exp( -3.5 * dot( l - o2, l - o2 ) ) );
	c = vec4( unpm( atlasAt( tile, clamp( 0.15 * l + 0.5, 0.02, 0.98 ) ), vec3( 0.5 ) ), 1.0 );
	emissive = mAdditive;
#elif DEBRIS_SHAPE == 5
	// Light: a twinkling star.
	float r = length( l );
	m = ( exp( -14.0 * r * r ) + 0.5 * ( exp( -22.0 * abs( l.x ) ) * exp( -1.5 * l.y * l.y ) +
	                                     exp( -22.0 * abs( l.y ) ) * exp( -1.5 * l.x * l.x ) ) ) *
	    pc.twinkle;
	c = pc.own;
	emissive = 1.0;
#elif DEBRIS_SHAPE == 6
	// Sparks: a streak with a bright head, white, then orange, then red.
	vec2 e = p.speed > 1e-4 ? p.velocity / p.speed : vec2( 0.0, 1.0 );
	// Stretched along its flight as a drop is, and no further: stretched a
	// second time the tail ran past the piece's reach and was cut off there.
	vec2 q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
	q.x /= 1.0 + mStretch * p.speed * 8.0 + blurLen;
	float along = clamp( q.x, -1.0, 0.3 );
	m = exp( -6.0 * q.y * q.y ) * smoothstep( -1.0, -0.2, along ) * ( 1.0 - smoothstep( 0.0, 0.3, q.x ) );
	m *= pc.twinkle;
	c = pc.own;
	emissive = 1.0;
#elif DEBRIS_SHAPE == 7
	// Sand or dust: a soft grain.
	m = 1.0 - smoothstep( 0.7, 1.0, length( l ) );
	c = pc.own;
#else
	// Digital: a square pixel, not rotated.
	vec2 lq = dp / sz;
	float box = max( abs( lq.x ), abs( lq.y ) );
	m = step( box, 0.7 );
	thick = 0.4 * step( 0.55, box );
	c = atlasAt( tile, clamp( 0.5 * lq + 0.5, 0.02, 0.98 ) );
#endif

#if DEBRIS_SHAPE != 3 && DEBRIS_LIT
	if( emissive < 0.5 )
	{
		vec3 alb = unpm( c, vec3( 0.5 ) );
		float nearFloor = exp( -10.0 * max( pc.height, 0.0 ) );
		vec3 floorBounce = unpm( px.floorLight, px.env ) * 0.25 * nearFloor; // light from the floor
		vec3 col = alb * ( 0.34 + 0.8 * dif ) * backside + px.env * alb * 0.45 + floorBounce * alb;
		col = mix( col, 0.55 * col, thick ); // the side is in shade
		if( kShiny )
			col += pow( max( dot( reflect( -kKeyLight, n ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 40.0 ) * 0.8;
		c = vec4( min( col, 1.0 ) * c.a, c.a );
	}
#endif
	c.rgb *= 0.72 + 0.56 * fract( 3.17 * ph ); // every piece a little brighter or darker
#if DEBRIS_SHAPE == 4
	float grown = 1.0 + mExpand * ( 1.0 - life );
	m /= grown * grown; // gas keeps its mass while it grows
#elif DEBRIS_SHAPE == 5
	m += 0.18 / ( 1.0 + 10.0 * dot( l, l ) ); // halo
#endif
	float rb = length( lf );
	float blob = 0.85 * exp( -1.6 * rb * rb );
	m = mix( m, min( m, blob ) + 0.35 * blob, endB ) * ( 1.0 - 0.85 * endB );
	// Far pieces are hazier and dimmer.
	float dof = clamp( 0.35 * abs( z ), 0.0, 0.6 );
	m *= 1.0 - 0.35 * dof;
	if( z > 0.0 )
		c.rgb *= 1.0 - clamp( 0.18 * z, 0.0, 0.45 );
	m *= smoothstep( 0.0, 0.3, life ) / ( 1.0 + 0.3 * blurLen );
	if( m <= 0.001 )
		return;

	// In front of the subject when flying at the camera, else behind;
	// later pieces lie on top of earlier ones.
	bool inFront = z < -0.05;
	if( emissive > 0.0 )
	{
		if( inFront )
			layers.glowF += c.rgb * m * emissive;
		else
			layers.glowB += c.rgb * m * emissive;
		c *= 1.0 - emissive;
	}
	c *= m;
#if DEBRIS_DIRECT
	// Blended piece by piece into the output, where nothing clamps their
	// sum, each piece is valid premultiplied colour on its own; every form
	// clamps it here, so all draw the same picture.
	c.rgb = min( c.rgb, vec3( c.a ) );
#endif
	if( inFront )
		layers.front = c + layers.front * ( 1.0 - c.a );
	else
		layers.back = c + layers.back * ( 1.0 - c.a );
}

// What a pixel at uv shares among the pieces.
Pixel pixelAt( vec2 uv )
{
	Pixel px;
	px.P = vec2( uv.x * aspect, uv.y );
	px.env = texture( envTex, uv ).rgb;
	px.floorLight = texture( fxTex, vec2( uv.x, 0.04 ) );
	return px;
}

// The effect covers the pieces behind it; glows count as light, their alpha
// the strongest colour.
vec4 compose( vec4 f, Layers layers )
{
	vec4 gB = vec4( layers.glowB, clamp( max( max( layers.glowB.r, layers.glowB.g ), layers.glowB.b ), 0.0, 1.0 ) );
	vec4 gF = vec4( layers.glowF, clamp( max( max( layers.glowF.r, layers.glowF.g ), layers.glowF.b ), 0.0, 1.0 ) );
	vec4 behind = layers.back + gB * ( 1.0 - layers.back.a );
	vec4 infront = layers.front + gF * ( 1.0 - layers.front.a );
#if DEBRIS_SOLID && DEBRIS_GLOW
	// Gas's sides are laid on by blending, each made valid on its own
	// (debris_resolve.glsl): so are they here.
	behind = vec4( clamp( behind.rgb, 0.0, clamp( behind.a, 0.0, 1.0 ) ), clamp( behind.a, 0.0, 1.0 ) );
	infront = vec4( clamp( infront.rgb, 0.0, clamp( infront.a, 0.0, 1.0 ) ), clamp( infront.a, 0.0, 1.0 ) );
#endif
	behind += vec4( 0.0, 0.0, 0.0, layers.floorShadow ) * ( 1.0 - behind.a );
	vec4 res = f + behind * ( 1.0 - f.a );
	vec4 o = infront + res * ( 1.0 - infront.a );
	o.a = clamp( o.a, 0.0, 1.0 );
	return vec4( clamp( o.rgb, 0.0, o.a ), o.a );
}

