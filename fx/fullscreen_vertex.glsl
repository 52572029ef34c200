#version 410 core
// The vertex shader of every fixed pass: the quad's position as it is, and
// its texture coordinate handed on as uv (0..1 over the target).
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;
out vec2 uv;
void main()
{
	gl_Position = vPosition;
	uv = vUV;
}
