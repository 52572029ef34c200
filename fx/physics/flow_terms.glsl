#version 410 core
// The optical flow's terms at every field texel, so the flow's 5x5 window
// reads one tap per place instead of six: the signal's gradient per uv unit
// and its change per second. Both are linear in the signal, so linear
// filtering between texels of these terms gives exactly what the same
// differences of the filtered signal give. The target is three texels wider
// than the field on every side, as far as the window reaches, and each of
// its texels holds the terms at its own place outside the field too, where
// the field's clamped edge makes them differ from the edge texel's.
in vec2 uv;
out vec4 termsOut;

uniform sampler2D fieldTex; // the stabilised mask field
uniform sampler2D physVTex; // the spring state of the previous frame
uniform vec2 fieldTexel;
uniform float dt;

// The soft mask plus a quarter of the luma: what the flow tracks.
float signalAt( vec2 p )
{
	vec4 f = texture( fieldTex, p );
	return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
	vec2 e = fieldTexel;
	// This texel's place in field uv: three texels of margin before texel 0.
	vec2 q = ( gl_FragCoord.xy - 3.0 ) * e;
	vec2 g = vec2( ( signalAt( q + vec2( e.x, 0.0 ) ) - signalAt( q - vec2( e.x, 0.0 ) ) ) / ( 2.0 * e.x ),
	               ( signalAt( q + vec2( 0.0, e.y ) ) - signalAt( q - vec2( 0.0, e.y ) ) ) / ( 2.0 * e.y ) );
	vec4 previous = texture( physVTex, q );
	float t = ( signalAt( q ) - ( 0.75 * previous.b + 0.25 * previous.a ) ) / dt;
	termsOut = vec4( g, t, 0.0 );
}
