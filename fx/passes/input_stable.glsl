#version 410 core
// Smooths the input's alpha over time and keeps its straight colour. Small
// alpha changes move by at least amin of the gap a frame; a larger one
// catches up faster, stated per 1/60 s (fxStableWeight), and a change of
// 0.45 or more is taken at once, so a performer who steps in or out is
// never smeared. The coordinate spans the whole input texture, padding
// included, so the copy keeps the host texture's layout. It is drawn with
// the main programs' tiled vertex shader (maxUV 1), so it can skip the
// tiles where nothing is.
in vec2 i_uv;
out vec4 fragColor;

uniform sampler2D inputTexture; // the host's input, premultiplied
uniform sampler2D prevTex;      // the stabilised input of the previous frame
uniform float amin;             // the smallest blend weight toward the new alpha this frame
uniform float sixtieths;        // the frame's time step in 60ths of a second
uniform float warm;             // 0 while the pair fills, then 1

void main()
{
	vec4 c = fxCleanPM( texture( inputTexture, i_uv ) );
	vec4 p = texture( prevTex, i_uv );
	float k = fxStableWeight( amin, c.a - p.a, 0.1, 0.45, sixtieths );
	// At least one 16-bit step toward the input a frame: a smaller step
	// rounds back in the 16-bit store, and a faint ghost would stay for
	// ever. A step that small leaves the curve only in the last few
	// thousandths of a gap, at any frame rate.
	float gap = c.a - p.a;
	float moved = min( abs( gap ), max( abs( gap ) * k, 1.0 / 65535.0 ) );
	float alpha = warm > 0.5 ? p.a + sign( gap ) * moved : c.a;

	// A pixel that fades out keeps the colour it had while it was visible:
	// below 0.02 the input's own colour is mostly rounding.
	vec3 straight = vec3( 0.0 );
	if( c.a > 0.02 )
		straight = c.rgb / c.a;
	else if( p.a > 1e-3 )
		straight = p.rgb / p.a;
	// Eight-bit rounding (or a host's colour above alpha) can push the
	// straight colour past 1; the copy must stay valid premultiplied colour.
	fragColor = vec4( clamp( straight, 0.0, 1.0 ) * alpha, alpha );
}
