#version 410 core
// The light a lit piece picks up from the effect around it, worked out once
// a frame on a map a quarter of the effect's size each way, rather than from
// four reads of the effect at every pixel of every piece: the effect a
// twentieth of the picture's height to either side and above and below,
// un-premultiplied and weighted by how much of it there is. The pieces read
// the map filtered, which holds the light between the map's texels as
// closely as the eye can tell.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex; // the effect, premultiplied
uniform float aspect;

void main()
{
	vec4 envS = texture( fxTex, uv + vec2( 0.05 / aspect, 0.0 ) ) + texture( fxTex, uv - vec2( 0.05 / aspect, 0.0 ) ) +
	            texture( fxTex, uv + vec2( 0.0, 0.05 ) ) + texture( fxTex, uv - vec2( 0.0, 0.05 ) );
	vec4 around = envS * 0.25;
	vec3 env = around.a > 1e-3 ? around.rgb / around.a : vec3( 0.0 );
	fragColor = vec4( env * min( around.a + 0.15, 1.0 ), 1.0 );
}
