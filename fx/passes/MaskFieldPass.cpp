#include "fx/passes/MaskFieldPass.h"

#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"
#include "sdk/ScopedBindings.h"

#include <string>

using namespace vyxgl;

namespace vyx {
namespace {

// The source texture sits on unit 0 for every draw of the field.
constexpr int kSourceUnit = 0;

void DrawDownsample(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                    ffglqs::RenderTarget& field, const MaskFieldInputs& inputs)
{
    ffglqs::ScopedFBOBinding framebuffer(field.Framebuffer());
    ffglqs::ScopedShaderBinding shader(program.Handle());
    ffglqs::ScopedSamplerActivation unit(kSourceUnit);
    ffglqs::Scoped2DTextureBinding texture(inputs.inputTexture);
    program.SetSampler("inputTexture", kSourceUnit);
    program.SetVec2("maxUV", inputs.maxU, inputs.maxV);
    program.SetVec2("fieldTexel", 1.0f / static_cast<float>(field.Width()),
                    1.0f / static_cast<float>(field.Height()));
    program.SetFloat("maskMode", static_cast<float>(inputs.maskMode));
    program.SetFloat("lumaKey", inputs.lumaKey);
    quad.Draw();
}

// One direction of the blur: `dirX`/`dirY` is one texel along it in uv.
void DrawBlur(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
              const ffglqs::RenderTarget& source, ffglqs::RenderTarget& target, float dirX,
              float dirY, float passIndex)
{
    ffglqs::ScopedFBOBinding framebuffer(target.Framebuffer());
    ffglqs::ScopedShaderBinding shader(program.Handle());
    ffglqs::ScopedSamplerActivation unit(kSourceUnit);
    ffglqs::Scoped2DTextureBinding texture(source.Texture());
    program.SetSampler("src", kSourceUnit);
    program.SetVec2("dir", dirX, dirY);
    program.SetFloat("passIndex", passIndex);
    quad.Draw();
}

} // namespace

bool CompileMaskFieldPrograms(ffglqs::ShaderProgram& maskFieldProgram,
                              ffglqs::ShaderProgram& blurProgram)
{
    const std::string vertex(text::fx_fullscreen_vertex);
    return maskFieldProgram.Compile(vertex, WithPictureGuard(text::fx_passes_mask_field)) &&
           blurProgram.Compile(vertex, std::string(text::fx_passes_blur));
}

void DrawMaskField(const ffglqs::ShaderProgram& maskFieldProgram,
                   const ffglqs::ShaderProgram& blurProgram, const ffglqs::FullScreenQuad& quad,
                   ffglqs::RenderTarget& field, ffglqs::RenderTarget& fieldBlur,
                   const MaskFieldInputs& inputs)
{
    // A missing or mismatched target would send the draws into whatever
    // framebuffer is bound, which may be the host's own picture.
    if (!field.Exists() || !fieldBlur.Exists() || field.Width() != fieldBlur.Width() ||
        field.Height() != fieldBlur.Height())
        return;

    const int width = field.Width();
    const int height = field.Height();
    glViewport(0, 0, width, height);
    DrawDownsample(maskFieldProgram, quad, field, inputs);
    DrawBlur(blurProgram, quad, field, fieldBlur, 1.0f / static_cast<float>(width), 0.0f, 0.0f);
    DrawBlur(blurProgram, quad, fieldBlur, field, 0.0f, 1.0f / static_cast<float>(height), 1.0f);
}

} // namespace vyx
