
// ---------------------------------------------------------------- VyxFX common
// Framework inputs and helpers shared by every effect. Everything here reads uv points (0..1 over
// the visible picture, y up) and clamps them, so a read outside the picture repeats the edge.

// Where the input is transparent, a look that culls tiles draws nothing where the wide blur is
// below this (1/128): the tile culling skips every tile under it, so the look must end there too.
// The frame's C++ holds the same value as vyx::kFaintWideBlur; a test compares the two.
const float kFaintWideBlur = 0.0078125;
// Share of the input texture that holds the picture: texture coordinate = uv * maxUV.
uniform vec2 maxUV;
// Mask field: r mask, g soft blur, b wide blur, a luma. It is small (480 texels wide), so effects
// can afford several reads of it per pixel.
uniform sampler2D maskField;
uniform vec2 fieldTexel;
// Host bars elapsed, fractional.
uniform float beatClock;
// Motion analysis: r history, g raw motion, b luma. Holds the working input when motion is off.
uniform sampler2D motionField;
vec4 motionAt( vec2 p ) { return texture( motionField, clamp( p, 0.0, 1.0 ) ); }
// Physics: rg body velocity (uv per second), ba spring displacement (uv).
uniform sampler2D physField;
vec2 bodyVel( vec2 p ) { return texture( physField, clamp( p, 0.0, 1.0 ) ).rg; }
// The body's displacement (uv): the springs' mask-weighted mean, low-passed so the body rides as
// one piece.
uniform sampler2D inertiaField;
vec2 inertiaD( vec2 p ) { return texture( inertiaField, clamp( p, 0.0, 1.0 ) ).rg; }
// Effect memory; bound only for effects that switch it on.
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
// Past frames, newest first; bound only for effects that keep a history.
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
vec4 echoAt( int i, vec2 p )
{
    vec2 q = clamp( p, 0.0, 1.0 );
    if ( i == 0 ) return texture( echoTex0, q );
    if ( i == 1 ) return texture( echoTex1, q );
    if ( i == 2 ) return texture( echoTex2, q );
    return texture( echoTex3, q );
}
vec4 stateAt( vec2 p ) { return texture( stateTex, clamp( p, 0.0, 1.0 ) ); }
// The texel under p, unfiltered; p = 1 reads the last texel, not one past it.
vec4 stateCell( vec2 p )
{
    ivec2 size = textureSize( stateTex, 0 );
    ivec2 t = clamp( ivec2( clamp( p, 0.0, 1.0 ) * vec2( size ) ), ivec2( 0 ), size - 1 );
    return texelFetch( stateTex, t, 0 );
}
// Pre-pass result; bound only for effects that switch the pre-pass on.
uniform sampler2D preTex;
uniform vec2 preTexel;
vec4 preAt( vec2 p ) { return texture( preTex, clamp( p, 0.0, 1.0 ) ); }
// Per-cell data: every texel of a cell holds the same values, so no filtering is wanted.
vec4 preCell( vec2 p )
{
    ivec2 size = textureSize( preTex, 0 );
    ivec2 t = clamp( ivec2( clamp( p, 0.0, 1.0 ) * vec2( size ) ), ivec2( 0 ), size - 1 );
    return texelFetch( preTex, t, 0 );
}

#define PI 3.14159265359
#define TAU 6.28318530718
// Aspect space P: the picture is ASPECT() wide and 1 high. The height is taken as at least 1 so a
// zero-sized target gives finite values.
float ASPECT() { return resolution.x / max( resolution.y, 1.0 ); }
float PX() { return 1.0 / max( resolution.y, 1.0 ); }
vec2 toP( vec2 uv ) { return vec2( uv.x * ASPECT(), uv.y ); }
vec2 toUV( vec2 P ) { return vec2( P.x / ASPECT(), P.y ); }
// Multiplying a vector by rot2( a ) turns it counter-clockwise by a.
mat2 rot2( float a ) { float c = cos( a ); float s = sin( a ); return mat2( c, s, -s, c ); }

// Sine-free fract hashes: the same pattern on every driver, which sin-based hashes do not give.
float hash11( float p )
{
    p = fract( p * 0.1031 );
    p *= p + 33.33;
    p *= p + p;
    return fract( p );
}
float hash21( vec2 p )
{
    vec3 q = fract( vec3( p.x, p.y, p.x ) * 0.1031 );
    q += dot( q, q.yzx + 33.33 );
    return fract( ( q.x + q.y ) * q.z );
}
vec2 hash22( vec2 p )
{
    vec3 q = fract( vec3( p.x, p.y, p.x ) * vec3( 0.1031, 0.1030, 0.0973 ) );
    q += dot( q, q.yzx + 33.33 );
    return fract( ( q.xx + q.yz ) * q.zy );
}
vec3 hash32( vec2 p )
{
    vec3 q = fract( vec3( p.x, p.y, p.x ) * vec3( 0.1031, 0.1030, 0.0973 ) );
    q += dot( q, q.yxz + 33.33 );
    return fract( ( q.xxy + q.yzz ) * q.zyx );
}
// 2D value noise in 0..1.
float vnoise( vec2 p )
{
    vec2 i = floor( p );
    vec2 f = fract( p );
    vec2 u = f * f * ( 3.0 - 2.0 * f );
    float a = hash21( i );
    float b = hash21( i + vec2( 1.0, 0.0 ) );
    float c = hash21( i + vec2( 0.0, 1.0 ) );
    float d = hash21( i + vec2( 1.0, 1.0 ) );
    return mix( mix( a, b, u.x ), mix( c, d, u.x ), u.y );
}
// Helpers of snoise: mod 289 keeps the permutation polynomial exact in float.
vec3 _m289( vec3 x ) { return x - floor( x / 289.0 ) * 289.0; }
vec4 _m289( vec4 x ) { return x - floor( x / 289.0 ) * 289.0; }
vec4 _perm( vec4 x ) { return _m289( ( 34.0 * x + 1.0 ) * x ); }
vec4 _tis( vec4 r ) { return 1.79284291400159 - 0.85373472095314 * r; }
// 3D simplex noise, about -1..1, without lookup tables.
float snoise( vec3 v )
{
    const vec2 C = vec2( 1.0 / 6.0, 1.0 / 3.0 );
    const vec4 D = vec4( 0.0, 0.5, 1.0, 2.0 );
    // Skewed cell and the first corner.
    vec3 i = floor( v + dot( v, C.yyy ) );
    vec3 x0 = v - i + dot( i, C.xxx );
    // Order of the other corners.
    vec3 g = step( x0.yzx, x0 );
    vec3 l = 1.0 - g;
    vec3 i1 = min( g, l.zxy );
    vec3 i2 = max( g, l.zxy );
    vec3 x1 = x0 - i1 + C.xxx;
    vec3 x2 = x0 - i2 + C.yyy;
    vec3 x3 = x0 - D.yyy;
    i = _m289( i );
    vec4 p = _perm( _perm( _perm( i.z + vec4( 0.0, i1.z, i2.z, 1.0 ) )
                           + i.y + vec4( 0.0, i1.y, i2.y, 1.0 ) )
                    + i.x + vec4( 0.0, i1.x, i2.x, 1.0 ) );
    // Gradients on a 7x7 grid folded onto an octahedron.
    float n_ = 0.142857142857;
    vec3 ns = n_ * D.wyz - D.xzx;
    vec4 j = p - 49.0 * floor( p * ( ns.z * ns.z ) );
    vec4 x_ = floor( j * ns.z );
    vec4 y_ = floor( j - 7.0 * x_ );
    vec4 x = x_ * ns.x + ns.yyyy;
    vec4 y = y_ * ns.x + ns.yyyy;
    vec4 h = 1.0 - abs( x ) - abs( y );
    vec4 b0 = vec4( x.xy, y.xy );
    vec4 b1 = vec4( x.zw, y.zw );
    vec4 s0 = floor( b0 ) * 2.0 + 1.0;
    vec4 s1 = floor( b1 ) * 2.0 + 1.0;
    vec4 sh = -step( h, vec4( 0.0 ) );
    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
    vec3 p0 = vec3( a0.xy, h.x );
    vec3 p1 = vec3( a0.zw, h.y );
    vec3 p2 = vec3( a1.xy, h.z );
    vec3 p3 = vec3( a1.zw, h.w );
    vec4 norm = _tis( vec4( dot( p0, p0 ), dot( p1, p1 ), dot( p2, p2 ), dot( p3, p3 ) ) );
    p0 *= norm.x;
    p1 *= norm.y;
    p2 *= norm.z;
    p3 *= norm.w;
    // Each corner weighs ( 0.6 - r^2 )^4.
    vec4 m = max( 0.6 - vec4( dot( x0, x0 ), dot( x1, x1 ), dot( x2, x2 ), dot( x3, x3 ) ), 0.0 );
    m = m * m;
    return 42.0 * dot( m * m, vec4( dot( p0, x0 ), dot( p1, x1 ), dot( p2, x2 ), dot( p3, x3 ) ) );
}
// Five octaves of value noise; the rotation between octaves hides the grid.
float fbm2( vec2 p )
{
    float s = 0.0;
    float a = 0.5;
    for ( int o = 0; o < 5; ++o )
    {
        s += a * vnoise( p );
        p = ( rot2( 0.5 ) * p ) * 2.03 + 11.7;
        a *= 0.5;
    }
    // 0.96875 is the sum of the five amplitudes, so the result spans 0..1.
    return s / 0.96875;
}
// Four octaves of simplex noise mapped to about 0..1.
float fbm3( vec3 p )
{
    float s = 0.0;
    float a = 0.5;
    for ( int o = 0; o < 4; ++o )
    {
        s += a * snoise( p );
        p = p * 2.02 + vec3( 5.1, 1.7, 9.3 );
        a *= 0.5;
    }
    return 0.5 + 0.5 * s / 0.9375;
}

float luma( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }
// The input, premultiplied.
// The texture coordinate of uv point p, kept half a texel inside the visible picture: the host's
// texture may be larger than the picture, and linear filtering right at the picture's edge would
// blend in whatever lies beyond it.
vec2 fxInputCoord( vec2 p )
{
    vec2 h = 0.5 / vec2( max( textureSize( inputTexture, 0 ), ivec2( 1 ) ) );
    return clamp( clamp( p, 0.0, 1.0 ) * maxUV, h, max( maxUV - h, h ) );
}
vec4 safePM( vec4 c );
// The host's picture, never handed on invalid (a texel that is no number,
// or colour above alpha, as a hostile host may send). Its colour and alpha
// are two textures: with the stabiliser, the host's own colour texel it
// kept and the alpha it settled; without, the host's texture both times.
// Each texel's colour is its straight colour over the settled alpha, and
// the four texels around p are blended as linear filtering blends them
// (see fxWorkingPM, the passes' same read): filtering the two textures
// apart would weigh each colour by the host's alpha instead of the settled
// one. Gathers at the corner the four texels share read them, where no
// rounding can pick other texels; the weights are kept in steps of 1/65536
// of a texel, so a texel's centre reads that texel exactly.
vec4 srcPM( vec2 p )
{
    vec2 size = vec2( textureSize( inputAlpha, 0 ) );
    vec2 f = fxInputCoord( p ) * size - 0.5;
    vec2 base = floor( f );
    vec2 w = floor( ( f - base ) * 65536.0 + 0.5 ) / 65536.0;
    vec2 corner = ( base + 1.0 ) / size;
    // Each gather holds texels (0, 1), (1, 1), (1, 0) and (0, 0) from the
    // first, in that order.
    vec4 a = textureGather( inputAlpha, corner, 3 );
    vec4 own = textureGather( inputTexture, corner, 3 );
    vec4 scale = mix( vec4( 0.0 ), a / own, greaterThan( own, vec4( 0.0 ) ) );
    vec4 r = textureGather( inputTexture, corner, 0 ) * scale;
    vec4 g = textureGather( inputTexture, corner, 1 ) * scale;
    vec4 b = textureGather( inputTexture, corner, 2 ) * scale;
    vec4 t00 = vec4( r.w, g.w, b.w, a.w );
    vec4 t10 = vec4( r.z, g.z, b.z, a.z );
    vec4 t01 = vec4( r.x, g.x, b.x, a.x );
    vec4 t11 = vec4( r.y, g.y, b.y, a.y );
    vec4 low = t00 + w.x * ( t10 - t00 );
    vec4 high = t01 + w.x * ( t11 - t01 );
    return safePM( low + w.y * ( high - low ) );
}
// Straight colour; nearly transparent pixels give black instead of a blown-up division.
vec3 srcRGB( vec2 p )
{
    vec4 c = srcPM( p );
    return c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
}
// The subject mask at full resolution, as the Scope and Mask_Source parameters choose it.
float maskAt( vec2 p )
{
    vec4 c = srcPM( p );
    if ( Scope < 0.5 ) return 1.0;
    int m = int( Mask_Source + 0.5 );
    if ( m == 1 )
    {
        vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
        // Fully transparent pixels never count, however bright their (meaningless) colour.
        return smoothstep( Luma_Key - 0.04, Luma_Key + 0.04, luma( s ) ) * step( 1e-4, c.a );
    }
    if ( m == 2 ) return 1.0;
    return c.a;
}
vec4 field( vec2 p ) { return texture( maskField, clamp( p, 0.0, 1.0 ) ); }

// Light volume: the soft and wide blurs of the mask act as an inflated height field, the field's
// luma adds fine relief inside the subject and the crisp mask adds a rim. Normalised so that a
// flat field (full frame, or deep inside the subject) returns col unchanged.
vec3 vol3D( vec3 col, vec2 uv, float amt )
{
    if ( amt <= 0.001 ) return col;
    vec2 e = fieldTexel * 2.0;
    vec4 F = field( uv );
    vec4 Fx1 = field( uv + vec2( e.x, 0.0 ) );
    vec4 Fx0 = field( uv - vec2( e.x, 0.0 ) );
    vec4 Fy1 = field( uv + vec2( 0.0, e.y ) );
    vec4 Fy0 = field( uv - vec2( 0.0, e.y ) );
    vec2 gB = vec2( ( 0.65 * Fx1.b + 0.35 * Fx1.g ) - ( 0.65 * Fx0.b + 0.35 * Fx0.g ),
                    ( 0.65 * Fy1.b + 0.35 * Fy1.g ) - ( 0.65 * Fy0.b + 0.35 * Fy0.g ) );
    vec2 gL = vec2( Fx1.a - Fx0.a, Fy1.a - Fy0.a ) * step( 0.2, F.r );
    vec2 gM = vec2( Fx1.r - Fx0.r, Fy1.r - Fy0.r );
    vec3 N = normalize( vec3( -( 7.0 * gB + 1.2 * gM + 1.8 * gL ), 1.0 ) );
    vec3 Ld = normalize( vec3( -0.45, 0.55, 0.7 ) );
    vec3 H = normalize( Ld + vec3( 0.0, 0.0, 1.0 ) );
    // What a flat normal would get, so that it is divided (diffuse) or taken (specular) out.
    float flatD = 0.3 + Ld.z;
    float flatS = pow( H.z, 40.0 );
    float dif = ( 0.3 + clamp( dot( N, Ld ), 0.0, 1.0 ) ) / flatD;
    float rim = pow( 1.0 - clamp( N.z, 0.0, 1.0 ), 1.6 );
    float spc = max( pow( clamp( dot( N, H ), 0.0, 1.0 ), 40.0 ) - flatS, 0.0 );
    float ao = mix( 1.0, smoothstep( 0.0, 0.6, F.b ) * 0.45 + 0.55, step( 0.02, 1.0 - F.b ) );
    vec3 lit = col * dif * ao + ( 0.6 * col + 0.4 ) * rim * 0.7 + spc * 0.55;
    return mix( col, lit, amt * smoothstep( 0.02, 0.25, F.r + 0.5 * F.g ) );
}
vec4 vol3DPM( vec4 pm, vec2 uv, float amt )
{
    vec3 c = pm.a > 1e-4 ? pm.rgb / pm.a : vec3( 0.0 );
    return vec4( vol3D( c, uv, amt ) * pm.a, pm.a );
}

// Gradient of field channel ch (0..3 for r, g, b, a) per uv unit, so it does not depend on the
// field's resolution; for the mask channels it points into the subject.
vec2 fieldGrad( vec2 p, int ch )
{
    vec2 e = fieldTexel * 1.5;
    vec4 a = field( p + vec2( e.x, 0.0 ) );
    vec4 b = field( p - vec2( e.x, 0.0 ) );
    vec4 c = field( p + vec2( 0.0, e.y ) );
    vec4 d = field( p - vec2( 0.0, e.y ) );
    // An index outside 0..3 would read past the vector.
    int k = clamp( ch, 0, 3 );
    return vec2( a[ k ] - b[ k ], c[ k ] - d[ k ] ) / ( 2.0 * e );
}
// The wide blur's gradient as fieldGrad( p, 2 ) gives it, also a little past the picture, read in
// one filtered tap instead of four: the frame works it out once, every half field texel, from a
// margin of field texels before the picture to as many past it. Bound only for effects that
// switch it on.
uniform sampler2D wideSlope;
vec2 wideGrad( vec2 p )
{
    vec2 n = vec2( textureSize( wideSlope, 0 ) );
    vec2 fieldSize = 1.0 / fieldTexel;
    vec2 margin = ( n - 1.0 - fieldSize ) * 0.5;
    return texture( wideSlope, ( p * fieldSize + margin + 0.5 ) / n ).rg;
}
// Four-stop gradient map over t in 0..1.
vec3 grad4( float t, vec3 a, vec3 b, vec3 c, vec3 d )
{
    float u = clamp( t, 0.0, 1.0 ) * 3.0;
    if ( u < 1.0 ) return mix( a, b, u );
    if ( u < 2.0 ) return mix( b, c, u - 1.0 );
    return mix( c, d, u - 2.0 );
}
// Colour from 0xRRGGBB.
vec3 hex( int h )
{
    return vec3( float( ( h >> 16 ) & 255 ), float( ( h >> 8 ) & 255 ), float( h & 255 ) ) / 255.0;
}
// Straight colour and coverage to the premultiplied form the host expects.
vec4 outPM( vec3 c, float a )
{
    float aa = clamp( a, 0.0, 1.0 );
    return vec4( clamp( c, 0.0, 1.0 ) * aa, aa );
}
// Final guard. NaN and infinity are found from the exponent bits, because compilers that assume
// finite math may fold isnan() and isinf() to false. Colour is limited to alpha so the result is
// valid premultiplied and hosts that composite premultiplied show no bright fringes.
vec4 safePM( vec4 c )
{
    uvec4 expBits = floatBitsToUint( c ) & uvec4( 0x7f800000u );
    if ( any( equal( expBits, uvec4( 0x7f800000u ) ) ) ) return vec4( 0.0 );
    c = clamp( c, 0.0, 1.0 );
    return vec4( min( c.rgb, vec3( c.a ) ), c.a );
}
// Premultiplied "over".
vec4 over( vec4 top, vec4 under ) { return top + under * ( 1.0 - top.a ); }
// ---------------------------------------------------------------- end common

// Body velocity in aspect-space units per second.
vec2 bodyVelP( vec2 p )
{
    vec2 v = bodyVel( p ) * 1.6;
    return vec2( v.x * ASPECT(), v.y );
}
// Spring lag and overshoot in aspect space, scaled by the Inertia parameter.
vec2 inertiaP( vec2 p )
{
    vec2 d = inertiaD( p );
    return vec2( d.x * ASPECT(), d.y ) * Inertia;
}

// A glossy tube lying along the outline: its centre line is the level cb of the wide blur, its
// cross-section is circular, and fbm lumps make it look hand-made.
vec4 rimTube3( vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy )
{
    if ( width <= 0.001 ) return vec4( 0.0 );
    float hw = 0.05 + 0.14 * width;
    float cb = 0.5 + 0.2 * inset;
    vec2 pp = uv * vec2( resolution.x / resolution.y, 1.0 );
    float nz = ( fbm2( 7.0 * pp + vec2( 0.0, 0.1 * time ) ) - 0.5 ) * lumpy * 1.2;
    float b = field( uv ).b;
    float w = 1.0 - abs( b - cb ) / hw + nz;
    if ( w <= 0.0 ) return vec4( 0.0 );
    vec2 e = fieldTexel * 1.5;
    float wx = abs( field( uv + vec2( e.x, 0.0 ) ).b - cb ) - abs( field( uv - vec2( e.x, 0.0 ) ).b - cb );
    float wy = abs( field( uv + vec2( 0.0, e.y ) ).b - cb ) - abs( field( uv - vec2( 0.0, e.y ) ).b - cb );
    float prof = sqrt( clamp( w, 0.0, 1.0 ) );
    vec3 N = normalize( vec3( vec2( wx, wy ) / hw * 5.0 / max( prof, 0.2 ) + 0.6 * vec2( nz, nz ), 1.0 ) );
    vec3 Ld = normalize( vec3( -0.4, 0.6, 0.7 ) );
    float df = max( dot( N, Ld ), 0.0 );
    float sp = pow( max( dot( reflect( -Ld, N ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 20.0 + 60.0 * gloss );
    float fr = ( 1.0 - N.z ) * ( 1.0 - N.z );
    vec3 col = mix( c0, c1, df ) * ( 0.45 + 0.7 * df ) + hi * sp * ( 0.4 + gloss ) + c1 * fr * 0.35;
    float al = smoothstep( 0.0, 0.15, w );
    return vec4( col * al, al );
}

// Full 2D to 3D conversion of a finished effect: a lit dome with a clear-coat highlight and a key
// light that swings with the body's motion, a tube edge in the effect's own colours, and a drop
// shadow under the figure.
vec4 make3DPM( vec4 fx, vec2 uv, float relief, float edge, float shadow )
{
    // Geometry from the mask field.
    vec2 e = fieldTexel * 2.0;
    vec4 F = field( uv );
    vec4 Fx1 = field( uv + vec2( e.x, 0.0 ) );
    vec4 Fx0 = field( uv - vec2( e.x, 0.0 ) );
    vec4 Fy1 = field( uv + vec2( 0.0, e.y ) );
    vec4 Fy0 = field( uv - vec2( 0.0, e.y ) );
    vec2 gB = vec2( ( 0.65 * Fx1.b + 0.35 * Fx1.g ) - ( 0.65 * Fx0.b + 0.35 * Fx0.g ),
                    ( 0.65 * Fy1.b + 0.35 * Fy1.g ) - ( 0.65 * Fy0.b + 0.35 * Fy0.g ) );
    vec2 gL = vec2( Fx1.a - Fx0.a, Fy1.a - Fy0.a ) * step( 0.2, F.r );
    vec3 N = normalize( vec3( -( 7.5 * gB + 2.2 * gL ) * relief, 1.0 ) );

    // The effect's colour and its hue at full value.
    vec3 c = fx.a > 1e-4 ? fx.rgb / fx.a : vec3( 0.0 );
    float cm = max( c.r, max( c.g, c.b ) );
    vec3 hueC = cm > 1e-3 ? c / cm : vec3( 1.0 );

    // Lights; the key light follows the body so the reflections slide as it moves.
    vec2 bv = bodyVel( uv ) * 1.6;
    vec3 V = vec3( 0.0, 0.0, 1.0 );
    vec3 Lk = normalize( vec3( -0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62 ) );
    vec3 Lr = normalize( vec3( 0.75, 0.25, -0.35 ) );
    vec3 Lf = normalize( vec3( 0.5, -0.3, 0.8 ) );
    float dk = max( dot( N, Lk ), 0.0 );
    float df = max( dot( N, Lf ), 0.0 );
    float wrapR = clamp( ( dot( N, Lr ) + 0.55 ) / 1.55, 0.0, 1.0 );
    float fres = pow( 1.0 - max( N.z, 0.0 ), 2.5 );
    vec3 Hk = normalize( Lk + V );
    float coat = pow( max( dot( N, Hk ), 0.0 ), 110.0 );
    float broad = pow( max( dot( N, Hk ), 0.0 ), 14.0 );
    float ao = mix( 0.55, 1.0, smoothstep( 0.45, 0.92, F.b ) );
    vec3 lit = c * ( vec3( 1.0, 0.96, 0.9 ) * dk + vec3( 0.75, 0.85, 1.0 ) * df * 0.28 + 0.4 ) * ao
             + vec3( 1.0, 0.97, 0.92 ) * ( 0.95 * coat + 0.18 * broad )
             + mix( vec3( 0.65, 0.8, 1.0 ), hueC, 0.65 ) * fres * wrapR * 0.9;
    // Tone map instead of clipping, then win back some saturation.
    lit = 1.0 - exp( -1.7 * lit );
    lit = mix( vec3( dot( lit, vec3( 0.299, 0.587, 0.114 ) ) ), lit, 1.18 );
    vec4 r = vec4( mix( c, lit, clamp( 1.1 * relief, 0.0, 1.0 ) ) * fx.a, fx.a );

    // Tube edge tinted by the effect, or by the input just inside the outline where the effect
    // is too thin to give a colour.
    vec2 g = fieldGrad( uv, 2 );
    vec2 inw = length( g ) > 1e-3 ? normalize( g ) * 0.015 : vec2( 0.0 );
    vec4 s4 = srcPM( uv + inw );
    vec3 tint = fx.a > 0.25 ? c : ( s4.a > 1e-3 ? s4.rgb / s4.a : vec3( 0.6 ) );
    vec4 rim = rimTube3( uv, edge, 0.3 * tint, 1.15 * tint + 0.05, vec3( 1.0 ), 0.9, 0.35, 0.55 );
    vec4 res = over( rim, r );

    // Soft drop shadow (right and down) and a tight contact shadow, only where nothing covers.
    float sh = 0.55 * smoothstep( 0.05, 0.55, field( uv + vec2( -0.02, 0.032 ) ).b )
             + 0.35 * smoothstep( 0.3, 0.6, field( uv + vec2( -0.004, 0.006 ) ).b );
    return over( res, vec4( 0.0, 0.0, 0.0, clamp( sh * shadow, 0.0, 0.9 ) * ( 1.0 - res.a ) ) );
}

// Premultiplied overlay onto a straight colour and alpha; keeps soft overlay edges right over
// transparent areas.
void hudOver( inout vec3 col, inout float alpha, vec4 hud )
{
    float na = hud.a + alpha * ( 1.0 - hud.a );
    if ( na > 1e-4 ) col = ( hud.rgb + col * alpha * ( 1.0 - hud.a ) ) / na;
    alpha = na;
}
