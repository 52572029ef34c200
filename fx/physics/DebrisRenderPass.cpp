#include "fx/physics/DebrisRenderPass.h"

#include "fx/passes/FixedPass.h"
#include "fx/passes/TileCullPass.h"
#include "fx/physics/DebrisSimPass.h"
#include "sdk/ScopedBindings.h"

#include "EmbeddedText.h"

#include <algorithm>
#include <cmath>

using namespace vyxgl;

namespace vyx {
namespace {

// GLSL wants the version directive ahead of all other code, so each source built here starts with
// this string and adds its defines after it.
constexpr const char* kVersion = "#version 410 core\n";

// The material values both picture passes read.
void SetMaterial(const ffglqs::ShaderProgram& program, const DebrisMaterial& m)
{
    // Names and values sit side by side so that one loop sends them; a new material value needs a
    // row here and a uniform of the same name in the shader text.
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

// The clamp makes the result a valid index into the sprite and plain program arrays. With 9
// shapes, 12 becomes 8 and -1 becomes 0.
int DebrisShapeVariant(const DebrisMaterial& material)
{
    return std::clamp(material.mShape, 0, kDebrisShapes - 1);
}

namespace {

bool ShapeIsLit(int shape)
{
    for (const DebrisMaterial& material : kDebrisMaterials)
        if (DebrisShapeVariant(material) == shape && material.mAdditive < 0.5f)
            return true;
    return false;
}

} // namespace

bool DebrisShapeReadsLight(int shape)
{
    return shape == 3 || ShapeIsLit(std::clamp(shape, 0, kDebrisShapes - 1));
}

DebrisLayerSet DebrisLayersOf(int shape)
{
    // Light (5) and sparks (6) are all light; gas (4) is partly light.
    // Fragments (0), polygons (1) and leaves (2) spread over much of the
    // picture as they drift, float and fall, so their layers were laid over
    // most of it: they are blended straight in instead. Drops (3), whose
    // own light is far above their alpha, keep their layers, so that what
    // a bright drop adds over the subject is clamped once, in the sum.
    switch (std::clamp(shape, 0, kDebrisShapes - 1)) {
    case 0:
    case 1:
    case 2: return DebrisLayerSet::Direct;
    case 4: return DebrisLayerSet::Both;
    case 5:
    case 6: return DebrisLayerSet::Glowing;
    default: return DebrisLayerSet::Solid;
    }
}

int DebrisLayerCount(DebrisLayerSet set)
{
    switch (set) {
    case DebrisLayerSet::Direct: return 0;
    case DebrisLayerSet::Both: return 4;
    default: return 2;
    }
}

int DebrisLayerScale(DebrisLayerSet set, int outputHeight)
{
    // The division rounds down, so the layers keep at least 270 rows when the output has them:
    // 1080 / 270 gives 4 and 270 rows, 720 / 270 gives 2 and 360 rows. Below 540 rows the scale
    // stays 1.
    constexpr int kGasRows = 270;
    return set == DebrisLayerSet::Both ? std::max(outputHeight / kGasRows, 1) : 1;
}

DebrisEnvironmentSize DebrisEnvironmentSizeFor(int effectWidth, int effectHeight)
{
    constexpr int kScale = 4;
    return {std::max((effectWidth + kScale - 1) / kScale, 1), std::max((effectHeight + kScale - 1) / kScale, 1)};
}

int DebrisShadowRows(int height)
{
    // For 1080 rows, 0.08 of the height is 86.4, rounded up to 87, plus one spare row: 88. The
    // outer minimum keeps a tiny output from getting more rows than it has: a height of 1 would
    // give 2 and is held to 1.
    return std::min(std::max(height, 1), static_cast<int>(std::ceil(0.08 * height)) + 1);
}

namespace {

// The text of a form's main, after the shared part.
std::string_view FormText(DebrisPass pass)
{
    // Plain leaves the switch rather than returning inside it, so the function has a return for
    // any value of the enum.
    switch (pass) {
    case DebrisPass::Sprite: return text::fx_physics_debris_sprite_pixels;
    case DebrisPass::Shadow: return text::fx_physics_debris_shadow;
    case DebrisPass::Compose: return text::fx_physics_debris_compose;
    case DebrisPass::Plain: break;
    }
    return text::fx_physics_debris_plain;
}

std::string DebrisSource(int shape, DebrisLayerSet set, DebrisPass pass)
{
    std::string source = kVersion;
    source += "#define DEBRIS_SHAPE " + std::to_string(std::clamp(shape, 0, kDebrisShapes - 1)) + "\n";
    source += ShapeIsLit(std::clamp(shape, 0, kDebrisShapes - 1)) ? "#define DEBRIS_LIT 1\n" : "#define DEBRIS_LIT 0\n";
    source += set == DebrisLayerSet::Glowing ? "#define DEBRIS_SOLID 0\n" : "#define DEBRIS_SOLID 1\n";
    const bool glows = set == DebrisLayerSet::Glowing || set == DebrisLayerSet::Both;
    source += glows ? "#define DEBRIS_GLOW 1\n" : "#define DEBRIS_GLOW 0\n";
    source += set == DebrisLayerSet::Direct ? "#define DEBRIS_DIRECT 1\n" : "#define DEBRIS_DIRECT 0\n";
    source += text::fx_physics_debris_common;
    source += text::fx_physics_debris_piece;
    source += text::fx_physics_debris_render;
    source += FormText(pass);
    return source;
}

} // namespace

std::string DebrisRenderSource(int shape, DebrisPass pass)
{
    // The set is derived from the shape here, so a caller cannot pair a shape with the wrong
    // layers. Shape 4, for example, gets both defines as 1.
    return DebrisSource(shape, DebrisLayersOf(shape), pass);
}

std::string DebrisComposeSource(DebrisLayerSet set, bool filtered)
{
    std::string source = DebrisSource(0, set, DebrisPass::Compose);
    const std::string define = filtered ? "#define DEBRIS_LAYERS_FILTERED 1\n" : "#define DEBRIS_LAYERS_FILTERED 0\n";
    return source.insert(std::string(kVersion).size(), define);
}

namespace {

std::string LaySource(bool under)
{
    std::string source = kVersion;
    source += under ? "#define DEBRIS_LAY_UNDER 1\n" : "#define DEBRIS_LAY_UNDER 0\n";
    source += text::fx_physics_debris_lay;
    return source;
}

} // namespace

// The same vertex text serves sprites and floor shadows, told apart by a define. Programs shared
// between shapes are built with shape 0 and get the real shape through the uniform that
// SetPieceUniforms sends.
std::string DebrisSpriteVertexSource(int shape, bool shadows)
{
    std::string source = kVersion;
    source += "#define DEBRIS_SHAPE " + std::to_string(std::clamp(shape, 0, kDebrisShapes - 1)) + "\n";
    source += shadows ? "#define DEBRIS_SHADOW_QUADS 1\n" : "#define DEBRIS_SHADOW_QUADS 0\n";
    source += text::fx_physics_debris_common;
    source += text::fx_physics_debris_piece;
    source += text::fx_physics_debris_sprite;
    return source;
}

bool CreateDebrisLayers(DebrisLayers& layers, DebrisLayerSet set, int width, int height, int scale, Size drawn)
{
    ReleaseDebrisLayers(layers);
    layers.set = set;
    layers.scale = std::max(scale, 1);
    if (drawn.width <= 0 || drawn.height <= 0)
        drawn = {width, height};
    const int count = DebrisLayerCount(set);
    const TileGrid grid = TileGridFor({width, height});
    const int colourWidth = (drawn.width + layers.scale - 1) / layers.scale;
    const int colourHeight = (drawn.height + layers.scale - 1) / layers.scale;
    bool made = width > 0 && height > 0 && layers.shadow.Create(width, DebrisShadowRows(height), GL_R16F) &&
                (count == 0 || layers.tiles.Create(grid.columns, grid.rows, GL_RGBA8));
    for (int k = 0; made && k < count; ++k)
        made = layers.colours[k].Create(colourWidth, colourHeight, GL_RGBA16F);
    if (count == 4)
        made = made && layers.sides[0].Create({&layers.colours[0], &layers.colours[2]}) &&
               layers.sides[1].Create({&layers.colours[1], &layers.colours[3]});
    else if (count == 2)
        made = made && layers.framebuffer.Create({&layers.colours[0], &layers.colours[1]});
    if (set == DebrisLayerSet::Both)
        made = made && layers.resolved[0].Create(colourWidth, colourHeight, GL_RGBA16F) &&
               layers.resolved[1].Create(colourWidth, colourHeight, GL_RGBA16F) &&
               layers.resolvedFramebuffer.Create({&layers.resolved[0], &layers.resolved[1]}) &&
               layers.frontTiles.Create(grid.columns, grid.rows, GL_RGBA8) &&
               layers.tilesFramebuffer.Create({&layers.tiles, &layers.frontTiles});
    if (!made) {
        ReleaseDebrisLayers(layers);
        return false;
    }
    layers.width = width;
    layers.height = height;
    layers.drawnWidth = drawn.width;
    layers.drawnHeight = drawn.height;
    return true;
}

void ReleaseDebrisLayers(DebrisLayers& layers)
{
    layers.width = 0;
    layers.height = 0;
    layers.drawnWidth = 0;
    layers.drawnHeight = 0;
    layers.framebuffer.Release();
    for (ffglqs::MultiTargetFramebuffer& side : layers.sides)
        side.Release();
    layers.resolvedFramebuffer.Release();
    layers.tilesFramebuffer.Release();
    for (ffglqs::RenderTarget& target : layers.colours)
        target.Release();
    for (ffglqs::RenderTarget& target : layers.resolved)
        target.Release();
    layers.shadow.Release();
    layers.tiles.Release();
    layers.frontTiles.Release();
}

long long DebrisLayerBytes(const DebrisLayers& layers)
{
    long long bytes = layers.shadow.Bytes() + layers.tiles.Bytes() + layers.frontTiles.Bytes();
    for (const ffglqs::RenderTarget& target : layers.colours)
        bytes += target.Bytes();
    for (const ffglqs::RenderTarget& target : layers.resolved)
        bytes += target.Bytes();
    return bytes;
}

bool CompileDebrisPicturePrograms(ffglqs::ShaderProgram& atlas, DebrisRenderPrograms& render)
{
    const std::string tiledVertex(text::fx_tiled_vertex);
    const std::string shadows = DebrisSpriteVertexSource(0, true);
    for (int shape = 0; shape < kDebrisShapes; ++shape)
        if (!render.sprite[shape].Compile(DebrisSpriteVertexSource(shape, false),
                                          DebrisRenderSource(shape, DebrisPass::Sprite)))
            return false;
    const std::string sprites = DebrisSpriteVertexSource(0, false);
    const std::string mark(text::fx_physics_debris_mark);
    return render.shadow.Compile(shadows, DebrisRenderSource(0, DebrisPass::Shadow)) &&
           CompileFixedPass(render.shadowUnder, text::fx_physics_debris_shadow_under) &&
           render.markSprites.Compile(sprites, mark) && render.markShadows.Compile(shadows, mark) &&
           render.compose[0][0].Compile(tiledVertex, DebrisComposeSource(DebrisLayerSet::Solid, false)) &&
           render.compose[0][1].Compile(tiledVertex, DebrisComposeSource(DebrisLayerSet::Solid, true)) &&
           render.compose[1][0].Compile(tiledVertex, DebrisComposeSource(DebrisLayerSet::Glowing, false)) &&
           render.compose[1][1].Compile(tiledVertex, DebrisComposeSource(DebrisLayerSet::Glowing, true)) &&
           CompileFixedPass(render.resolve, text::fx_physics_debris_resolve) &&
           CompileFixedPass(render.layTiles, text::fx_physics_debris_lay_tiles) &&
           render.layUnder.Compile(tiledVertex, LaySource(true)) &&
           render.layOver.Compile(tiledVertex, LaySource(false)) &&
           render.copy.Compile(tiledVertex, std::string(text::fx_physics_debris_copy)) &&
           CompileFixedPass(render.environment, text::fx_physics_debris_environment) &&
           CompileFixedPass(atlas, text::fx_physics_debris_atlas);
}

bool CompilePlainDebrisPrograms(DebrisRenderPrograms& render)
{
    bool all = true;
    // The compile stands left of the &&, so it runs even after an earlier shape failed. One bad
    // form therefore does not cost the others theirs.
    for (int shape = 0; shape < kDebrisShapes; ++shape)
        all = CompileFixedPass(render.plain[shape], DebrisRenderSource(shape, DebrisPass::Plain)) && all;
    return all;
}

void ReleaseDebrisRenderPrograms(DebrisRenderPrograms& render)
{
    for (int shape = 0; shape < kDebrisShapes; ++shape) {
        render.sprite[shape].Release();
        render.plain[shape].Release();
    }
    render.shadow.Release();
    render.shadowUnder.Release();
    render.markSprites.Release();
    render.markShadows.Release();
    render.copy.Release();
    render.environment.Release();
    render.resolve.Release();
    render.layTiles.Release();
    render.layUnder.Release();
    render.layOver.Release();
    for (ffglqs::ShaderProgram (&filtered)[2] : render.compose)
        for (ffglqs::ShaderProgram& program : filtered)
            program.Release();
}

void DrawDebrisAtlas(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad,
                     const ffglqs::RenderTarget& written, const DebrisPictureInputs& inputs)
{
    // The list's order sets the texture units, which the sampler calls below repeat by number. The
    // target must not be the previous atlas, as OpenGL does not define reading a texture while
    // drawing into it.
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

void DrawDebrisEnvironment(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                           const ffglqs::RenderTarget& written, const DebrisPictureInputs& inputs)
{
    FixedPassDraw draw(programs.environment, written, {inputs.effect});
    if (!draw.Ready())
        return;
    programs.environment.SetSampler("fxTex", 0);
    programs.environment.SetFloat("aspect", inputs.aspect);
    quad.Draw();
}

namespace {

// What a piece pass that draws into the output reads, on the units
// SetPieceUniforms names, bound for the scope's life.
struct PieceTextures {
    explicit PieceTextures(const DebrisPictureInputs& inputs)
        : effect(0, inputs.effect), atlas(1, inputs.atlas), state0(2, inputs.state[0]), state1(3, inputs.state[1]),
          state2(4, inputs.state[2]), state3(5, inputs.state[3]), environment(6, inputs.environment)
    {
    }
    ffglqs::ScopedUnitTextureBinding effect, atlas, state0, state1, state2, state3, environment;
};

// The uniforms every piece pass reads, for the program bound now.
void SetPieceUniforms(const ffglqs::ShaderProgram& program, float width, float height, const DebrisPictureInputs& inputs,
                      float clipX = 1.0f, float clipY = 1.0f, float marginPixels = 1.0f)
{
    program.SetInt("shape", DebrisShapeVariant(inputs.material));
    program.SetVec2("clipScale", clipX, clipY);
    program.SetFloat("marginPixels", marginPixels);
    const char* samplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "envTex"};
    for (int unit = 0; unit < 7; ++unit)
        program.SetSampler(samplers[unit], unit);
    program.SetVec2("viewSize", width, height);
    program.SetFloat("aspect", inputs.aspect);
    program.SetFloat("lastDt", inputs.lastDt);
    program.SetFloat("ptime", inputs.particleClock);
    SetMaterial(program, inputs.material);
}

// The sprites, the shadows and the tiles' marks, blended.
void DrawPieces(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad, const DebrisLayers& layers,
                const DebrisPictureInputs& inputs)
{
    const int shape = DebrisShapeVariant(inputs.material);
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::initializer_list<GLuint> textures = {inputs.effect,   inputs.atlas,    inputs.state[0],
                                                    inputs.state[1], inputs.state[2], inputs.state[3]};
    // Premultiplied "over" in the pieces' order, which the GPU keeps for
    // the instances of one draw; the glows come with alpha 0, so "over"
    // adds them.
    ffglqs::ScopedBlend blend(GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float width = static_cast<float>(layers.Width());
    const float height = static_cast<float>(layers.Height());
    const bool direct = layers.set == DebrisLayerSet::Direct;
    if (!direct) {
        // Smaller layers hold the drawn size's pixels `scale` by `scale`,
        // the last row and column reaching past its edge: each texel's
        // centre is that of its block.
        const ffglqs::ShaderProgram& sprite = programs.sprite[shape];
        const int colourWidth = layers.colours[0].Width();
        const int colourHeight = layers.colours[0].Height();
        const float scale = static_cast<float>(layers.scale);
        const float drawnWidth = static_cast<float>(layers.drawnWidth);
        const float drawnHeight = static_cast<float>(layers.drawnHeight);
        // A piece of a Both set lies on one side of the subject: each side's
        // pieces are drawn into its colour and glow alone, so a pixel blends
        // into two layers, not four.
        const bool bySide = layers.set == DebrisLayerSet::Both;
        for (int side = 0; side < (bySide ? 2 : 1); ++side) {
            // Only the pieces' own pixels read the light around them.
            FixedPassDraw draw(sprite,
                               bySide ? layers.sides[side].Framebuffer() : layers.framebuffer.Framebuffer(),
                               colourWidth, colourHeight,
                               {inputs.effect, inputs.atlas, inputs.state[0], inputs.state[1], inputs.state[2],
                                inputs.state[3], inputs.environment});
            glClearBufferfv(GL_COLOR, 0, zero);
            glClearBufferfv(GL_COLOR, 1, zero);
            if (side == 0)
                SetPieceUniforms(sprite, drawnWidth / scale, drawnHeight / scale, inputs,
                                 drawnWidth / (scale * colourWidth), drawnHeight / (scale * colourHeight));
            if (bySide)
                sprite.SetInt("drawnLayer", side + 1);
            quad.DrawInstanced(kDebrisPieces);
        }
    }
    // The floor shadows, each the deepest there.
    blend.Set(GL_MAX, GL_ONE, GL_ONE);
    {
        FixedPassDraw draw(programs.shadow, layers.shadow, textures);
        glClearBufferfv(GL_COLOR, 0, zero);
        SetPieceUniforms(programs.shadow, width, height, inputs, 1.0f,
                         height / static_cast<float>(layers.shadow.Height()));
        quad.DrawInstanced(kDebrisPieces);
    }
    if (direct)
        return; // drawn into the output, they need no tiles to be laid on
    // The tiles the sprites and the shadows touch: their quads widened by
    // 0.71 of a tile, half its diagonal, over the tile grid.
    const TileGrid grid = TileGridFor({layers.Width(), layers.Height()});
    const float clipX = static_cast<float>(layers.Width()) / static_cast<float>(grid.columns * kTilePixels);
    const float clipY = static_cast<float>(layers.Height()) / static_cast<float>(grid.rows * kTilePixels);
    const float widen = 0.71f * static_cast<float>(kTilePixels);
    FixedPassDraw draw(programs.markSprites, layers.tiles, textures);
    glClearBufferfv(GL_COLOR, 0, zero);
    // Gas's sides mark their tiles from what they hold once resolved
    // (MarkLaidTiles): its puffs fill a small part of their quads.
    if (layers.set != DebrisLayerSet::Both) {
        SetPieceUniforms(programs.markSprites, width, height, inputs, clipX, clipY, widen);
        quad.DrawInstanced(kDebrisPieces);
    }
    glUseProgram(programs.markShadows.Handle());
    SetPieceUniforms(programs.markShadows, width, height, inputs, clipX, clipY, widen);
    quad.DrawInstanced(kDebrisPieces);
}

// An output pixel's step in the texture coordinates of a colour layer,
// whose texels sit at the centres of the drawn size's blocks of `scale`.
void SetLayerTexel(const ffglqs::ShaderProgram& program, const DebrisLayers& layers, Size size,
                   const ffglqs::RenderTarget& layer)
{
    program.SetVec2("layerTexel",
                    static_cast<float>(layers.drawnWidth) /
                        static_cast<float>(size.width * layers.scale * layer.Width()),
                    static_cast<float>(layers.drawnHeight) /
                        static_cast<float>(size.height * layers.scale * layer.Height()));
}

} // namespace

void DrawDebrisLayers(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                      const DebrisLayers& layers, const DebrisPictureInputs& inputs)
{
    if (!layers.Exists() || DebrisLayersOf(DebrisShapeVariant(inputs.material)) != layers.set)
        return;
    DrawPieces(programs, quad, layers, inputs);
    if (layers.set != DebrisLayerSet::Both)
        return;
    {
        const ffglqs::RenderTarget* const colours = layers.colours;
        FixedPassDraw draw(programs.resolve, layers.resolvedFramebuffer.Framebuffer(), layers.resolved[0].Width(),
                           layers.resolved[0].Height(),
                           {colours[0].Texture(), colours[1].Texture(), colours[2].Texture(), colours[3].Texture()});
        const char* samplers[] = {"backTex", "frontTex", "glowBackTex", "glowFrontTex"};
        for (int unit = 0; unit < 4; ++unit)
            programs.resolve.SetSampler(samplers[unit], unit);
        quad.Draw();
    }
    MarkLaidTiles(programs, quad, layers);
}

void MarkLaidTiles(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                   const DebrisLayers& layers)
{
    const Size size{layers.Width(), layers.Height()};
    const ffglqs::RenderTarget& layer = layers.resolved[0];
    FixedPassDraw draw(programs.layTiles, layers.tilesFramebuffer.Framebuffer(), layers.tiles.Width(),
                       layers.tiles.Height(), {layer.Texture(), layers.resolved[1].Texture()});
    if (!draw.Ready())
        return;
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 1, zero);
    ffglqs::ScopedBlend blend(GL_MAX, GL_ONE, GL_ONE);
    programs.layTiles.SetSampler("behindTex", 0);
    programs.layTiles.SetSampler("frontTex", 1);
    SetLayerTexel(programs.layTiles, layers, size, layer);
    programs.layTiles.SetInt("tilePixels", kTilePixels);
    // A tile's pixels read texels from the first one's to one past the
    // last one's: at most the texels between their centres and two more.
    auto span = [&](int drawn, int full, int texels) {
        const double perPixel = static_cast<double>(drawn) / (static_cast<double>(full) * layers.scale);
        return std::min(static_cast<int>(std::floor((kTilePixels - 1) * perPixel)) + 3, texels);
    };
    programs.layTiles.SetInt("spanX", span(layers.drawnWidth, size.width, layer.Width()));
    programs.layTiles.SetInt("spanY", span(layers.drawnHeight, size.height, layer.Height()));
    quad.Draw();
}

namespace {

// Whether colour layers of this size are filtered up to an output of `size`:
// drawn at a reduced render size, or smaller still (gas).
bool LayersFiltered(Size size, const ffglqs::RenderTarget& layer)
{
    return layer.Width() != size.width || layer.Height() != size.height;
}

// The effect, bound on unit 0, over the whole output: the bytes copied with
// a blit where the inputs allow it, else filtered up from a reduced render
// scale.
void CopyEffect(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad, Size size, int originX,
                int originY, const DebrisPictureInputs& inputs)
{
    if (inputs.effectFramebuffer != 0) {
        ffglqs::ScopedReadFBOBinding read(inputs.effectFramebuffer);
        glBlitFramebuffer(0, 0, size.width, size.height, originX, originY, originX + size.width,
                          originY + size.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    ffglqs::ScopedShaderBinding shader(programs.copy.Handle());
    programs.copy.SetSampler("fxTex", 0);
    programs.copy.SetVec2("maxUV", 1.0f, 1.0f);
    SetTileUniforms(programs.copy, TileGrid{0, 0}, size, 0, false);
    quad.Draw();
}

// The effect as it is over the whole output, then the direct pieces blended
// into it: those behind the subject under it, the topmost first, so each
// goes under the ones above it; their floor shadows under them all; those
// in front over it in the pieces' order. This is the compose pass's
// picture: the effect covers what is behind it, and "over" and "under"
// taken piece by piece are the layers' "over" taken at once. Each piece is
// valid premultiplied colour of its own, so the output is too.
void ComposeDirect(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad, const DebrisLayers& layers,
                   int originX, int originY, const DebrisPictureInputs& inputs)
{
    const int width = layers.Width();
    const int height = layers.Height();
    const PieceTextures textures(inputs);
    CopyEffect(programs, quad, {width, height}, originX, originY, inputs);
    const ffglqs::ShaderProgram& sprite = programs.sprite[DebrisShapeVariant(inputs.material)];
    // "Under": what the output holds stays on top, as far as its alpha goes.
    ffglqs::ScopedBlend blend(GL_FUNC_ADD, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    {
        ffglqs::ScopedShaderBinding shader(sprite.Handle());
        SetPieceUniforms(sprite, static_cast<float>(width), static_cast<float>(height), inputs);
        sprite.SetVec2("viewOrigin", static_cast<float>(originX), static_cast<float>(originY));
        sprite.SetInt("drawnLayer", 1);
        sprite.SetInt("reversed", 1);
        quad.DrawInstanced(kDebrisPieces);
    }
    {
        constexpr int kShadowUnit = 7;
        ffglqs::ScopedUnitTextureBinding shadow(kShadowUnit, layers.shadow.Texture());
        ffglqs::ScopedShaderBinding shader(programs.shadowUnder.Handle());
        programs.shadowUnder.SetSampler("shadowTex", kShadowUnit);
        programs.shadowUnder.SetVec2("viewOrigin", static_cast<float>(originX), static_cast<float>(originY));
        glViewport(originX, originY, width, layers.shadow.Height());
        quad.Draw();
        glViewport(originX, originY, width, height);
    }
    blend.Set(GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ffglqs::ScopedShaderBinding shader(sprite.Handle());
    sprite.SetInt("drawnLayer", 2);
    sprite.SetInt("reversed", 0);
    quad.DrawInstanced(kDebrisPieces);
}

// The effect, then gas's two resolved layers laid on by blending, each on
// the tiles it touches: the one behind the subject, with the floor shadows
// under it, under the effect, and the one in front over it, as the compose
// pass lays two layers on. Each is valid premultiplied colour of its own,
// so the output is too.
void ComposeLaid(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad, const DebrisLayers& layers,
                 int originX, int originY, const DebrisPictureInputs& inputs)
{
    const Size size{layers.Width(), layers.Height()};
    const TileGrid grid = TileGridFor(size);
    constexpr int kTilesUnit = 6;
    ffglqs::ScopedUnitTextureBinding unit0(0, inputs.effect);
    CopyEffect(programs, quad, size, originX, originY, inputs);
    // "Under": what the output holds stays on top, as far as its alpha goes.
    ffglqs::ScopedBlend blend(GL_FUNC_ADD, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    {
        const ffglqs::ShaderProgram& under = programs.layUnder;
        ffglqs::ScopedUnitTextureBinding behind(1, layers.resolved[0].Texture());
        ffglqs::ScopedUnitTextureBinding shadow(5, layers.shadow.Texture());
        ffglqs::ScopedUnitTextureBinding tiles(kTilesUnit, layers.tiles.Texture());
        ffglqs::ScopedShaderBinding shader(under.Handle());
        under.SetSampler("layerTex", 1);
        under.SetSampler("shadowTex", 5);
        under.SetInt("shadowRows", layers.shadow.Height());
        SetLayerTexel(under, layers, size, layers.resolved[0]);
        under.SetVec2("viewOrigin", static_cast<float>(originX), static_cast<float>(originY));
        under.SetVec2("maxUV", 1.0f, 1.0f);
        SetTileUniforms(under, grid, size, kTilesUnit, true);
        quad.DrawInstanced(grid.Count());
    }
    blend.Set(GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const ffglqs::ShaderProgram& over = programs.layOver;
    ffglqs::ScopedUnitTextureBinding front(1, layers.resolved[1].Texture());
    ffglqs::ScopedUnitTextureBinding tiles(kTilesUnit, layers.frontTiles.Texture());
    ffglqs::ScopedShaderBinding shader(over.Handle());
    over.SetSampler("layerTex", 1);
    SetLayerTexel(over, layers, size, layers.resolved[1]);
    over.SetVec2("viewOrigin", static_cast<float>(originX), static_cast<float>(originY));
    over.SetVec2("maxUV", 1.0f, 1.0f);
    SetTileUniforms(over, grid, size, kTilesUnit, true);
    quad.DrawInstanced(grid.Count());
}

} // namespace

void DrawDebrisCompose(const DebrisRenderPrograms& programs, const ffglqs::FullScreenQuad& quad,
                       const DebrisLayers& layers, int originX, int originY, const DebrisPictureInputs& inputs)
{
    if (layers.set == DebrisLayerSet::Direct) {
        ComposeDirect(programs, quad, layers, originX, originY, inputs);
        return;
    }
    if (layers.set == DebrisLayerSet::Both) {
        ComposeLaid(programs, quad, layers, originX, originY, inputs);
        return;
    }
    const bool solid = layers.set != DebrisLayerSet::Glowing;
    const Size size{layers.Width(), layers.Height()};
    const bool filtered = LayersFiltered(size, layers.colours[0]);
    const ffglqs::ShaderProgram& program = programs.compose[solid ? 0 : 1][filtered ? 1 : 0];
    const TileGrid grid = TileGridFor(size);
    constexpr int kTilesUnit = 6;
    // Where the effect is copied as it is, a blit is a plain copy of its
    // bytes; a draw would filter every pixel. The pieces' tiles go over it.
    if (inputs.effectFramebuffer != 0) {
        ffglqs::ScopedReadFBOBinding read(inputs.effectFramebuffer);
        glBlitFramebuffer(0, 0, size.width, size.height, originX, originY, originX + size.width,
                          originY + size.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The colour layers (or the glows), then the shadow; the tiles.
    ffglqs::ScopedUnitTextureBinding unit0(0, inputs.effect);
    ffglqs::ScopedUnitTextureBinding unit1(1, layers.colours[0].Texture());
    ffglqs::ScopedUnitTextureBinding unit2(2, layers.colours[1].Texture());
    ffglqs::ScopedUnitTextureBinding unit5(5, layers.shadow.Texture());
    ffglqs::ScopedUnitTextureBinding unit6(kTilesUnit, layers.tiles.Texture());
    {
        ffglqs::ScopedShaderBinding shader(program.Handle());
        program.SetSampler("fxTex", 0);
        program.SetSampler(solid ? "backTex" : "glowBackTex", 1);
        program.SetSampler(solid ? "frontTex" : "glowFrontTex", 2);
        program.SetSampler("shadowTex", 5);
        program.SetInt("shadowRows", layers.shadow.Height());
        if (filtered)
            SetLayerTexel(program, layers, size, layers.colours[0]);
        program.SetVec2("viewOrigin", static_cast<float>(originX), static_cast<float>(originY));
        program.SetVec2("maxUV", 1.0f, 1.0f);
        SetTileUniforms(program, grid, size, kTilesUnit, true);
        quad.DrawInstanced(grid.Count());
    }
    if (inputs.effectFramebuffer != 0)
        return;
    ffglqs::ScopedShaderBinding shader(programs.copy.Handle());
    programs.copy.SetSampler("fxTex", 0);
    programs.copy.SetVec2("maxUV", 1.0f, 1.0f);
    SetTileUniforms(programs.copy, grid, size, kTilesUnit, false);
    quad.DrawInstanced(grid.Count());
}

void DrawDebrisRender(const ffglqs::ShaderProgram& program, const ffglqs::FullScreenQuad& quad, int originX,
                      int originY, int outputWidth, int outputHeight, const DebrisPictureInputs& inputs)
{
    ffglqs::ScopedShaderBinding shader(program.Handle());
    const PieceTextures textures(inputs);
    SetPieceUniforms(program, static_cast<float>(outputWidth), static_cast<float>(outputHeight), inputs);
    program.SetVec2("viewOrigin", static_cast<float>(originX), static_cast<float>(originY));
    quad.Draw();
}

} // namespace vyx
