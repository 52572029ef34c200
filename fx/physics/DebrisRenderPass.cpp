#include "fx/physics/DebrisRenderPass.h"

#include "fx/passes/FixedPass.h"
#include "sdk/ScopedBindings.h"

#include "EmbeddedText.h"

#include <algorithm>

namespace vyx {
namespace {

constexpr const char* kVersion = "#version 410 core\n";

// The material values both picture passes read.
void SetMaterial(const ffglqs::ShaderProgram& program, const DebrisMaterial& m)
{
    const struct {
        const char* name;
        float value;
    } row[] = {
        {"mLife", m.mLife},     {"mStretch", m.mStretch}, {"mExpand", m.mExpand}, {"mTwinkle", m.mTwinkle},
        {"mAdditive", m.mAdditive}, {"mQuant", m.mQuant}, {"mFlutA", m.mFlutA},   {"mFlutW", m.mFlutW},
    };
    for (const auto& value : row)
        program.SetFloat(value.name, value.value);
}

} // namespace

int DebrisShapeVariant(const DebrisMaterial& material)
{
    return std::clamp(material.mShape, 0, kDebrisShapes - 1);
}

std::string DebrisRenderSource(int shape, bool tiled)
{
    std::string source = kVersion;
    source += "#define DEBRIS_SHAPE " + std::to_string(std::clamp(shape, 0, kDebrisShapes - 1)) + "\n";
    source += tiled ? "#define DEBRIS_TILED 1\n" : "#define DEBRIS_TILED 0\n";
    source += text::fx_physics_debris_common;
    source += text::fx_physics_debris_render;
    return source;
}

std::string DebrisTileSource()
{
    std::string source = kVersion;
    source += text::fx_physics_debris_common;
    source += text::fx_physics_debris_tiles;
    return source;
}

int DebrisTileCount(int pixels)
{
    return std::max(1, (pixels + kDebrisTilePixels - 1) / kDebrisTilePixels);
}

bool CompileDebrisPicturePrograms(ffglqs::ShaderProgram& atlas, ffglqs::ShaderProgram& tiles,
                                  ffglqs::ShaderProgram (&render)[kDebrisShapes])
{
    for (int shape = 0; shape < kDebrisShapes; ++shape)
        if (!CompileFixedPass(render[shape], DebrisRenderSource(shape, true)))
            return false;
    return CompileFixedPass(atlas, text::fx_physics_debris_atlas) &&
           CompileFixedPass(tiles, DebrisTileSource());
}

void DrawDebrisAtlas(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& written, const DebrisPictureInputs& inputs)
{
    FixedPassDraw draw(program, written, {inputs.effect, inputs.previousAtlas, inputs.state[0], inputs.state[2]});
    if (!draw.Ready())
        return;
    program.SetSampler("fxTex", 0);
    program.SetSampler("prevAtlas", 1);
    program.SetSampler("s0Tex", 2);
    program.SetSampler("s2Tex", 3);
    program.SetFloat("aspect", inputs.aspect);
    quad.Draw();
}

void DrawDebrisTiles(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& tiles, int outputWidth, int outputHeight,
                     const DebrisPictureInputs& inputs)
{
    FixedPassDraw draw(program, tiles, {inputs.state[0], inputs.state[1], inputs.state[2], inputs.state[3]});
    if (!draw.Ready())
        return;
    program.SetSampler("s0Tex", 0);
    program.SetSampler("s1Tex", 1);
    program.SetSampler("s2Tex", 2);
    program.SetSampler("s3Tex", 3);
    program.SetVec2("viewSize", static_cast<float>(outputWidth), static_cast<float>(outputHeight));
    program.SetFloat("aspect", inputs.aspect);
    program.SetFloat("lastDt", inputs.lastDt);
    SetMaterial(program, inputs.material);
    quad.Draw();
}

void DrawDebrisRender(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                      int outputWidth, int outputHeight, const DebrisPictureInputs& inputs)
{
    ffglqs::ScopedShaderBinding shader(program.Handle());
    const GLuint textures[] = {inputs.effect, inputs.atlas, inputs.state[0], inputs.state[1],
                               inputs.state[2], inputs.state[3], inputs.tiles};
    const char* samplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "tileTex"};
    ffglqs::ScopedUnitTextureBinding unit0(0, textures[0]);
    ffglqs::ScopedUnitTextureBinding unit1(1, textures[1]);
    ffglqs::ScopedUnitTextureBinding unit2(2, textures[2]);
    ffglqs::ScopedUnitTextureBinding unit3(3, textures[3]);
    ffglqs::ScopedUnitTextureBinding unit4(4, textures[4]);
    ffglqs::ScopedUnitTextureBinding unit5(5, textures[5]);
    ffglqs::ScopedUnitTextureBinding unit6(6, textures[6]);
    for (int unit = 0; unit < 7; ++unit)
        program.SetSampler(samplers[unit], unit);
    program.SetVec2("viewSize", static_cast<float>(outputWidth), static_cast<float>(outputHeight));
    program.SetFloat("aspect", inputs.aspect);
    program.SetFloat("lastDt", inputs.lastDt);
    program.SetFloat("ptime", inputs.particleClock);
    SetMaterial(program, inputs.material);
    quad.Draw();
}

} // namespace vyx
