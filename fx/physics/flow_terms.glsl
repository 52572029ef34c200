#version 410 core
// The optical flow's terms at every texel of one pyramid level: the
// signal's gradient per texel and how far it changed since the previous
// frame at the place the flow found so far (the coarser level's, read with
// linear filtering) says it came from. With that warp each level only
// measures what the coarser ones left over, so a move of many texels per
// frame is found at the level where it is one texel or less, and refined
// on the way down.
//
// The gradient is a central difference over two texels: the mean slope of
// the level, read as linear between texels, from one neighbour to the
// other. The change is averaged over the same two texels along each axis
// (1 2 1), so change over slope is the move itself however an edge curves
// within those texels; with the change at the texel alone the flow came
// out up to twice too fast on an edge's outer foot and too slow on its
// inner one. Out: (gradient x, gradient y, change along x, change along y).
in vec2 uv;
out vec4 termsOut;

uniform sampler2D signalTex;   // this frame's level (signal in red)
uniform sampler2D previousTex; // the previous frame's level
uniform sampler2D priorTex;    // the coarser level's flow, uv per second
uniform float hasPrior;        // 0 at the coarsest level, where the prior is not read
uniform float dt;              // the frame's time step, seconds

// The change at p, from the previous frame at the place the warp says.
float changeAt( vec2 p, vec2 moved )
{
	return texture( signalTex, p ).r - texture( previousTex, p - moved ).r;
}

void main()
{
	vec2 e = 1.0 / vec2( textureSize( signalTex, 0 ) );
	vec2 dx = vec2( e.x, 0.0 );
	vec2 dy = vec2( 0.0, e.y );
	vec2 g = 0.5 * vec2( texture( signalTex, uv + dx ).r - texture( signalTex, uv - dx ).r,
	                     texture( signalTex, uv + dy ).r - texture( signalTex, uv - dy ).r );
	vec2 moved = hasPrior > 0.5 ? texture( priorTex, uv ).xy * dt : vec2( 0.0 );
	float here = changeAt( uv, moved );
	float alongX = 0.25 * ( changeAt( uv - dx, moved ) + 2.0 * here + changeAt( uv + dx, moved ) );
	float alongY = 0.25 * ( changeAt( uv - dy, moved ) + 2.0 * here + changeAt( uv + dy, moved ) );
	termsOut = vec4( g, alongX, alongY );
}
