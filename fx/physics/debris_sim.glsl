#version 410 core
// The debris simulation: one fragment per piece (96 x 1), the piece's whole
// state in four float textures. Living pieces fly under gravity and exact
// exponential air drag, bounce off the moving body, the floor and the frame
// sides, spin, tumble and age; dead pieces may be born on the moving outline
// of the subject, taking the body's velocity. One draw writes all four state
// textures from the same previous state and seed:
//   0 S0 (position uv, velocity uv/s)
//   1 S1 (life, gravity, angle, spin)
//   2 S2 (size, phase seed, spawned this frame, life-span factor)
//   3 S3 (depth, depth velocity, tilt, tilt speed)
in vec2 uv;
layout( location = 0 ) out vec4 outS0;
layout( location = 1 ) out vec4 outS1;
layout( location = 2 ) out vec4 outS2;
layout( location = 3 ) out vec4 outS3;

uniform sampler2D fxTex;     // this frame's effect, premultiplied
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;   // body velocity (rg)
uniform sampler2D fieldTex;  // the stabilised mask field
uniform sampler2D motionTex; // the motion history (r), or the mask field again
uniform float useMotion;
uniform float dt;
uniform float sixtieths;     // dt in 60ths of a second, exactly 1 at 60 frames a second
uniform float amount;        // the Debris parameter
uniform float inertia;
uniform float seed;
uniform float aspect;        // width / height of the effect's picture
uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mTurb,
              mSizeBy, mRest, mFric, mCollide;
uniform float mFloor;        // the Ground parameter

float h21( vec2 p )
{
	p = fract( p * vec2( 123.34, 456.21 ) );
	p += dot( p, p + 45.32 );
	return fract( p.x * p.y );
}

// A part kept per 1/60 s, kept over this frame (`times` 60ths, or the
// frame's own): to the power of its 60ths, and at exactly one 60th the part
// itself, bit for bit.
float keptOver( float perSixtieth, float times )
{
	return times == 1.0 ? perSixtieth : pow( perSixtieth, times );
}

// The chance that a dead piece tries to be born this frame: stated per
// 1/60 s and converted to the frame's time step, so pieces are thrown at
// the same rate whatever the frame rate.
float birthChance()
{
	float perSixtieth = min( amount * 0.6 * mSpawn, 0.95 );
	return 1.0 - pow( 1.0 - perSixtieth, 60.0 * dt );
}

// The large blur's gradient: it points into the subject.
vec2 bodyGradient( vec2 p )
{
	const float d = 0.004;
	return vec2( texture( fieldTex, p + vec2( d, 0.0 ) ).b - texture( fieldTex, p - vec2( d, 0.0 ) ).b,
	             texture( fieldTex, p + vec2( 0.0, d ) ).b - texture( fieldTex, p - vec2( 0.0, d ) ).b );
}

struct Piece
{
	vec2 pos, vel;
	float life, grav, angle, spin;
	float size, sd, spawned, lifeS;
	float z, vz, tilt, tiltSpeed;
};

void fly( inout Piece q, float fi )
{
	// Exact integration of the drag, so the flight does not depend on the
	// frame rate; a bigger piece is heavier for its area and falls faster.
	float sizeMid = 0.5 * ( mSizeMin + mSizeMax );
	float tau = mTau * clamp( q.size / max( sizeMid, 1e-4 ), 0.35, 2.8 );
	float k = exp( -dt / tau );
	vec2 gv = vec2( 0.0, -q.grav * tau );
	vec2 vStart = q.vel;
	q.vel = gv + ( vStart - gv ) * k;
	q.vel += vec2( h21( vec2( fi, seed ) ) - 0.5, h21( vec2( seed, fi + 5.0 ) ) - 0.5 ) * mTurb *
	         vec2( 1.0 / aspect, 1.0 ) * sqrt( dt ) * 4.0;
	q.pos += gv * dt + ( vStart - gv ) * tau * ( 1.0 - k );
	float age = ( 1.0 - q.life ) * mLife;

	// The moving body, for pieces at its depth.
	if( mCollide > 0.0 && age > 0.08 && abs( q.z ) < 0.28 )
	{
		vec4 fc = texture( fieldTex, q.pos );
		vec2 gn = bodyGradient( q.pos );
		vec2 gP = vec2( gn.x / aspect, gn.y );
		if( fc.r > 0.5 && length( gP ) > 1e-6 )
		{
			vec2 n = -gP / length( gP );
			vec2 vP = vec2( q.vel.x * aspect, q.vel.y );
			vec2 bP = texture( physTex, q.pos ).rg * 1.6;
			bP.x *= aspect;
			vec2 vr = vP - bP;
			float vn = dot( vr, n );
			if( vn < 0.0 )
			{
				vec2 vt = vr - vn * n;
				float r = mRest * mCollide;
				float fr = mFric * mCollide;
				// A hit takes its friction once; a piece that rests on the
				// body meets it again every frame, so there the friction and
				// the tumbling it gives are stated per 1/60 s.
				float times = -vn * r < 0.06 * sixtieths ? sixtieths : 1.0;
				vr = -r * vn * n + vt * keptOver( max( 1.0 - fr, 0.0 ), times );
				q.spin += ( vt.x * n.y - vt.y * n.x ) * 40.0 * fr * times; // grazing hits make it tumble
				q.tiltSpeed += abs( vn ) * 6.0 * fr;
				vP = bP + vr;
				q.vel = vec2( vP.x / aspect, vP.y );
			}
			// Pushed out of the body by a little each 60th of a second,
			// more the deeper it sits: a share of its time each frame.
			float pen = ( max( ( fc.g - 0.5 ) * 0.03, 0.0 ) + 0.004 ) * sixtieths;
			q.pos += vec2( n.x / aspect, n.y ) * pen * mCollide;
		}
	}

	// The floor, for pieces that fall.
	if( mFloor > 0.5 && mCollide > 0.0 && q.grav > 0.05 )
	{
		float fy = 0.03 + 0.5 * q.size;
		if( q.pos.y < fy )
		{
			q.pos.y = fy;
			if( q.vel.y < 0.0 )
			{
				// A bounce loses its share of speed and spin once; a piece
				// that settles meets the floor again every frame gravity
				// pulls it down, so there the losses are stated per 1/60 s
				// and taken to the power of the frame's 60ths. What a
				// frame's gravity gives grows with the frame's time, and
				// so does the rebound below which a piece settles.
				q.vel.y = -q.vel.y * mRest;
				bool settles = q.vel.y < 0.06 * sixtieths;
				float times = settles ? sixtieths : 1.0;
				if( settles )
					q.vel.y = 0.0;
				q.vel.x *= keptOver( max( 1.0 - 0.7 * mFric, 0.0 ), times );
				q.spin *= keptOver( 0.4, times );
				q.tiltSpeed *= keptOver( 0.3, times );
			}
			q.vel.x *= exp( -dt * 6.0 * mFric ); // sliding friction
			// It lies down flat, a quarter of the way each 60th of a second.
			float flatten = 1.0 - keptOver( 0.75, sixtieths ); // exactly 0.25 at one 60th
			q.tilt = mix( q.tilt, 3.14159 * floor( q.tilt / 3.14159 + 0.5 ), flatten );
		}
	}

	// The frame sides; there is no ceiling.
	if( mCollide > 0.0 )
	{
		if( q.pos.x < 0.0 && q.vel.x < 0.0 )
		{
			q.pos.x = 0.0;
			q.vel.x = -q.vel.x * mRest;
		}
		if( q.pos.x > 1.0 && q.vel.x > 0.0 )
		{
			q.pos.x = 1.0;
			q.vel.x = -q.vel.x * mRest;
		}
	}

	q.vz *= k;
	q.z = clamp( q.z + q.vz * dt, -1.1, 3.0 );
	q.angle += q.spin * dt;
	q.spin *= exp( -dt / 1.5 );
	q.tilt += q.tiltSpeed * dt;
	q.tiltSpeed *= exp( -dt / 2.0 );

	q.life -= dt / max( mLife * q.lifeS, 1e-4 ); // every piece lives its own time
	if( q.pos.x < -0.2 || q.pos.x > 1.2 || q.pos.y < -0.2 || q.pos.y > 1.35 )
		q.life = 0.0;
}

// Tries up to 24 places on the moving outline; the first that passes wins.
void tryBirth( inout Piece q, float fi )
{
	for( int k = 0; k < 24; ++k )
	{
		float fk = float( k );
		vec2 c = vec2( h21( vec2( 1.37 * fi + fk, 1.1 * seed ) ), h21( vec2( 2.11 * fk + fi, 1.7 * seed + 3.0 ) ) );
		vec2 bv = texture( physTex, c ).rg * 1.6;
		float spd = length( vec2( bv.x * aspect, bv.y ) );

		float edge = 1.0 - abs( texture( fieldTex, c ).b - 0.5 ) * 2.0;
		if( edge < 0.35 )
			continue; // not on the outline
		float mot = useMotion > 0.5 ? texture( motionTex, c ).r : 1.0;
		if( mot < 0.3 )
			continue; // not moving
		if( texture( fxTex, c ).a < 0.6 )
			continue; // nothing of the effect to break off

		vec2 gn = bodyGradient( c );
		vec2 nout = length( gn ) > 1e-5 ? -gn / length( gn ) : vec2( 0.0 );
		bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
		if( spd < 0.15 && !drip )
			continue;
		if( drip && h21( vec2( fi + 3.0, 2.3 * seed ) ) > 0.25 )
			continue; // only about one drip in four

		vec4 hh = vec4( h21( vec2( fi, seed + 7.0 ) ), h21( vec2( fi + 9.0, seed ) ), h21( vec2( seed, 3.0 * fi ) ),
		                h21( vec2( 0.7 * seed, fi + 11.0 ) ) );
		float strong = smoothstep( 0.15, 1.2, spd );
		vec2 inherited = bv * mInherit * inertia;

		q.pos = c;
		if( drip )
			q.vel = vec2( 0.0, -0.05 );
		else
			q.vel = inherited + nout * ( mPop * ( 0.6 + 0.8 * hh.z ) * ( 0.5 + strong ) ) * vec2( 1.0 / aspect, 1.0 ) * inertia +
			        ( hh.xy - 0.5 ) * vec2( 0.14 / aspect, 0.14 ) * ( 0.5 + strong );
		q.z = 0.0;
		q.vz = drip ? 0.0 : ( hh.w - 0.5 ) * 2.0 * ( 1.8 * mPop + 0.15 ) * ( 0.4 + strong ) * inertia;
		q.life = 1.0;
		q.grav = mG >= 0.0 && mG < 0.5 ? 0.02 + 0.12 * hh.x : mG * ( 0.8 + 0.4 * hh.x );
		q.angle = 0.0;
		q.spin = ( hh.y - 0.5 ) * 2.0 * mSpin * ( 0.5 + strong );
		q.tilt = 0.0;
		q.tiltSpeed = ( hh.z - 0.5 ) * 2.0 * ( 1.2 * mSpin + 0.4 ) * ( 0.4 + strong );

		// Violent moves give bigger chunks (or smaller drops), spread wide.
		float sMid = 0.5 * ( mSizeMin + mSizeMax );
		float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
		q.size = mix( sMid, target, strong * abs( mSizeBy ) ) * ( 0.65 + 0.7 * hh.z );
		q.size *= exp( ( hh.w - 0.5 ) * 1.9 );
		q.size = clamp( q.size, 0.4 * mSizeMin, 2.0 * mSizeMax );

		// Light pieces are flung harder, heavy ones lag.
		float massK = clamp( q.size / max( sMid, 1e-4 ), 0.4, 2.5 );
		if( !drip )
			q.vel = ( q.vel - inherited ) / sqrt( massK ) + inherited * ( 0.7 + 0.6 * fract( 5.3 * hh.y ) );

		q.lifeS = 0.6 + 0.8 * fract( 7.31 * hh.x + hh.w );
		q.sd = 97.0 * hh.x;
		q.spawned = 1.0;
		return;
	}
}

void main()
{
	int i = int( gl_FragCoord.x );
	float fi = float( i );
	vec4 s0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
	vec4 s1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
	vec4 s2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
	vec4 s3 = texelFetch( s3Tex, ivec2( i, 0 ), 0 );

	Piece q = Piece( s0.xy, s0.zw, s1.x, s1.y, s1.z, s1.w, s2.x, s2.y, 0.0, s2.w > 0.1 ? s2.w : 1.0,
	                 s3.x, s3.y, s3.z, s3.w );
	if( q.life > 0.0 )
	{
		fly( q, fi );
	}
	else if( h21( vec2( fi, seed ) ) < birthChance() )
	{
		tryBirth( q, fi );
	}

	if( q.spawned < 0.5 && s1.x <= 0.0 )
	{
		// A dead piece that is not born keeps what it holds.
		outS0 = s0;
		outS1 = vec4( max( s1.x, 0.0 ), s1.yzw );
		outS2 = vec4( s2.xy, 0.0, s2.w );
		outS3 = s3;
		return;
	}
	outS0 = vec4( q.pos, q.vel );
	outS1 = vec4( max( q.life, 0.0 ), q.grav, q.angle, q.spin );
	outS2 = vec4( q.size, q.sd, q.spawned, q.lifeS );
	outS3 = vec4( q.z, q.vz, q.tilt, q.tiltSpeed );
}
