/*
 * Fixes the input count at exactly one and supplies the embedded shader texts that Plugin composes
 * programs from.
 */
#include "sdk/FFGLEffect.h"

#include "EmbeddedText.h"

namespace ffglqs {

Effect::Effect()
{
    SetMinInputs(1);
    SetMaxInputs(1);
}

std::string_view Effect::VertexShaderText() const
{
    return vyx::text::sdk_effect_vertex;
}

std::string_view Effect::FragmentHeaderText() const
{
    return vyx::text::sdk_effect_header;
}

} // namespace ffglqs
