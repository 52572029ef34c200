#version 410 core
// Copies a reduced-size render into the host's framebuffer; linear
// filtering does the upscale.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
void main()
{
	fragColor = texture( src, uv );
}
