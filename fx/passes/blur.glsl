#version 410 core
// One direction of the mask field's soft blur: the horizontal draw blurs the
// mask (red) into green, the vertical draw blurs green further along y and
// brings the wide blur back from its quarter-size copy into blue (the
// program compiled with FX_WIDE_FINISH 1). Red and alpha pass through.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;        // one field texel along the pass's direction, in uv

#if FX_WIDE_FINISH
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

	// Soft blur: sigma 2 texels, nine neighbouring texels.
	float small = 0.0;
	float smallWeights = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		vec4 s = texture( src, uv + dir * float( i ) );
#if FX_WIDE_FINISH
		small += w * s.g;
#else
		small += w * s.r;
#endif
		smallWeights += w;
	}

#if FX_WIDE_FINISH
	fragColor = vec4( c.r, small / smallWeights, wideAt( uv ), c.a );
#else
	fragColor = vec4( c.r, small / smallWeights, 0.0, c.a );
#endif
}
