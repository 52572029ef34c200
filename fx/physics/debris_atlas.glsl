#version 410 core
// The debris atlas: 12 x 8 tiles of 32 x 32, one per piece, rows from the
// bottom. A piece born this frame gets the patch of this frame's effect
// around its birth point, so it carries its own picture while it flies;
// every other tile keeps what it holds.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;     // this frame's effect, premultiplied
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;     // the new state: birth point
uniform sampler2D s2Tex;     // the new state: size and spawned flag
uniform float aspect;

void main()
{
	ivec2 tile = ivec2( floor( uv * vec2( 12.0, 8.0 ) ) );
	int i = 12 * tile.y + tile.x;
	vec4 s2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
	if( s2.b < 0.5 )
	{
		fragColor = texture( prevAtlas, uv );
		return;
	}
	// A square of side 2 x size (in picture heights) around the birth point.
	vec2 loc = fract( uv * vec2( 12.0, 8.0 ) ) * 2.0 - 1.0;
	vec2 c = texelFetch( s0Tex, ivec2( i, 0 ), 0 ).xy;
	fragColor = texture( fxTex, c + loc * s2.r * vec2( 1.0 / aspect, 1.0 ) );
}
