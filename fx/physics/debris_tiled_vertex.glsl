#version 410 core
// The vertex shader of the debris render pass and its composite. With
// debrisTileGrid at 0 it draws the whole quad. Otherwise the quad is drawn
// once per 16 x 16 pixel tile of the tile list (one instance each) and the
// tiles whose list is not empty == debrisTileWanted collapse to a point:
// tiles without pieces get the plain composite instead of the piece loop.
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;
uniform ivec2 debrisTileGrid; // tiles across and down; 0 draws the whole quad
uniform int debrisTileWanted; // 1 the tiles with pieces, 0 the others
uniform sampler2D tileTex;    // the pieces per tile, as in the render pass
uniform vec2 viewSize;        // output size in pixels
out vec2 uv;
void main()
{
	uv = vUV;
	gl_Position = vPosition;
	if( debrisTileGrid.x > 0 )
	{
		ivec2 tile = ivec2( gl_InstanceID % debrisTileGrid.x, gl_InstanceID / debrisTileGrid.x );
		uv = min( ( vec2( tile ) + vUV ) * 16.0 / viewSize, vec2( 1.0 ) );
		bool listed = any( notEqual( texelFetch( tileTex, tile, 0 ), vec4( 0.0 ) ) );
		gl_Position = listed == ( debrisTileWanted == 1 ) ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 ) : vec4( 0.0, 0.0, 0.0, 1.0 );
	}
}
