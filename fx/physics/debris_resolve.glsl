#version 410 core
// Gas fills all four layers; before they are filtered up to the output,
// each glow is laid under the colours on its side of the subject, at the
// layers' own size: the compose pass then reads two layers, not four, at
// every pixel, as it does for solid pieces. The glow's alpha is its
// strongest colour, taken from its sums, so this cannot be done while the
// pieces are drawn.
in vec2 uv;
layout( location = 0 ) out vec4 behindOut;
layout( location = 1 ) out vec4 frontOut;

uniform sampler2D backTex;
uniform sampler2D frontTex;
uniform sampler2D glowBackTex;
uniform sampler2D glowFrontTex;

// A glow as light: its colour, its alpha the strongest colour.
vec4 glowOf( vec3 glow )
{
	return vec4( glow, clamp( max( max( glow.r, glow.g ), glow.b ), 0.0, 1.0 ) );
}

void main()
{
	ivec2 texel = ivec2( gl_FragCoord.xy );
	vec4 back = texelFetch( backTex, texel, 0 );
	vec4 front = texelFetch( frontTex, texel, 0 );
	behindOut = back + glowOf( texelFetch( glowBackTex, texel, 0 ).rgb ) * ( 1.0 - back.a );
	frontOut = front + glowOf( texelFetch( glowFrontTex, texel, 0 ).rgb ) * ( 1.0 - front.a );
}
