#version 410 core
// What the look draws on a tile where it is provably transparent.
in vec2 i_uv;
out vec4 fragColor;
void main()
{
	fragColor = vec4( 0.0 );
}
