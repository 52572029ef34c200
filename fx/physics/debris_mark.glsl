#version 410 core
// Marks a tile of the output that a piece's sprite or its floor shadow can
// touch: drawn with the sprites' own vertex shader over the tile grid, each
// quad widened by most of a tile, so every tile the quad meets has its
// centre inside the widened quad.
flat in int piece;
out vec4 fragColor;
void main()
{
	fragColor = vec4( 1.0 );
}
