#version 410 core
// Smooths the input's alpha over time and keeps its straight colour. Small
// alpha changes move by at least amin of the gap a frame; a larger one
// catches up faster, stated per 1/60 s (fxStableWeight), and a change of
// 0.45 or more is taken at once, so a performer who steps in or out is
// never smeared. The coordinate spans the whole input texture, padding
// included, so the copy keeps the host texture's layout. It is drawn with
// the main programs' tiled vertex shader (maxUV 1), so it can skip the
// tiles where nothing is.
//
// Two stores come out of one draw. The alpha settles in 16 bits. The colour
// is the input's own eight-bit texel, alpha and all, which the readers turn
// back into straight colour (see fxWorkingPM): its colour and alpha were
// rounded together, so their quotient is the host's straight colour even
// where alpha is faint, where a premultiplied colour rounded against the
// settled alpha would give another colour.
in vec2 i_uv;
layout( location = 0 ) out vec4 stableColour; // eight bits a channel
layout( location = 1 ) out vec4 stableAlpha;  // 16 bits, in its one channel

uniform sampler2D inputTexture; // the host's input, premultiplied
uniform sampler2D prevColour;   // the colour texel of the previous frame
uniform sampler2D prevAlpha;    // the settled alpha of the previous frame, read as alpha
uniform float amin;             // the smallest blend weight toward the new alpha this frame
uniform float sixtieths;        // the frame's time step in 60ths of a second
uniform float warm;             // 0 while the pair fills, then 1

void main()
{
	vec4 c = fxCleanPM( texture( inputTexture, i_uv ) );
	// The previous frame has this target's size: its own texel, unfiltered.
	ivec2 here = ivec2( gl_FragCoord.xy );
	float pa = texelFetch( prevAlpha, here, 0 ).a;
	float gap = c.a - pa;
	float k = fxStableWeight( amin, gap, 0.1, 0.45, sixtieths );
	// At least one 16-bit step toward the input a frame: a smaller step
	// rounds back in the 16-bit store, and a faint ghost would stay for
	// ever. A step that small leaves the curve only in the last few
	// thousandths of a gap, at any frame rate.
	float moved = min( abs( gap ), max( abs( gap ) * k, 1.0 / 65535.0 ) );
	float alpha = warm > 0.5 ? pa + sign( gap ) * moved : c.a;

	// A pixel that fades out keeps the colour it had while it was visible:
	// below 0.02 the input's own colour is mostly rounding.
	vec4 colour = vec4( 0.0 );
	if( c.a > 0.02 )
		colour = c;
	else if( pa > 1e-3 )
		colour = fxCleanPM( texelFetch( prevColour, here, 0 ) );
	stableColour = colour;
	stableAlpha = vec4( alpha );
}
