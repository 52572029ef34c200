#version 410 core
// The slope of the stabilised mask field's wide blur (blue) per uv unit, as
// the common library's fieldGrad( p, 2 ) takes it: the differences 1.5
// texels either way along x and along y, each read clamped to the picture.
// The look reads it back with one filtered tap instead of four.
//
// It is taken every half field texel, at the texels' centres and corners:
// fieldGrad bends only there (where a read 1.5 texels away crosses a texel
// centre or starts to clamp), so filtering between them follows the four
// taps exactly. It reaches `margin` field texels past the picture on every
// side, as far as the body's displacement moves the look's reads.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D field;  // the stabilised mask field, wide blur in blue
uniform vec2 fieldTexel;  // one texel of it in uv
uniform vec2 slopeSize;   // this target's texels
uniform vec2 margin;      // field texels past the picture

float wide( vec2 p ) { return texture( field, clamp( p, 0.0, 1.0 ) ).b; }

void main()
{
	vec2 p = ( uv * slopeSize - 0.5 - margin ) * fieldTexel;
	vec2 e = fieldTexel * 1.5;
	vec2 slope = vec2( wide( p + vec2( e.x, 0.0 ) ) - wide( p - vec2( e.x, 0.0 ) ),
	                   wide( p + vec2( 0.0, e.y ) ) - wide( p - vec2( 0.0, e.y ) ) ) / ( 2.0 * e );
	fragColor = vec4( slope, 0.0, 0.0 );
}
