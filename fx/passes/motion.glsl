#version 410 core
// Motion history at field resolution: how much the luma under each field
// texel changed since the previous frame (raw), and a trail of that motion
// that fades and spreads a little to its neighbours, so moving limbs read as
// solid regions and trails never stick. Out: (history, raw, luma, 1).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture; // the working input, premultiplied
uniform sampler2D prevTex;      // the motion field of the previous frame
uniform vec2 maxUV;             // share of the input texture that holds the picture
uniform vec2 fieldTexel;        // one field texel in uv
uniform float sens;             // 0..1, higher counts smaller changes
uniform float decay;            // part of the trail kept this frame
uniform float warm;             // 0 while the freshly cleared history fills

// Luma of the premultiplied colour as stored, so a change of transparency
// counts as motion too.
const vec3 kLumaWeights = vec3( 0.299, 0.587, 0.114 );

float lumaAt( vec2 p )
{
	// Half a texel inside the visible picture, so padding beyond maxUV never
	// blends in at the picture's edge.
	vec2 h = 0.5 / vec2( max( textureSize( inputTexture, 0 ), ivec2( 1 ) ) );
	vec4 c = fxCleanPM( texture( inputTexture, clamp( clamp( p, 0.0, 1.0 ) * maxUV, h, max( maxUV - h, h ) ) ) );
	return dot( c.rgb, kLumaWeights );
}

void main()
{
	vec2 o = fieldTexel * 0.25;
	float lc = 0.25 * ( lumaAt( uv + vec2( -o.x, -o.y ) ) + lumaAt( uv + vec2( o.x, -o.y ) ) +
	                    lumaAt( uv + vec2( -o.x, o.y ) ) + lumaAt( uv + vec2( o.x, o.y ) ) );
	vec4 p = texture( prevTex, uv );

	float thr = mix( 0.14, 0.012, sens );
	float raw = smoothstep( thr, thr * 2.5 + 0.02, abs( lc - p.b ) ) * warm;

	float nb = 0.25 * ( texture( prevTex, uv + vec2( fieldTexel.x, 0.0 ) ).r +
	                    texture( prevTex, uv - vec2( fieldTexel.x, 0.0 ) ).r +
	                    texture( prevTex, uv + vec2( 0.0, fieldTexel.y ) ).r +
	                    texture( prevTex, uv - vec2( 0.0, fieldTexel.y ) ).r );
	float hist = max( raw, mix( p.r, nb, 0.5 ) * decay );
	fragColor = vec4( hist, raw, lc, 1.0 );
}
