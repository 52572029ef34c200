#version 410 core
// The motion reveal: the pixels whose colour or alpha changed between the
// two newest stabilised inputs, counted over 3x3 so single noisy pixels do
// not count, with a soft trail that fades. Works in the input texture's
// layout. Out: the trail in red, which is all its single-channel float
// target keeps (the raw mask in green is dropped there).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curColour;  // the newest stabilised input (see fxStableTexelPM)
uniform sampler2D curAlpha;
uniform sampler2D prevColour; // the stabilised input of the previous frame
uniform sampler2D prevAlpha;
uniform sampler2D histTex;    // the reveal mask of the previous frame
uniform vec2 texel;           // one texel of the stabilised input, in uv
uniform float thr;            // smallest change that counts
uniform float decay;          // part of the trail kept this frame
uniform float spread;         // share of the blur this frame: 1 for a 60th of a second, up to 2
uniform float warm;           // 0 until both stabilised frames are real

const vec3 kLumaWeights = vec3( 0.299, 0.587, 0.114 );
const float kTrailEnd = 0.02;

// The stabilised input has the reveal's size, so each tap is one texel of
// it; past the edge the edge texel stands in, as filtering clamped to the
// edge gives.
float changed( ivec2 at )
{
	at = clamp( at, ivec2( 0 ), textureSize( curAlpha, 0 ) - 1 );
	vec4 c = fxStableTexelPM( curColour, curAlpha, at );
	vec4 p = fxStableTexelPM( prevColour, prevAlpha, at );
	float d = max( abs( dot( c.rgb - p.rgb, kLumaWeights ) ), abs( c.a - p.a ) * 0.8 );
	return d >= thr ? 1.0 : 0.0;
}

void main()
{
	ivec2 here = ivec2( gl_FragCoord.xy );
	float n = 0.0;
	for( int j = -1; j <= 1; ++j )
		for( int i = -1; i <= 1; ++i )
			n += changed( here + ivec2( i, j ) );
	float raw = smoothstep( 2.5, 5.0, n ) * warm;

	// The trail spreads by a five-tap cross (half in the middle, an eighth
	// two texels off each way) every 60th of a second: a frame takes the
	// share of it its time is, so the spread adds up to the same each
	// second at any frame rate.
	float own = texture( histTex, uv ).r;
	float hb = ( 1.0 - 0.5 * spread ) * own +
	           0.125 * spread * ( texture( histTex, uv + vec2( 2.0 * texel.x, 0.0 ) ).r +
	                              texture( histTex, uv - vec2( 2.0 * texel.x, 0.0 ) ).r +
	                              texture( histTex, uv + vec2( 0.0, 2.0 * texel.y ) ).r +
	                              texture( histTex, uv - vec2( 0.0, 2.0 * texel.y ) ).r );
	// While the pair fills after a restart the old trail is stale (the
	// reveal may have been off for minutes): it reports no motion either.
	float kept = hb * decay * warm;
	// Below the reveal's threshold (the wrapper shows nothing under 0.02) a
	// fading trail ends, so every trail reaches exactly 0; the frame driver
	// stores it in full float, so the fade above it neither stalls on a
	// rounding step nor runs faster at a higher frame rate. Where the trail
	// is still spreading in it is kept: a higher frame rate brings it in
	// smaller steps, each of which alone would be under the end.
	kept = kept < kTrailEnd && kept <= own ? 0.0 : kept;
	fragColor = vec4( max( raw, kept ), raw, 0.0, 1.0 );
}
