// A piece's floor shadow into the shadow layer (blended by "max"), which
// holds only the rows below 0.08 of the picture's height.
flat in vec3 shadowData; // the piece's centre x, size and shadow strength, from debris_sprite.glsl
out vec4 shadowOut;

void main()
{
	vec2 P = vec2( gl_FragCoord.x / viewSize.x * aspect, gl_FragCoord.y / viewSize.y );
	shadowOut = vec4( P.y < 0.08 ? floorShadowOf( P, shadowData.x, shadowData.y, shadowData.z ) : 0.0 );
}
