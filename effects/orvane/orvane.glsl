

// ---------------------------------------------------------------- Qiro helpers
// Declares the values every Qiro look starts from: uv (0..1 over the picture), P (aspect space),
// tx (one pixel in uv), s4 (the input, premultiplied), a (its alpha), s (straight colour), L (luma).
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP( uv ); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM( uv ); float a = s4.a; vec3 s = s4.a > 1e-4 ? s4.rgb / s4.a : vec3( 0.0 ); float L = luma( s );
vec3 S( vec2 p ) { return srcRGB( p ); }
float LU( vec2 p ) { return luma( srcRGB( p ) ); }
// A counter that steps r times per second.
float tick( float r ) { return floor( time * r ); }
// Per-pixel grain that changes with time.
float grain( float amt ) { return ( hash21( gl_FragCoord.xy + fract( time * 13.7 ) * 97.0 ) - 0.5 ) * amt; }
// Branch-free RGB to HSV.
vec3 rgb2hsv( vec3 c )
{
    vec4 K = vec4( 0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0 );
    vec4 p = mix( vec4( c.b, c.g, K.w, K.z ), vec4( c.g, c.b, K.x, K.y ), step( c.b, c.g ) );
    vec4 q = mix( vec4( p.x, p.y, p.w, c.r ), vec4( c.r, p.y, p.z, p.x ), step( p.x, c.r ) );
    float d = q.x - min( q.w, q.y );
    return vec3( abs( q.z + ( q.w - q.y ) / ( 6.0 * d + 1e-10 ) ), d / ( q.x + 1e-10 ), q.x );
}
vec3 hsv2rgb( vec3 c )
{
    vec3 p = abs( fract( c.x + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 );
    return c.z * mix( vec3( 1.0 ), clamp( p - 1.0, 0.0, 1.0 ), c.y );
}
vec3 hueRGB( float h, float sat ) { return hsv2rgb( vec3( fract( h ), sat, 1.0 ) ); }
float contrastF( float v, float c ) { return clamp( ( v - 0.5 ) * ( 1.0 + 2.0 * c ) + 0.5, 0.0, 1.0 ); }
// Sobel gradient magnitude of the input's luma, taps r pixels apart.
float edgeMag( vec2 uv, float r )
{
    vec2 o = r / resolution;
    float tl = LU( uv + vec2( -o.x, o.y ) );
    float tc = LU( uv + vec2( 0.0, o.y ) );
    float tr = LU( uv + vec2( o.x, o.y ) );
    float ml = LU( uv + vec2( -o.x, 0.0 ) );
    float mr = LU( uv + vec2( o.x, 0.0 ) );
    float bl = LU( uv + vec2( -o.x, -o.y ) );
    float bc = LU( uv + vec2( 0.0, -o.y ) );
    float br = LU( uv + vec2( o.x, -o.y ) );
    float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
    float gy = ( tl + 2.0 * tc + tr ) - ( bl + 2.0 * bc + br );
    return length( vec2( gx, gy ) );
}
// Disc blur of the straight input, radius r pixels: two rings of eight taps around the centre.
vec3 blurR( vec2 uv, float r )
{
    vec3 sum = S( uv ) * 2.0;
    for ( int i = 0; i < 8; ++i )
    {
        float ang = float( i ) * 0.785398 + 0.39;
        vec2 d = vec2( cos( ang ), sin( ang ) ) / resolution;
        sum += S( uv + d * r );
        sum += S( uv + d * ( r * 0.5 ) ) * 1.5;
    }
    return sum / 22.0;
}
// Cellular distances: ( nearest, second nearest ) feature point of the 3x3 cells around q.
vec2 vor( vec2 q )
{
    vec2 n = floor( q );
    float d1 = 9.0;
    float d2 = 9.0;
    for ( int y = -1; y <= 1; ++y )
    {
        for ( int x = -1; x <= 1; ++x )
        {
            vec2 cell = n + vec2( float( x ), float( y ) );
            float d = length( cell + hash22( cell ) - q );
            if ( d < d1 )
            {
                d2 = d1;
                d1 = d;
            }
            else if ( d < d2 )
            {
                d2 = d;
            }
        }
    }
    return vec2( d1, d2 );
}
// The last step of a look: optional volume lighting, the Mix blend from the untouched input, and
// the final guard, giving premultiplied output.
vec4 finish( vec3 col, float alpha, vec2 uv )
{
    vec4 o = srcPM( uv );
    vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3( 0.0 );
#if FX_VOLUME_3D
    vec3 c = mix( orig, clamp( vol3D( clamp( col, 0.0, 1.0 ), uv, Volume_3D ), 0.0, 1.0 ), Mix );
#else
    // The variant drawn while Volume_3D is off, where vol3D would return the colour unchanged.
    vec3 c = mix( orig, clamp( col, 0.0, 1.0 ), Mix );
#endif
    float aa = mix( o.a, clamp( alpha, 0.0, 1.0 ), Mix );
    return safePM( vec4( c * aa, aa ) );
}
// ---------------------------------------------------------------- end Qiro helpers

// Jagged offset of an arc along x: four octaves of value noise at 8, 16, 24 and 32 cycles per
// aspect unit. The noise row jumps to a new one 12 times per unit of t, which re-strikes the shape.
float arcLine( vec2 P, float seed, float t )
{
    float y = 0.0;
    float amp = 0.5;
    for ( int o = 0; o < 4; ++o )
    {
        y += ( vnoise( vec2( P.x * 8.0 * float( o + 1 ), seed + floor( 12.0 * t ) * 0.37 ) ) - 0.5 ) * amp;
        amp *= 0.5;
    }
    return y;
}

// Each octave stays within half its amplitude, so |arcLine| <= 0.46875 and an arc lies within
// 0.8 * 0.46875 + 0.1 = 0.475 of the outline on the scale of ( F.b - 0.5 ) * 6. Beyond kArcReach
// (that bound with a margin for rounding) no arc can show, so there the arcs are not drawn: the
// picture is the same, the noise is paid only on the band. A software rasteriser runs both sides
// of a branch but leaves a loop as soon as every pixel of a block is done, so the three arcs are
// one loop that ends at once off the band; a loop for each arc cost its test three times at every
// pixel, more than skipping the noise of an arc that is not struck saved.
const float kArcReach = 0.5;

void main()
{
    SETUP

    // Chrome: the slope of the wide blur bends a normal, whose reflection picks a band of a
    // studio environment. Where the blur is flat the chrome is a fixed tint scaled by luma.
    vec2 g = wideGrad( uv );
    vec3 N = normalize( vec3( -3.0 * g.x, -3.0 * g.y, 1.0 ) );
    vec3 R3 = reflect( vec3( 0.0, 0.0, -1.0 ), N );
    float env = 0.5 + 0.5 * sin( 9.0 * R3.y + 4.0 * R3.x );
    vec3 chrome = mix( vec3( 0.12, 0.14, 0.2 ), vec3( 0.95, 0.97, 1.0 ), smoothstep( 0.2, 0.9, env ) ) * ( 0.6 + 0.6 * L );
    vec3 col = mix( s, chrome, Chrome );

    // Arcs: three jagged lines around the half level of the wide blur (the outline), each struck
    // or not at random, afresh 6 * Arc_Speed times per second.
    vec4 F = field( uv );
    float band = 1.0 - abs( F.b - 0.5 ) * 2.0;
    float arcs = 0.0;
    int drawn = Arcs > 0.0 && abs( F.b - 0.5 ) * 6.0 < kArcReach ? 3 : 0;
    for ( int k = 0; k < drawn; ++k )
    {
        float sd = 13.7 * float( k );
        float gate = step( 0.3, hash21( vec2( sd, floor( time * Arc_Speed * 6.0 ) ) ) );
        float y = arcLine( P * vec2( 1.0, 3.0 ), sd, time * Arc_Speed );
        float d = abs( ( F.b - 0.5 ) * 6.0 - 0.8 * y );
        arcs += ( 1.0 - smoothstep( 0.0, 0.1, d ) ) * gate;
    }
    arcs *= smoothstep( 0.1, 0.6, band ) * Arcs;

    // Glow: follows the outline band and pulses at 23 radians per second.
    vec3 ec = hueRGB( Hue, 0.7 );
    float gl = smoothstep( 0.0, 1.0, band ) * Glow * 0.6 * ( 0.7 + 0.3 * sin( 23.0 * time ) );
    // Where the wide blur is below kFaintWideBlur (1/128) the glow is under 1/2000 and ends
    // there, so the frame need not draw the blur's faint tail around the subject (the tile
    // culling's promise, which reads the same constant).
    gl *= step( kFaintWideBlur, F.b );

    // The arcs are a whitened, hotter glow colour. Glow and arcs bring their own coverage, so they
    // show over a transparent background.
    col = col + ec * gl + mix( ec, vec3( 1.0 ), 0.6 ) * arcs * 1.6;
    float coverage = clamp( max( a, 0.8 * gl + arcs ), 0.0, 1.0 );
    fragColor = finish( col, coverage, uv );
}
