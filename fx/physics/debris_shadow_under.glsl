#version 410 core
// The floor shadows of direct pieces (DebrisLayerSet::Direct), blended under
// what the output holds once the pieces behind the subject are in it: as
// the compose pass lays them under those pieces. Drawn over the shadow
// layer's rows only.
out vec4 fragColor;

uniform sampler2D shadowTex;
uniform vec2 viewOrigin; // the output's lower left in window pixels

void main()
{
	fragColor = vec4( 0.0, 0.0, 0.0, texelFetch( shadowTex, ivec2( gl_FragCoord.xy - viewOrigin ), 0 ).r );
}
