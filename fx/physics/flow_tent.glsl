// The mean of `src` over the 8 x 8 texels around `p` with tent weights
// 1 3 5 7 7 5 3 1 (over 32) along each axis, read as 16 pairs of texels:
// (1, 3) 2.75 texels from `p`, (5, 7) 11/12 of a texel from it. Band-
// limited, so what it makes of an edge neither aliases nor jitters as the
// edge crosses texels.
vec4 fxTentOfEight( sampler2D src, vec2 p )
{
	vec2 texel = 1.0 / vec2( textureSize( src, 0 ) );
	const float kAt[4] = float[4]( -2.75, -11.0 / 12.0, 11.0 / 12.0, 2.75 );
	const float kWeight[4] = float[4]( 0.125, 0.375, 0.375, 0.125 );
	vec4 sum = vec4( 0.0 );
	for( int j = 0; j < 4; ++j )
		for( int i = 0; i < 4; ++i )
			sum += kWeight[i] * kWeight[j] * texture( src, p + vec2( kAt[i], kAt[j] ) * texel );
	return sum;
}
