#version 410 core
// The flow's signal on the physics grid, a quarter of the field's size each
// way: per grid texel the tent over the 8 x 8 field texels around its
// centre (fxTentOfEight). Out: (signal, soft mask). The signal the flow
// tracks is the soft mask plus a quarter of the luma; the soft mask weighs
// the body's velocity and displacement.
in vec2 uv;
out vec4 result;

uniform sampler2D fieldTex; // the stabilised mask field

void main()
{
	vec4 f = fxTentOfEight( fieldTex, uv );
	result = vec4( 0.75 * f.g + 0.25 * f.a, f.g, 0.0, 0.0 );
}
