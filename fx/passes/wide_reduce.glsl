#version 410 core
// The mask (red) of the field on a grid a quarter of its size each way, with
// `pad` grid texels of margin beyond the field on every side. Each grid
// texel is a tent-weighted mean over the 8 x 8 field texels around its
// centre, so the grid holds the mask band-limited (no lattice from a speck
// smaller than a grid texel) and a subject's centre of mass is kept to a
// fraction of a field texel. Reads past the field repeat its edge, and the
// margin is wide enough that the grid's own clamp to edge repeats it too.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;     // the field, mask in red
uniform vec2 fieldSize;    // in texels
uniform float pad;         // the grid's margin, in grid texels

// Along one axis the tent's eight weights 1/8, 3/8, 5/8, 7/8, 7/8, 5/8, 3/8,
// 1/8 go in pairs into four linear taps: 1/2 at 2.75 texels from the centre
// and 3/2 at 0.9167 (= 0.5 + 5/12) texels, on both sides.
const vec4 kOffsets = vec4( -2.75, -0.5 - 5.0 / 12.0, 0.5 + 5.0 / 12.0, 2.75 );
const vec4 kWeights = vec4( 0.5, 1.5, 1.5, 0.5 );

void main()
{
	// Grid texel j is centred on field texel boundary 4 (j - pad) + 2.
	vec2 centre = 4.0 * ( gl_FragCoord.xy - pad );
	float sum = 0.0;
	for( int y = 0; y < 4; ++y )
	{
		float row = 0.0;
		for( int x = 0; x < 4; ++x )
		{
			vec2 p = centre + vec2( kOffsets[x], kOffsets[y] );
			row += kWeights[x] * texture( src, p / fieldSize ).r;
		}
		sum += kWeights[y] * row;
	}
	fragColor = vec4( sum / 16.0 );
}
