
// The framework's entry point: it prepares the coordinate the effect samples at, runs the effect
// and post-processes its fragColor. Each feature is compiled in only when its switch is 1, because
// it names parameters that exist only then.
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
    {
        // The effect rides the body with lag and overshoot. The displacement is already low-passed
        // over the body, so one tap moves it as one piece; a spiral of taps over the raw springs
        // aliased their stripes and folded the picture.
        vec2 Dm = inertiaD( uv0 );
        float dl = length( Dm );
        if ( dl > 0.02 ) Dm *= 0.02 / dl;
        // Dead zone on the unlimited length: no micro-jitter at rest.
        Dm *= smoothstep( 0.0015, 0.005, dl );
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainVyx();
#if FX_MAKE_3D
    if ( Studio_3D > 0.001 )
        fragColor = make3DPM( fragColor, uv0, 0.9 * Studio_3D, 0.6 * Studio_3D, 0.7 * Studio_3D );
#endif
#if FX_MOTION_REVEAL
    // Show the effect only where the subject moves. The reveal mask has the input texture's
    // layout, so it is read at i_uv, not at uv0.
    if ( Motion_Mode > 0.5 && Motion > 0.001 )
    {
        float mv = smoothstep( 0.02, 0.5, texture( revealField, i_uv ).r );
        fragColor = mix( srcPM( uv0 ), fragColor, mix( 1.0, mv, Motion ) );
    }
#endif
#if FX_BRAND
    fragColor = brandScreen( fragColor, uv0 );
#endif
}
