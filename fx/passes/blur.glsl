#version 410 core
// One direction of the mask field's separable blur at two widths. The
// horizontal pass blurs the mask (red) into green and blue; the vertical pass
// blurs green and blue further along y. Red and alpha pass through.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;        // one field texel along the pass's direction, in uv
uniform float passIndex; // 0 horizontal, 1 vertical

void main()
{
	vec4 c = texture( src, uv );
	bool horizontal = passIndex < 0.5;

	// Soft blur: sigma 2 texels, nine neighbouring texels.
	float small = 0.0;
	float smallWeights = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		vec4 s = texture( src, uv + dir * float( i ) );
		small += w * ( horizontal ? s.r : s.g );
		smallWeights += w;
	}

	// Wide blur: sigma 4 taps at a stride of three texels, so it reaches
	// +-21 texels with 15 taps; clamp to edge keeps a subject that touches
	// the border from darkening there.
	float large = 0.0;
	float largeWeights = 0.0;
	for( int i = -7; i <= 7; ++i )
	{
		float w = exp( -float( i * i ) / 32.0 );
		vec4 s = texture( src, uv + dir * float( i * 3 ) );
		large += w * ( horizontal ? s.r : s.b );
		largeWeights += w;
	}

	fragColor = vec4( c.r, small / smallWeights, large / largeWeights, c.a );
}
