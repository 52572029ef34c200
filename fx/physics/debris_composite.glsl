#version 410 core
// The debris render pass on a tile that lists no piece: the effect as the
// full pass would compose it with nothing behind or in front of it.
out vec4 fragColor;

uniform sampler2D fxTex;    // the effect, premultiplied
uniform vec2 viewSize;      // output size in pixels
uniform vec2 viewOrigin;    // the viewport's lower left corner in the framebuffer

void main()
{
	vec4 o = texture( fxTex, ( gl_FragCoord.xy - viewOrigin ) / viewSize );
	o.a = clamp( o.a, 0.0, 1.0 );
	fragColor = vec4( clamp( o.rgb, 0.0, o.a ), o.a );
}
