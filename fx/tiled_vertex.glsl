#version 410 core
// The vertex shader of the main programs. With fxTileGrid at 0 it draws the
// whole quad, as every effect's vertex shader does. Otherwise the quad is
// drawn once per tile of the target (one instance each) and the tiles whose
// liveness is not fxTileWanted collapse to a point, so the rasteriser skips
// them: the look then costs nothing where it is provably transparent.
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;
uniform vec2 maxUV;
uniform ivec2 fxTileGrid;     // tiles across and down; 0 draws the whole quad
uniform vec2 fxTileSize;      // one tile in uv of the target
uniform sampler2D fxTileLive; // red 1 where the look may draw in a tile
uniform int fxTileWanted;     // the liveness of the tiles drawn: 1 or 0
out vec2 i_uv;
void main()
{
	vec2 uv = vUV;
	gl_Position = vPosition;
	if( fxTileGrid.x > 0 )
	{
		ivec2 tile = ivec2( gl_InstanceID % fxTileGrid.x, gl_InstanceID / fxTileGrid.x );
		uv = min( ( vec2( tile ) + vUV ) * fxTileSize, vec2( 1.0 ) );
		bool live = texelFetch( fxTileLive, tile, 0 ).r > 0.5;
		gl_Position = live == ( fxTileWanted == 1 ) ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 ) : vec4( 0.0, 0.0, 0.0, 1.0 );
	}
	i_uv = uv * maxUV;
}
