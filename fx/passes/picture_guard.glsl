// The host's picture is taken as it comes, but nothing invalid goes further:
// a texel with a channel that is no number or infinite counts as
// transparent black, and colour above alpha is cut to alpha, so one hostile
// frame can neither poison the pipeline's memory nor reach the output.
vec4 fxCleanPM( vec4 c )
{
	uvec4 expBits = floatBitsToUint( c ) & uvec4( 0x7f800000u );
	if( any( equal( expBits, uvec4( 0x7f800000u ) ) ) )
		return vec4( 0.0 );
	c = clamp( c, 0.0, 1.0 );
	return vec4( min( c.rgb, vec3( c.a ) ), c.a );
}

// The stabilised input's texel `at`, premultiplied. Its colour and its
// alpha are two textures: the colour texel the stabiliser kept (the host's
// own, eight bits, its alpha with it) and the alpha it settled. The colour
// is the texel's straight colour over the settled alpha. Both are valid as
// the stabiliser drew them, so nothing is guarded here.
vec4 fxStableTexelPM( sampler2D colour, sampler2D alpha, ivec2 at )
{
	vec4 t = texelFetch( colour, at, 0 );
	vec3 straight = t.a > 0.0 ? t.rgb / t.a : vec3( 0.0 );
	return vec4( straight, 1.0 ) * texelFetch( alpha, at, 0 ).a;
}

// The working input at texture coordinate q, premultiplied. Its colour and
// alpha are two textures: with the stabiliser, as fxStableTexelPM reads
// them; without, the host's texture both times. Its four texels around q
// are blended as linear filtering (clamped to the edge) blends them.
// Filtering the two textures apart would weigh each texel's colour by the
// host's alpha instead of the settled one, and an eight-bit texture may be
// filtered in eight bits. Gathers at the corner the four texels share read
// them, where no rounding can pick other texels, and cost a software
// rasteriser far less than a fetch per texel. The blend's weights are kept
// in steps of 1/65536 of a texel, so a read at a texel's centre gives that
// texel whatever rounding its coordinate had, and a blend of equal texels
// gives their value.
vec4 fxWorkingPM( sampler2D colour, sampler2D alpha, vec2 q )
{
	vec2 size = vec2( textureSize( alpha, 0 ) );
	vec2 f = q * size - 0.5;
	vec2 base = floor( f );
	vec2 w = floor( ( f - base ) * 65536.0 + 0.5 ) / 65536.0;
	vec2 corner = ( base + 1.0 ) / size;
	// Each gather holds texels (0, 1), (1, 1), (1, 0) and (0, 0) from the
	// first, in that order. A texel's colour over its own alpha is its
	// straight colour.
	vec4 a = textureGather( alpha, corner, 3 );
	vec4 own = textureGather( colour, corner, 3 );
	vec4 scale = mix( vec4( 0.0 ), a / own, greaterThan( own, vec4( 0.0 ) ) );
	vec4 r = textureGather( colour, corner, 0 ) * scale;
	vec4 g = textureGather( colour, corner, 1 ) * scale;
	vec4 b = textureGather( colour, corner, 2 ) * scale;
	vec4 t00 = vec4( r.w, g.w, b.w, a.w );
	vec4 t10 = vec4( r.z, g.z, b.z, a.z );
	vec4 t01 = vec4( r.x, g.x, b.x, a.x );
	vec4 t11 = vec4( r.y, g.y, b.y, a.y );
	vec4 low = t00 + w.x * ( t10 - t00 );
	vec4 high = t01 + w.x * ( t11 - t01 );
	return fxCleanPM( low + w.y * ( high - low ) );
}
