#version 410 core
// Smooths every channel of the finished mask field over time on its own:
// below a change of 0.06 a channel moves by amin a frame, from 0.35 on it
// takes the new value at once.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;  // this frame's mask field
uniform sampler2D prevTex; // the stabilised field of the previous frame
uniform float amin;        // the smallest blend weight toward the new value
uniform float warm;        // 0 while the pair fills, then 1

void main()
{
	vec4 c = texture( curTex, uv );
	vec4 p = texture( prevTex, uv );
	vec4 a = clamp( amin + smoothstep( vec4( 0.06 ), vec4( 0.35 ), abs( c - p ) ), 0.0, 1.0 );
	fragColor = warm > 0.5 ? mix( p, c, a ) : c;
}
