#version 410 core
// One level up the flow's pyramid: half the size each way, each texel the
// tent over the 8 x 8 texels of the level below around its centre
// (fxTentOfEight). That is the 1 3 3 1 tent of a plain halving followed by
// the 1 2 1 smoothing each level gets, so every level's edges are a few of
// its own texels wide, the smooth ramp the flow's first-order model needs.
in vec2 uv;
out vec4 result;

uniform sampler2D src; // the level below

void main()
{
	result = fxTentOfEight( src, uv );
}
