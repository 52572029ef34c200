#version 410 core
// The optical flow at one pyramid level: Lucas-Kanade over a 5 x 5 window
// of the level's terms, with Tikhonov regularisation so a pure edge (the
// aperture problem) gives normal flow instead of noise, added to the flow
// the coarser levels found as far as this level has structure to track: a
// level without it (the flat inside of a body, a flicker over a faint
// gradient, which solves to several uv/s) keeps the coarser levels' flow.
// Out: (flow in uv per second, confidence, structure). The confidence is
// how far the flow is trusted: the most any level up to this one saw of
// structure, so the inside of a body keeps what its coarse levels measured.
in vec2 uv;
out vec4 flowOut;

uniform sampler2D termsTex; // this level's terms
uniform sampler2D priorTex; // the coarser level's flow
uniform float hasPrior;     // 0 at the coarsest level, where the prior is not read
uniform float dt;           // the frame's time step, seconds

void main()
{
	vec2 e = 1.0 / vec2( textureSize( termsTex, 0 ) );
	float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
	for( int j = -2; j <= 2; ++j )
	{
		for( int i = -2; i <= 2; ++i )
		{
			vec4 terms = texture( termsTex, uv + vec2( float( i ), float( j ) ) * e );
			float w = exp( -float( i * i + j * j ) * 0.25 );
			sxx += terms.x * terms.x * w;
			sxy += terms.x * terms.y * w;
			syy += terms.y * terms.y * w;
			sxt += terms.x * terms.z * w;
			syt += terms.y * terms.w * w;
		}
	}
	float structure = sxx + syy;
	float lambda = 0.02 * structure + 1e-3;
	float det = ( sxx + lambda ) * ( syy + lambda ) - sxy * sxy;
	// In texels per frame, then uv per second.
	vec2 move = -vec2( ( syy + lambda ) * sxt - sxy * syt, ( sxx + lambda ) * syt - sxy * sxt ) / max( det, 1e-12 );
	float trust = smoothstep( 1e-3, 1e-2, structure );
	vec4 prior = hasPrior > 0.5 ? texture( priorTex, uv ) : vec4( 0.0 );
	vec2 flow = clamp( prior.xy + move * trust * e / dt, -4.0, 4.0 );
	flowOut = vec4( flow, max( prior.z, trust ), structure );
}
