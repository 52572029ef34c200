#version 410 core
// Which tiles of the output gas's resolved sides touch: a texel per tile,
// raised to 1 (the draw blends by the larger value, over the marks of the
// floor shadows) where the filter reads a texel of the side behind the
// subject (first output) or in front (second) with anything in it. A side
// is valid premultiplied colour, so a texel with no alpha is empty, and
// the filter of empty texels is exactly empty. The texels read for a tile
// are those between the ones its first and last pixels read, each with its
// neighbour above and to the right.
in vec2 uv;
layout( location = 0 ) out vec4 behindOut;
layout( location = 1 ) out vec4 frontOut;

uniform sampler2D behindTex;
uniform sampler2D frontTex;
uniform vec2 layerTexel; // an output pixel's step in the layers' texture coordinates
uniform int tilePixels;  // a tile's side in output pixels
uniform int spanX; // the most texels a tile's pixels read, across
uniform int spanY; // and up

void main()
{
	ivec2 size = textureSize( behindTex, 0 );
	vec2 first = vec2( ivec2( gl_FragCoord.xy ) * tilePixels );
	ivec2 low = clamp( ivec2( floor( ( first + 0.5 ) * layerTexel * vec2( size ) - 0.5 ) ), ivec2( 0 ), size - 1 );
	ivec2 high = clamp( ivec2( floor( ( first + float( tilePixels ) - 0.5 ) * layerTexel * vec2( size ) - 0.5 ) ) + 1,
	                    ivec2( 0 ), size - 1 );
	float behind = 0.0;
	float front = 0.0;
	for( int y = 0; y < spanY; ++y )
		for( int x = 0; x < spanX; ++x )
		{
			ivec2 t = min( low + ivec2( x, y ), high );
			behind = max( behind, texelFetch( behindTex, t, 0 ).a );
			front = max( front, texelFetch( frontTex, t, 0 ).a );
		}
	behindOut = vec4( behind > 0.0 ? 1.0 : 0.0 );
	frontOut = vec4( front > 0.0 ? 1.0 : 0.0 );
}
