#version 410 core
// The effect alone, on the tiles no piece or shadow touches: what the
// compose pass gives there. Drawn with the main programs' tiled vertex
// shader; linear filtering does the upscale of a reduced render scale.
in vec2 i_uv;
out vec4 fragColor;
uniform sampler2D fxTex;
void main()
{
	fragColor = texture( fxTex, i_uv );
}
