// The vertex shader of the debris sprites: one instance per piece, drawn as
// a quad over what it can touch, so a piece costs only the pixels it can
// show on; what its pixels share is worked out here, once. With
// DEBRIS_SHADOW_QUADS 0 the quad covers the piece's extent (extentOf in
// debris_common.glsl, for the material's `shape`) or, where that is
// smaller, where its alpha can be seen (visibleExtent below); with 1 it
// covers its floor shadow in the shadow layer, which holds the rows below
// 0.08 of the picture: as far across, and a fifth of that up and down from
// 0.03, as the shadow is darker than kShadowFloor. A dead or hidden
// piece, or one too high for a shadow, collapses to a point outside. The
// same quads, widened, mark the tiles the compose pass must lay the layers
// on.
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;
flat out int piece;

uniform vec2 viewSize; // the target in pixels
uniform int shape;
uniform float marginPixels; // how far to widen the quad, in output pixels
uniform vec2 clipScale;     // picture uv to the target's: the target may cover less, or more
// Direct pieces (and gas's) are drawn those behind the subject and those
// in front in draws of their own (drawnLayer 1 and 2; 0 draws all); direct
// ones, drawn straight into the output, those behind from the last piece
// down (reversed 1), since each goes under the ones already there.
uniform int drawnLayer;
uniform int reversed;

#if DEBRIS_SHADOW_QUADS
flat out vec3 shadowData; // the piece's centre x, size and shadow strength

// Where a shadow is fainter than this it is left out: well below half a
// step of an 8-bit picture.
const float kShadowFloor = 1.0 / 2048.0;
#else
flat out vec4 pieceData[kPieceWords]; // what the piece's pixels share

// Below this share of alpha the render pass leaves a pixel alone (its
// `m <= 0.001`); bounds here aim at half of it, so a bound worked out in
// another order of float operations still holds.
const float kBoundAlpha = 0.00045;

// How far from where a piece is drawn from (its centre moved by its
// flutter, or its snapped centre) its alpha can reach the visible floor,
// in its own sizes, along its flight and across it: the shape's edge where
// it has one, the gas lobes' fall-off, and the melting blob's. These are
// the render pass's own cut-offs (addPiece in debris_render.glsl), each
// taken at its widest: the blob's alpha is at most 0.35 * 0.85 *
// exp(-1.6 r^2) of what the last part of the life leaves, and a turned or
// foreshortened shape is only ever narrower. Along the flight a shape that
// turns is squeezed by one frame of shutter, so it reaches that much
// farther; a drop is stretched by its speed. Zero when nothing of the
// piece can show; negative where the shape has no such bound (light's
// halo, sparks, whose extent already lies along their flight). It reads
// the `shape` uniform, not the compiled shape: the tile marks share one
// program among the shapes.
vec2 visibleRadii( Piece q )
{
	float dof = clamp( 0.35 * abs( q.z ), 0.0, 0.6 );
	float share = smoothstep( 0.0, 0.3, q.life ) / ( 1.0 + 0.3 * q.blurLen ) * ( 1.0 - 0.85 * q.endB ) *
	              ( 1.0 - 0.35 * dof );
	float blob = share * q.endB * 0.2975;
	float blobRadius = blob > kBoundAlpha ? sqrt( log( blob / kBoundAlpha ) / 1.6 ) : 0.0;
	float shutter = 1.0 + q.blurLen;
	vec2 edge = vec2( -1.0 );
	if( shape == 0 )
		edge = vec2( 0.94 ); // the flake's widest radius
	else if( shape == 1 )
		edge = vec2( 0.82 ); // the polygon's corners
	else if( shape == 2 )
		edge = vec2( 1.085 ); // the leaf's tip and half-width: length of ( 1, 0.42 )
	else if( shape == 3 ) // the drop, stretched along its flight, not squeezed
		edge = vec2( 1.0 + mStretch * q.p.speed * 8.0 + q.blurLen, 1.0 ), shutter = 1.0;
	else if( shape == 4 )
	{
		// Three lobes, none more than 0.45 off the centre, each falling at
		// least as fast as exp( -2.2 d^2 ) from there; their mass spreads as
		// the puff grows.
		float grown = 1.0 + mExpand * ( 1.0 - q.life );
		float lobes = share * 0.32 * 2.3 / ( grown * grown );
		edge = vec2( lobes > kBoundAlpha ? 0.45 + sqrt( log( lobes / kBoundAlpha ) / 2.2 ) : 0.0 );
		share = 1.0;
	}
	else if( shape == 7 )
		edge = vec2( 1.0 ); // the grain's rim
	else if( shape == 8 ) // the pixel, 0.7 each way: upright when snapped, else its corner
		edge = vec2( mQuant > 0.5 ? 0.7 : 0.99 );
	if( edge.x < 0.0 )
		return edge;
	if( mQuant > 0.5 )
		shutter = 1.0; // a snapping piece is drawn from its snapped centre, unsqueezed
	return max( share > kBoundAlpha ? edge : vec2( 0.0 ), vec2( blobRadius ) ) * vec2( shutter, 1.0 );
}

// The rectangle over where a piece can show, from its visible radii; a
// snapping piece's square sits upright on its snapped centre, which it
// does not leave. False when the shape has no such bound.
bool visibleExtent( Piece q, out Extent e, out vec2 origin )
{
	vec2 radii = visibleRadii( q ) * q.sz;
	e = Extent( vec2( 1.0, 0.0 ), radii.x, radii.x, radii.y );
	origin = q.p.centre + q.shift;
	if( radii.x < 0.0 )
		return false;
	if( mQuant > 0.5 )
	{
		float r = max( radii.x, radii.y );
		origin = q.snapped;
		e = Extent( vec2( 1.0, 0.0 ), r, r, r );
	}
	else if( q.p.speed > 1e-4 )
		e.axis = q.p.velocity / q.p.speed;
	return true;
}
#endif

void main()
{
	piece = reversed == 1 ? 95 - gl_InstanceID : gl_InstanceID;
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
	// The shadow falls off as exp( -d^2 / 2 size^2 ) across and five times
	// as fast up and down: it reaches the floor above at sqrt( 2 ln(
	// strength / floor ) ) sizes, never more than 5.3 (a millionth).
	float height = s0.y - 0.03;
	float strength = floorShadowStrength( height, life );
	shadowData = vec3( p.centre.x, p.size, strength );
	float spread = strength > kShadowFloor ? min( sqrt( 2.0 * log( strength / kShadowFloor ) ), 5.3 ) : 0.0;
	bool shows = spread > 0.0 && height < 0.2;
	vec2 P = vec2( p.centre.x, 0.03 ) + corner * ( vec2( spread, 0.2 * spread ) * p.size + margin );
	P.y = clamp( P.y, 0.0, 0.08 + margin );
#else
	Piece q = pieceOf( piece );
	packPiece( q, pieceData );
	bool inFront = q.z < -0.05; // as addPiece decides
	bool shows = q.shows && ( drawnLayer == 0 || inFront == ( drawnLayer == 2 ) );
	Extent e = extentOf( p, life, shape, lastDt, mStretch, mExpand, mFlutA, mFlutW, mQuant );
	vec2 origin = p.centre;
	// The smaller of the piece's reach and where its alpha can be seen: a
	// young gas puff or a fluttering leaf reaches far wider than it shows.
	Extent visible;
	vec2 visibleOrigin;
	if( visibleExtent( q, visible, visibleOrigin ) &&
	    ( visible.behind + visible.ahead ) * visible.across < ( e.behind + e.ahead ) * e.across )
	{
		e = visible;
		origin = visibleOrigin;
		shows = shows && visible.across > 0.0;
	}
	float along = corner.x < 0.0 ? -( e.behind + margin ) : e.ahead + margin;
	vec2 P = origin + e.axis * along + vec2( -e.axis.y, e.axis.x ) * corner.y * ( e.across + margin );
#endif
	vec2 at = vec2( P.x / aspect, P.y ) * clipScale;
	bool finite = !any( isnan( at ) ) && !any( isinf( at ) );
	gl_Position = shows && finite ? vec4( at * 2.0 - 1.0, 0.0, 1.0 ) : vec4( 2.0, 2.0, 2.0, 1.0 );
}
