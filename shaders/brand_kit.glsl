
// Brand kit: user-editable text lines and a logo that an effect can draw inside its own look or
// anchored to the screen over the finished effect. Only effects built with the brand option fill
// these uniforms; everywhere else they keep their zero defaults and every function draws nothing.
// Boxes are placed in aspect space P by their bottom-left corner org and their height h.

// Rendered text lines, one per row band, 8-bit coverage in r.
uniform sampler2D brandTex;
// Per line: x used u width, y v of the top, z v of the bottom, w width in line heights.
uniform vec4 brandRow[ 16 ];
uniform int brandLines;
// Logo, premultiplied, with mipmaps.
uniform sampler2D brandLogo;
// x: 1 when a logo is loaded; y: width / height; z: placement (1 with text, 2 top left, 3 top
// right, 4 bottom left, 5 bottom right, 6 and above centred); w: opacity.
uniform vec4 brandLogoInfo;
// x, y: offset in screen fractions; z: size; w: the logo's source height in pixels, from which
// brandLogoLod picks the mip level.
uniform vec4 brandLogoPos;

// Lines beyond the 16 rows that exist are out of range whatever brandLines says.
float brandW( int k )
{
    if ( k < 0 || k >= min( brandLines, 16 ) ) return 0.0;
    return brandRow[ k ].w;
}
// Coverage of line k at q, in line heights from its bottom-left corner.
float brandInk( int k, vec2 q )
{
    if ( k < 0 || k >= min( brandLines, 16 ) ) return 0.0;
    vec4 row = brandRow[ k ];
    // Tested as "inside" so that a NaN coordinate (a box of zero height) counts as outside.
    bool inside = q.x >= 0.0 && q.x <= row.w && q.y >= 0.0 && q.y <= 1.0;
    if ( !inside ) return 0.0;
    vec2 t = vec2( q.x / max( row.w, 1e-4 ) * row.x, mix( row.z, row.y, q.y ) );
    // Explicit level: this read sits in per-pixel branches, where derivatives are undefined.
    return textureLod( brandTex, t, 0.0 ).r;
}
float brandText( int k, vec2 P, vec2 org, float h ) { return brandInk( k, ( P - org ) / h ); }
float brandL( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org, h ); }
float brandR( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org - vec2( brandW( k ) * h, 0.0 ), h ); }
float brandC( int k, vec2 P, vec2 org, float h ) { return brandText( k, P, org - vec2( 0.5 * brandW( k ) * h, 0.0 ), h ); }
// Bold: the line and a copy shifted sideways, away from the side it is aligned to.
float brandLB( int k, vec2 P, vec2 org, float h, float b )
{
    float v = brandL( k, P, org, h );
    if ( b <= 0.0 ) return v;
    return max( v, brandL( k, P - vec2( b * 0.075 * h, 0.0 ), org, h ) );
}
float brandRB( int k, vec2 P, vec2 org, float h, float b )
{
    float v = brandR( k, P, org, h );
    if ( b <= 0.0 ) return v;
    return max( v, brandR( k, P + vec2( b * 0.075 * h, 0.0 ), org, h ) );
}

bool brandHasLogo() { return brandLogoInfo.x > 0.5; }
bool brandWithText() { return brandHasLogo() && int( brandLogoInfo.z + 0.5 ) == 1; }
float brandLogoAsp() { return max( brandLogoInfo.y, 0.05 ); }
// Logo at q (0..1 inside its box, y up). The level is explicit because the logo is drawn inside
// per-pixel branches, where automatic derivatives are undefined on some drivers.
vec4 brandLogoPML( vec2 q, float lod )
{
    if ( !brandHasLogo() ) return vec4( 0.0 );
    bool inside = q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0;
    if ( !inside ) return vec4( 0.0 );
    return textureLod( brandLogo, vec2( q.x, 1.0 - q.y ), lod ) * brandLogoInfo.w;
}
float brandLogoLod( float h )
{
    return max( 0.0, log2( max( brandLogoPos.w, 1.0 ) / max( h * resolution.y, 1.0 ) ) );
}
vec4 brandLogoPM( vec2 q ) { return brandLogoPML( q, 0.0 ); }
vec4 brandLogoAt( vec2 P, vec2 org, float h )
{
    return brandLogoPML( ( P - org ) / vec2( h * brandLogoAsp(), h ), brandLogoLod( h ) );
}
// Width that the logo and its gap take left of a text line (placement "with text" only).
float brandLogoGap( float h )
{
    if ( !brandWithText() ) return 0.0;
    return h * 1.25 * brandLogoPos.z * brandLogoAsp() + 0.35 * h;
}
vec4 brandLogoBeside( vec2 P, vec2 textOrg, float h )
{
    if ( !brandWithText() ) return vec4( 0.0 );
    float lh = 1.25 * h * brandLogoPos.z;
    vec2 org = vec2( textOrg.x - brandLogoGap( h ), textOrg.y + 0.5 * ( h - lh ) ) + brandLogoPos.xy * 3.0 * h;
    return brandLogoAt( P, org, lh );
}
vec4 brandLogoAfter( vec2 P, vec2 textOrg, float h, float textW )
{
    if ( !brandWithText() ) return vec4( 0.0 );
    float lh = 1.25 * h * brandLogoPos.z;
    vec2 org = vec2( textOrg.x + textW + 0.35 * h, textOrg.y + 0.5 * ( h - lh ) ) + brandLogoPos.xy * 3.0 * h;
    return brandLogoAt( P, org, lh );
}
// The screen-anchored logo over the premultiplied colour c.
vec4 brandScreen( vec4 c, vec2 uv )
{
    int pl = int( brandLogoInfo.z + 0.5 );
    if ( brandLogoInfo.x < 0.5 || pl < 2 ) return c;
    float A = ASPECT();
    float h = 0.16 * brandLogoPos.z;
    float w = h * brandLogoAsp();
    // Never wider than 92 % of the picture; the aspect is kept.
    if ( w > 0.92 * A )
    {
        h *= 0.92 * A / w;
        w = 0.92 * A;
    }
    float m = 0.045;
    vec2 org;
    if ( pl == 2 ) org = vec2( m, 1.0 - m - h );
    else if ( pl == 3 ) org = vec2( A - m - w, 1.0 - m - h );
    else if ( pl == 4 ) org = vec2( m, m );
    else if ( pl == 5 ) org = vec2( A - m - w, m );
    else org = vec2( ( A - w ) / 2.0, ( 1.0 - h ) / 2.0 );
    org += brandLogoPos.xy * vec2( A, 1.0 );
    vec4 l = brandLogoAt( toP( uv ), org, h );
    return l + c * ( 1.0 - l.a );
}
