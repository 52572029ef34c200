/*
 * Supplies shader bodies and constructors for effects that exercise the framework's switches and
 * its memory stages. A switch reaches the base class in different ways: inertia through the
 * wording of the chosen body, motion reveal through a parameter, and the others through a call or
 * an argument. Both constructors declare their parameters and stages first and end with
 * SetupEffect.
 */
#include "tests/support/TestEffects.h"

namespace vyx::test {
namespace {

// Reads the input at the effect's coordinate, so the displaced fxUV is in
// use; defines fxPre and fxState for the variant programs.
const char* const kBody = R"(
vec4 fxPre( vec2 uv ) { return vec4( uv, Level, 1.0 ); }
vec4 fxState( vec2 uv ) { return stateAt( uv ) * 0.5 + preAt( uv ) * Level; }
void main()
{
	vec2 uv = i_uv / maxUV;
	fragColor = safePM( srcPM( uv ) * Level );
}
)";

// The same, riding the body itself: the word inertia below switches the
// framework's own inertia off.
const char* const kInertiaBody = R"(
vec4 fxPre( vec2 uv ) { return vec4( uv, Level, 1.0 ); }
vec4 fxState( vec2 uv ) { return stateAt( uv ) * 0.5; }
void main()
{
	vec2 uv = i_uv / maxUV - toUV( inertiaP( i_uv / maxUV ) );
	fragColor = safePM( srcPM( uv ) * Level );
}
)";

const char* const kMemoryBody = R"(
vec4 fxPre( vec2 uv ) { return vec4( field( uv ).g, uv, 1.0 ); }
vec4 fxState( vec2 uv )
{
	float kept = stateAt( uv ).r * pow( Trail, stateDt * 60.0 );
	return vec4( max( srcPM( uv ).a, kept ), float( stateIter ), stateDt, 1.0 );
}
void main()
{
	vec2 uv = i_uv / maxUV;
	vec4 src = srcPM( uv );
	float trail = stateAt( uv ).r;
	float echo = echoAt( 3, uv ).a;
	vec3 behind = vec3( 0.8 * trail, 0.6 * echo, 0.0 );
	float cover = max( trail, echo );
	fragColor = safePM( src + vec4( behind, cover ) * ( 1.0 - src.a ) );
}
)";

} // namespace

std::string SwitchCombo::Name() const
{
    std::string name = "g";
    name += genericInertia ? '1' : '0';
    name += make3D ? "_m1" : "_m0";
    name += motionReveal ? "_r1" : "_r0";
    name += brand ? "_b1" : "_b0";
    return name;
}

std::vector<SwitchCombo> AllSwitchCombos()
{
    std::vector<SwitchCombo> combos;
    // Bits 0 to 3 fill the members in declaration order, so reordering SwitchCombo would change
    // the meaning: 5 is g1_m0_r1_b0.
    for (int bits = 0; bits < 16; ++bits)
        combos.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
    return combos;
}

SwitchEffect::SwitchEffect(const SwitchCombo& combo, bool withPre, bool withState)
{
    AddRangeParam("Level", 0.0f, 1.0f, 0.5f);
    // The combination's motionReveal acts only through this parameter; SetupEffect isn't told
    // about it.
    if (!combo.motionReveal)
        AddRangeParam("Motion_Sens", 0.0f, 1.0f, 0.5f);
    if (combo.brand)
        EnableBrand();
    if (withPre)
        EnablePre();
    if (withState)
        EnableState();
    SetupEffect(combo.genericInertia ? kBody : kInertiaBody, combo.make3D, 0, 0);
}

MemoryEffect::MemoryEffect(const Settings& settings)
{
    AddRangeParam("Trail", 0.0f, 1.0f, 0.92f);
    if (settings.withDelay)
        AddRangeParam("Delay", 0.0f, 1.0f, 0.1f);
    if (settings.historyCount > 0)
        EnableHistory(settings.historyCount, settings.historyScale, 0.1f);
    if (settings.pre)
        EnablePre(0.5f, 1036800.0, settings.fixedPreWidth, settings.fixedPreHeight);
    if (settings.state)
        EnableState(1.0f, settings.stateIterations);
    SetupEffect(kMemoryBody, false, 0, 0);
}

} // namespace vyx::test
