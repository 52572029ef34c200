#version 410 core
// Body motion physics at field resolution. Per texel: a regularised optical
// flow of the soft mask, smoothed into a body velocity in which limbs move as
// a whole, drives a damped spring, so whatever rides on the body lags behind
// and overshoots like a loosely attached object. One draw writes both
// outputs from the same previous textures:
//   attachment 0, spring state: (spring velocity, this frame's signal: small blur, luma)
//   attachment 1, physics field: (body velocity uv/s, spring displacement uv)
in vec2 uv;
layout( location = 0 ) out vec4 springOut;
layout( location = 1 ) out vec4 fieldOut;

uniform sampler2D fieldTex; // the stabilised mask field
uniform sampler2D physTex;  // the physics field of the previous frame
uniform sampler2D physVTex; // the spring state of the previous frame
uniform sampler2D termsTex; // the flow's terms, from the flow terms pass
uniform vec2 fieldTexel;
uniform float dt;           // the frame's time step, seconds
uniform float warm;         // 0 for the two frames after a reset
uniform float inertia;      // how strongly the spring follows the body

// The flow's terms at field uv p: (gradient of the signal, its change per
// second), from the terms target with its three-texel margin.
vec3 flowTermsAt( vec2 p )
{
	vec2 size = vec2( textureSize( fieldTex, 0 ) );
	return texture( termsTex, ( p * size + 3.0 ) / ( size + 6.0 ) ).rgb;
}

// Lucas-Kanade over a 5x5 window, with Tikhonov regularisation so a pure
// edge (the aperture problem) gives normal flow instead of noise.
vec2 opticalFlow( vec2 e, out float structure )
{
	float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
	for( int j = -2; j <= 2; ++j )
	{
		for( int i = -2; i <= 2; ++i )
		{
			vec3 terms = flowTermsAt( uv + vec2( float( i ), float( j ) ) * e * 1.5 );
			vec2 g = terms.xy;
			float t = terms.z;
			float w = exp( -float( i * i + j * j ) * 0.25 );
			sxx += g.x * g.x * w;
			sxy += g.x * g.y * w;
			syy += g.y * g.y * w;
			sxt += g.x * t * w;
			syt += g.y * t * w;
		}
	}
	structure = sxx + syy;
	float lambda = 0.02 * structure + 0.001;
	float det = ( sxx + lambda ) * ( syy + lambda ) - sxy * sxy;
	vec2 flow = -vec2( ( syy + lambda ) * sxt - sxy * syt, ( sxx + lambda ) * syt - sxy * sxt ) / max( det, 1e-6 );
	flow = clamp( flow, -4.0, 4.0 );
	// Keying and sensor noise is not motion.
	return flow * smoothstep( 0.03, 0.09, length( flow ) );
}

// The previous velocity around the texel, preferring texels inside the body.
vec2 neighbourVelocity( vec2 e )
{
	vec2 sum = vec2( 0.0 );
	float weights = 0.0;
	for( int k = 0; k < 8; ++k )
	{
		float a = 6.2831853 * float( k ) / 8.0;
		vec2 q = uv + vec2( cos( a ), sin( a ) ) * e * 2.5;
		float m = 0.3 + texture( fieldTex, q ).g;
		sum += texture( physTex, q ).rg * m;
		weights += m;
	}
	return sum / weights;
}

void main()
{
	vec2 e = fieldTexel;
	vec4 F = texture( fieldTex, uv );
	vec4 P = texture( physTex, uv );
	vec4 V = texture( physVTex, uv );

	float structure;
	vec2 flow = opticalFlow( e, structure );
	// Trust the flow only where there is structure to track.
	float wf = smoothstep( 20.0, 200.0, structure ) * warm;

	// The body keeps its velocity longer than empty space.
	float inside = smoothstep( 0.3, 0.7, F.g );
	float keep = exp( -dt * mix( 4.0, 1.5, inside ) );
	vec2 vel = mix( mix( neighbourVelocity( e ), P.rg, 0.35 ) * keep, flow, wf * 0.6 ) * warm;
	vec2 acc = clamp( ( vel - P.rg ) / dt, -6.0, 6.0 );

	// A damped spring (about 1.6 Hz, damping ratio 0.35: visible overshoot)
	// driven against the body's acceleration, explicit Euler.
	const float k = 101.0;
	float c = 2.0 * 0.35 * sqrt( k );
	vec2 sv = V.rg + ( -k * P.ba - c * V.rg - acc * 3.0 * inertia ) * dt;
	vec2 d = clamp( P.ba + sv * dt, -0.08, 0.08 );

	springOut = vec4( sv * warm, F.g, F.a );
	fieldOut = vec4( vel, d * warm );
}
