#version 410 core
// Downsamples the working input into the mask field: red the share of the
// field texel that is subject, alpha the mean premultiplied luma. Four taps a
// quarter field texel off the centre, so with linear filtering they together
// cover the input area under the field texel.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture; // the working input's colour
uniform sampler2D inputAlpha;   // and its alpha (see fxWorkingPM)
uniform vec2 maxUV;      // share of the input texture that holds the picture
uniform vec2 fieldTexel; // one field texel in uv
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame; other values act as 0
uniform float lumaKey;

const vec3 kLumaWeights = vec3( 0.299, 0.587, 0.114 );

// Adds one tap's mask and premultiplied luma to the sums.
void addTap( vec2 p, int mode, inout float maskSum, inout float lumaSum )
{
	// Kept half a texel inside the visible picture: the texture may hold
	// padding beyond maxUV that must never count as subject, and a tap right
	// at the picture's edge would blend half of it in.
	vec2 h = 0.5 / vec2( max( textureSize( inputTexture, 0 ), ivec2( 1 ) ) );
	vec4 c = fxWorkingPM( inputTexture, inputAlpha, clamp( clamp( p, 0.0, 1.0 ) * maxUV, h, max( maxUV - h, h ) ) );
	vec3 straight = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
	float y = dot( straight, kLumaWeights );

	float mask = c.a;
	if( mode == 1 )
	{
		// A soft key over +-0.04 around the threshold; a transparent pixel
		// never counts, whatever colour it carries.
		mask = smoothstep( lumaKey - 0.04, lumaKey + 0.04, y ) * step( 1e-4, c.a );
	}
	else if( mode == 2 )
	{
		mask = 1.0;
	}
	maskSum += mask;
	lumaSum += y * c.a;
}

void main()
{
	int mode = int( maskMode + 0.5 );
	vec2 o = fieldTexel * 0.25;
	float maskSum = 0.0;
	float lumaSum = 0.0;
	addTap( uv + vec2( -o.x, -o.y ), mode, maskSum, lumaSum );
	addTap( uv + vec2( o.x, -o.y ), mode, maskSum, lumaSum );
	addTap( uv + vec2( -o.x, o.y ), mode, maskSum, lumaSum );
	addTap( uv + vec2( o.x, o.y ), mode, maskSum, lumaSum );
	fragColor = vec4( maskSum * 0.25, 0.0, 0.0, lumaSum * 0.25 );
}
