// A piece's sprite (debris_sprite.glsl places it): its colour behind or in
// front of the subject and its glow, into the layers that blending
// composes in the pieces' order (premultiplied "over" for the colours, the
// glows added, their alpha kept at 0); or, for a direct piece, its colour
// alone, which blending lays straight under or over the output.
flat in int piece;
flat in vec4 pieceData[kPieceWords]; // pieceOf( piece ), worked out once by the vertex shader
#if DEBRIS_DIRECT
layout( location = 0 ) out vec4 pieceOut;
#elif DEBRIS_GLOW && DEBRIS_SOLID
// Drawn one side of the subject at a time (drawnLayer): its colour and glow.
layout( location = 0 ) out vec4 colourOut;
layout( location = 1 ) out vec4 glowOut;
#elif DEBRIS_SOLID
layout( location = 0 ) out vec4 backOut;
layout( location = 1 ) out vec4 frontOut;
#else
layout( location = 0 ) out vec4 glowBackOut;
layout( location = 1 ) out vec4 glowFrontOut;
#endif

void main()
{
	Layers layers = Layers( vec4( 0.0 ), vec4( 0.0 ), vec3( 0.0 ), vec3( 0.0 ), 0.0 );
	addPiece( unpackPiece( pieceData ), pixelAt( ( gl_FragCoord.xy - viewOrigin ) / viewSize ), layers );
	// One piece lies in one of the two sides.
#if DEBRIS_DIRECT
	pieceOut = layers.back + layers.front;
#elif DEBRIS_GLOW && DEBRIS_SOLID
	colourOut = layers.back + layers.front;
	glowOut = vec4( layers.glowB + layers.glowF, 0.0 );
#elif DEBRIS_SOLID
	backOut = layers.back;
	frontOut = layers.front;
#else
	glowBackOut = vec4( layers.glowB, 0.0 );
	glowFrontOut = vec4( layers.glowF, 0.0 );
#endif
}
