#version 410 core
// One frame of the echo history: the working input's visible picture,
// stretched over the whole history target.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture; // the working input's colour
uniform sampler2D inputAlpha;   // and its alpha (see fxWorkingPM)
uniform vec2 maxUV; // share of the input texture that holds the picture

void main()
{
	fragColor = fxWorkingPM( inputTexture, inputAlpha, uv * maxUV );
}
