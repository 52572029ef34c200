#version 410 core
// Gas fills all four layers; before they are filtered up to the output,
// each glow is laid under the colours on its side of the subject, at the
// layers' own size: the output then gets two layers, not four, at every
// pixel, laid on by the GPU's blending (debris_lay.glsl). The glow's alpha
// is its strongest colour, taken from its sums, so this cannot be done
// while the pieces are drawn. Blended on, nothing clamps the sum of a
// layer and what it covers, so each side is made valid premultiplied colour
// of its own here.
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

vec4 valid( vec4 c )
{
	float a = clamp( c.a, 0.0, 1.0 );
	return vec4( clamp( c.rgb, 0.0, a ), a );
}

void main()
{
	ivec2 texel = ivec2( gl_FragCoord.xy );
	vec4 back = texelFetch( backTex, texel, 0 );
	vec4 front = texelFetch( frontTex, texel, 0 );
	behindOut = valid( back + glowOf( texelFetch( glowBackTex, texel, 0 ).rgb ) * ( 1.0 - back.a ) );
	frontOut = valid( front + glowOf( texelFetch( glowFrontTex, texel, 0 ).rgb ) * ( 1.0 - front.a ) );
}
