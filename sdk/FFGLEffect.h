#pragma once
// An effect: one input frame, the effect vertex shader (i_uv = uv * maxUV,
// so i_uv spans the visible part of the host's texture) and the fixed head
// of every effect fragment shader.

#include "sdk/FFGLPlugin.h"

namespace ffglqs {

class Effect : public Plugin {
public:
    Effect();

    std::string_view VertexShaderText() const override;
    std::string_view FragmentHeaderText() const override;
};

} // namespace ffglqs
