#version 410 core
// One direction of the mask field's soft blur: the horizontal draw blurs the
// mask (red) into green, the vertical draw blurs green further along y and
// brings the wide blur back from its quarter-size copy into blue (the
// program compiled with FX_WIDE_FINISH 1). Red and alpha pass through.
//
// The vertical draw finishes the field, so it also writes what follows
// from each finished texel alone, which would otherwise take two more
// draws over the whole field: the stabilised field (fxStableField) into
// attachment 1 and, compiled with FX_MOTION_HISTORY 1, the motion history
// (fxMotionHistory) into attachment 2.
in vec2 uv;
layout( location = 0 ) out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;        // one field texel along the pass's direction, in uv

#if FX_WIDE_FINISH
layout( location = 1 ) out vec4 stableOut;
uniform sampler2D previousStable; // the stabilised field of the previous frame
uniform float amin;               // the stabiliser's smallest blend weight
uniform float sixtieths;          // the frame's time step in 60ths of a second
uniform float stableWarm;         // 0 while the stabilised pair fills
#if FX_MOTION_HISTORY
layout( location = 2 ) out vec4 motionOut;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float motionWarm;
#endif
uniform sampler2D wide;  // the wide blur on the quarter-size grid
uniform vec2 wideScale;  // field texels per uv unit, over 4
uniform vec2 wideSize;   // the quarter-size grid in texels
uniform float widePad;   // its margin beyond the field, in its own texels

// A cubic B-spline read of the quarter-size grid in four bilinear taps: it
// is smooth to the second derivative, so the chrome normal, which follows
// the wide blur's gradient, shows no facets where the grid's texels meet.
float wideAt( vec2 p )
{
	// Grid texel j lies over field texels 4 (j - pad) .. 4 (j - pad) + 3.
	vec2 t = p * wideScale + widePad - 0.5;
	vec2 base = floor( t );
	vec2 f = t - base;
	vec2 f2 = f * f;
	vec2 f3 = f2 * f;
	vec2 w0 = ( 1.0 - 3.0 * f + 3.0 * f2 - f3 ) / 6.0;
	vec2 w1 = ( 4.0 - 6.0 * f2 + 3.0 * f3 ) / 6.0;
	vec2 w2 = ( 1.0 + 3.0 * f + 3.0 * f2 - 3.0 * f3 ) / 6.0;
	vec2 w3 = f3 / 6.0;
	vec2 g0 = w0 + w1;
	vec2 g1 = w2 + w3;
	vec2 lo = ( base - 0.5 + w1 / g0 ) / wideSize;
	vec2 hi = ( base + 1.5 + w3 / g1 ) / wideSize;
	return g0.y * ( g0.x * texture( wide, vec2( lo.x, lo.y ) ).r + g1.x * texture( wide, vec2( hi.x, lo.y ) ).r )
	     + g1.y * ( g0.x * texture( wide, vec2( lo.x, hi.y ) ).r + g1.x * texture( wide, vec2( hi.x, hi.y ) ).r );
}
#endif

void main()
{
	vec4 c = texture( src, uv );

	// Soft blur: sigma 2 texels over the nine nearest texels, weights
	// exp( -i^2 / 8 ). Neighbours 1 and 2, and 3 and 4, go in pairs into one
	// linear read between them, weighted by both: five reads instead of nine.
	const float kNear = 0.8824969 + 0.6065307;
	const float kFar = 0.3246525 + 0.1353353;
	const float kNearAt = 1.0 + 0.6065307 / kNear;
	const float kFarAt = 3.0 + 0.1353353 / kFar;
	vec4 near = texture( src, uv + dir * kNearAt ) + texture( src, uv - dir * kNearAt );
	vec4 far = texture( src, uv + dir * kFarAt ) + texture( src, uv - dir * kFarAt );
	vec4 sum = c + kNear * near + kFar * far;
	float weights = 1.0 + 2.0 * ( kNear + kFar );
#if FX_WIDE_FINISH
	float small = sum.g / weights;
#else
	float small = sum.r / weights;
#endif

#if FX_WIDE_FINISH
	vec4 field = vec4( c.r, small, wideAt( uv ), c.a );
	fragColor = field;
	stableOut = fxStableField( field, texture( previousStable, uv ), amin, sixtieths, stableWarm );
#if FX_MOTION_HISTORY
	motionOut = fxMotionHistory( c.a, uv, fieldTexel, sens, decay, sixtieths, motionWarm );
#endif
#else
	fragColor = vec4( c.r, small, 0.0, c.a );
#endif
}
