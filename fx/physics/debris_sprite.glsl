// The vertex shader of the debris sprites: one instance per piece, drawn as
// a quad over what it can touch, so a piece costs only the pixels it can
// show on; what its pixels share is worked out here, once. With DEBRIS_SHADOW_QUADS 0 the quad covers the piece's extent
// (extentOf in debris_common.glsl, for the material's `shape`);
// with 1 it covers its floor shadow in the shadow layer, which holds the
// rows below 0.08 of the picture: within 5.3 of its sizes across and 1.06 up and down
// from 0.03, past which the shadow is below a millionth. A dead piece, or
// one too high for a shadow, collapses to a point outside. The same quads,
// widened, mark the tiles the compose pass must lay the layers on.
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;
flat out int piece;

#if !DEBRIS_SHADOW_QUADS
flat out vec4 pieceData[kPieceWords]; // what the piece's pixels share
#endif

uniform vec2 viewSize; // the target in pixels
uniform int shape;
uniform float marginPixels; // how far to widen the quad, in output pixels
uniform vec2 clipScale;     // picture uv to the target's: the target may cover less, or more

void main()
{
	piece = gl_InstanceID;
	vec4 s0 = texelFetch( s0Tex, ivec2( piece, 0 ), 0 );
	float life = texelFetch( s1Tex, ivec2( piece, 0 ), 0 ).x;
	Placement p = placePiece( s0, texelFetch( s2Tex, ivec2( piece, 0 ), 0 ), texelFetch( s3Tex, ivec2( piece, 0 ), 0 ),
	                          aspect, lastDt, mStretch, mExpand, mFlutA, mFlutW );
	// Drawn, a pixel more each way, so no pixel whose centre lies on the
	// edge is left out by the rasteriser's rule for edges; the fragment
	// shader tests the exact reach.
	float margin = marginPixels / viewSize.y; // in picture heights
	vec2 corner = vUV * 2.0 - 1.0;
#if DEBRIS_SHADOW_QUADS
	bool shows = life >= 0.001 && s0.y - 0.03 < 0.2;
	vec2 P = vec2( p.centre.x, 0.03 ) + corner * ( vec2( 5.3, 1.06 ) * p.size + margin );
	P.y = clamp( P.y, 0.0, 0.08 + margin );
#else
	bool shows = life > 0.0;
	packPiece( pieceOf( piece ), pieceData );
	Extent e = extentOf( p, life, shape, lastDt, mStretch, mExpand, mFlutA, mFlutW, mQuant );
	float along = corner.x < 0.0 ? -( e.behind + margin ) : e.ahead + margin;
	vec2 P = p.centre + e.axis * along + vec2( -e.axis.y, e.axis.x ) * corner.y * ( e.across + margin );
#endif
	vec2 at = vec2( P.x / aspect, P.y ) * clipScale;
	bool finite = !any( isnan( at ) ) && !any( isinf( at ) );
	gl_Position = shows && finite ? vec4( at * 2.0 - 1.0, 0.0, 1.0 ) : vec4( 2.0, 2.0, 2.0, 1.0 );
}
