// The whole debris picture in one pass, every pixel visiting all 96
// pieces: the form that needs no layers, used when they cannot be made.
in vec2 uv;
out vec4 fragColor;

void main()
{
	Layers layers = Layers( vec4( 0.0 ), vec4( 0.0 ), vec3( 0.0 ), vec3( 0.0 ), 0.0 );
	// The pieces see the pixel's centre exactly as the sprites do.
	Pixel px = pixelAt( ( gl_FragCoord.xy - viewOrigin ) / viewSize );
	for( int i = 0; i < 96; ++i )
	{
		layers.floorShadow = max( layers.floorShadow, shadowOf( i, px.P ) );
		addPiece( pieceOf( i ), px, layers );
	}
	fragColor = compose( texture( fxTex, uv ), layers );
}
