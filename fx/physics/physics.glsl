#version 410 core
// Body motion physics on the physics grid, a quarter of the field's size
// each way: everything it drives is read at body scale (the look rides a
// low-pass of its displacement, debris takes the velocity at a piece's
// place). Per texel the flow, smoothed into a body velocity in which limbs
// move as a whole, drives a damped spring, so whatever rides on the body
// lags behind and overshoots like a loosely attached object. One draw
// writes three outputs from the previous frame's textures:
//   attachment 0, spring state: (spring velocity, this frame's signal, soft mask)
//   attachment 1, physics field: (body velocity uv/s, spring displacement uv)
//   attachment 2, the inertia field's sums: (soft mask x displacement, soft mask)
in vec2 uv;
layout( location = 0 ) out vec4 springOut;
layout( location = 1 ) out vec4 fieldOut;
layout( location = 2 ) out vec4 sumsOut;

uniform sampler2D signalTex; // this frame's signal and soft mask on the grid
uniform sampler2D flowTex;   // this frame's flow: uv per second, confidence
uniform sampler2D physTex;   // the physics field of the previous frame
uniform sampler2D physVTex;  // the spring state of the previous frame
uniform float dt;            // the frame's time step, seconds
uniform float sixtieths;     // the same in 60ths of a second, exactly 1 at 60 frames a second
uniform float warm;          // 0 for the two frames after a reset
uniform float inertia;       // how strongly the spring follows the body

// A part kept per 1/60 s, kept over this frame: to the power of its 60ths,
// and at exactly one 60th the part itself, bit for bit.
float keptOverTheFrame( float perSixtieth )
{
	return sixtieths == 1.0 ? perSixtieth : pow( perSixtieth, sixtieths );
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
		float m = 0.3 + texture( signalTex, q ).g;
		sum += texture( physTex, q ).rg * m;
		weights += m;
	}
	return sum / weights;
}

void main()
{
	vec2 e = 1.0 / vec2( textureSize( signalTex, 0 ) );
	vec4 S = texture( signalTex, uv );
	vec4 F = texture( flowTex, uv );
	vec4 P = texture( physTex, uv );
	vec4 V = texture( physVTex, uv );

	// Keying and sensor noise is not motion.
	vec2 flow = F.xy * smoothstep( 0.03, 0.09, length( F.xy ) );
	float wf = F.z * warm;

	// The body keeps its velocity longer than empty space. Per 1/60 s a
	// texel keeps 0.35 of its own velocity against its neighbours' and
	// takes 0.6 of the way to the measured flow where the flow is trusted;
	// a frame of n 60ths keeps those parts to the power of n, so the
	// velocity spreads and follows the flow as fast each second at any
	// frame rate.
	float n = sixtieths;
	float inside = smoothstep( 0.3, 0.7, S.g );
	float keep = exp( -dt * mix( 4.0, 1.5, inside ) );
	float own = keptOverTheFrame( 0.35 );
	float towardFlow = n == 1.0 ? wf * 0.6 : 1.0 - keptOverTheFrame( max( 1.0 - wf * 0.6, 0.0 ) );
	vec2 vel = mix( mix( neighbourVelocity( e ), P.rg, own ) * keep, flow, towardFlow ) * warm;
	// The drive is the velocity's change over the frame, limited to what a
	// 60th of a second may change it by (6 uv/s^2 for a 60th). A texel's
	// velocity changes within one frame however short it is (an edge sweeps
	// over the texel), so a limit on the acceleration itself would cut a
	// short frame's change harder; frames longer than a 60th keep the
	// limit on the acceleration.
	float accLimit = n >= 1.0 ? 6.0 : 6.0 / n;
	vec2 acc = clamp( ( vel - P.rg ) / dt, vec2( -accLimit ), vec2( accLimit ) );

	// A damped spring (about 1.6 Hz, damping ratio 0.35: visible overshoot)
	// driven against the body's acceleration, explicit Euler.
	const float k = 101.0;
	float c = 2.0 * 0.35 * sqrt( k );
	vec2 sv = V.rg + ( -k * P.ba - c * V.rg - acc * 3.0 * inertia ) * dt;
	vec2 d = clamp( P.ba + sv * dt, -0.08, 0.08 ) * warm;

	springOut = vec4( sv * warm, S.r, S.g );
	fieldOut = vec4( vel, d );
	sumsOut = vec4( S.g * d, S.g, 0.0 );
}
