#version 410 core
// One texel per tile of the main pass's target: 1 when anything the look
// reads to draw something lies under the tile, that is any input texel
// whose alpha is not exactly 0 or any mask field texel whose wide blur is
// at least `faintBlur`, counting the texels that linear filtering reaches
// from the tile's pixels. Gathers read four texels each without filtering, so a lone
// texel counts, and a texel that is no number counts as occupied.
in vec2 uv;
out vec4 occupied;

uniform sampler2D inputAlpha;   // the working input's alpha, read as alpha
uniform sampler2D maskField;    // the stabilised mask field
uniform vec2 maxUV;             // share of the input texture that holds the picture
uniform vec2 tileSize;          // one tile in picture uv
uniform float faintBlur;        // the wide blur below which the look draws nothing
#ifdef FX_INPUT_TILES
uniform sampler2D inputTiles;   // one texel per 32 of the working input: 1 where it may hold anything
#endif

// Whether any working input texel in the rectangle has an alpha that is not
// exactly 0. Where the stabiliser marked the tiles it drew, the input is
// transparent black on all others, so the marks answer without a search.
bool inputHolds( ivec2 xs, ivec2 ys )
{
#ifdef FX_INPUT_TILES
	return anyTileMarked( inputTiles, xs, ys );
#else
	return anyHolding( inputAlpha, xs, ys, 3, 0.0 );
#endif
}

void main()
{
	ivec2 tile = ivec2( gl_FragCoord.xy );
	vec2 lo = vec2( tile ) * tileSize;
	vec2 hi = min( lo + tileSize, vec2( 1.0 ) );
	ivec2 inputSize = textureSize( inputAlpha, 0 );
	vec2 inputScale = vec2( inputSize ) * maxUV;
	ivec2 fieldSize = textureSize( maskField, 0 );
	bool fromInput = inputHolds( reach( lo.x, hi.x, inputScale.x, inputSize.x ),
	                             reach( lo.y, hi.y, inputScale.y, inputSize.y ) );
	bool fromField = anyHolding( maskField, reach( lo.x, hi.x, float( fieldSize.x ), fieldSize.x ),
	                         reach( lo.y, hi.y, float( fieldSize.y ), fieldSize.y ), 2, faintBlur );
	occupied = vec4( fromInput || fromField ? 1.0 : 0.0 );
}
