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
