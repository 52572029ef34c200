/*
 * Records the host's GL state, replaces the parts that differ from what the passes assume, and
 * puts them back. A ScopedHostGLState drives it: its constructor runs Save, then SetUpForPlugin,
 * then publishes the record through gActive, and its destructor runs Restore and brings back the
 * outer record. Save has to come first, because the other two compare its values with the assumed
 * ones to decide which calls to make. ClearRectToZero and HostViewport reach the same record
 * through Active.
 */
#include "sdk/HostGLState.h"

#include <algorithm>

using namespace vyxgl;

namespace ffglqs {
namespace {

// Capabilities that change what a draw or a clear writes, switched off for
// the plugin's call: rasterisation (culling, scissor, discard), the
// per-fragment tests and operations, multisample coverage, shading per
// sample (which moves where a multisampled output's samples are shaded)
// and sRGB writes. Blending is kept apart per draw buffer with its
// equations and factors. The scissor test is per viewport: only viewport
// 0's is read and set.
constexpr GLenum kCapabilities[] = {
    GL_CULL_FACE,           GL_SCISSOR_TEST,      GL_RASTERIZER_DISCARD, GL_DEPTH_TEST,
    GL_STENCIL_TEST,        GL_COLOR_LOGIC_OP,    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE,
    GL_SAMPLE_MASK,         GL_SAMPLE_SHADING,    GL_FRAMEBUFFER_SRGB,
};

thread_local HostGLState* gActive = nullptr;

GLboolean IsEnabled(GLenum capability)
{
    return capability == GL_SCISSOR_TEST ? glIsEnabledi(capability, 0) : glIsEnabled(capability);
}

// Plain glEnable or glDisable would change the scissor test of every viewport, so that one goes by
// index 0; the other capabilities in the list have no index.
void Switch(GLenum capability, bool on)
{
    if (capability == GL_SCISSOR_TEST)
        on ? glEnablei(capability, 0) : glDisablei(capability, 0);
    else
        on ? glEnable(capability) : glDisable(capability);
}

// SetUpForPlugin and Restore share this test, so a mask is put back exactly when it was replaced:
// {1, 1, 1, 0} takes both calls, a full mask neither.
bool AllChannels(const GLboolean mask[4])
{
    return mask[0] && mask[1] && mask[2] && mask[3];
}

} // namespace

// capabilities[k] holds the state of kCapabilities[k], so a new entry in the list needs the
// header's count raised with it.
static_assert(sizeof(kCapabilities) / sizeof(kCapabilities[0]) == 11, "HostGLState::kCapabilityCount");

void HostGLState::Save(int unitCount)
{
    // Keeps the unit loops inside the textures and samplers arrays: 20 becomes 16, and a negative
    // count becomes 0, which skips them.
    units = std::clamp(unitCount, 0, kMaxUnits);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegeri_v(GL_SCISSOR_BOX, 0, scissorBox);
    // Has to be read before the loop below, which moves the active unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[unit]);
        glGetIntegerv(GL_SAMPLER_BINDING, &samplers[unit]);
    }
    // Restore relies on this order: entries 0 and 1 go to glBlendEquationSeparatei, 2 to 5 to
    // glBlendFuncSeparatei in its argument order.
    const GLenum blendQueries[6] = {GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_BLEND_SRC_RGB,
                                    GL_BLEND_DST_RGB,      GL_BLEND_SRC_ALPHA,      GL_BLEND_DST_ALPHA};
    for (GLuint i = 0; i < kDrawBuffers; ++i) {
        DrawBuffer& buffer = drawBuffers[i];
        buffer.blend = glIsEnabledi(GL_BLEND, i);
        for (int k = 0; k < 6; ++k)
            glGetIntegeri_v(blendQueries[k], i, &buffer.blendState[k]);
        glGetBooleani_v(GL_COLOR_WRITEMASK, i, buffer.colourMask);
    }
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glGetIntegerv(GL_PROVOKING_VERTEX, &provokingVertex);
    for (int k = 0; k < kCapabilityCount; ++k)
        capabilities[k] = IsEnabled(kCapabilities[k]);
    // Without glClipControl both fields keep GL's defaults, so the comparisons in SetUpForPlugin
    // and Restore fail and the null pointer is not called.
    if (extras.glClipControl != nullptr) {
        glGetIntegerv(GL_CLIP_ORIGIN, &clipOrigin);
        glGetIntegerv(GL_CLIP_DEPTH_MODE, &clipDepth);
    }
    boundDraw = static_cast<GLuint>(drawFramebuffer);
    boundRead = static_cast<GLuint>(readFramebuffer);
    blendChanged = false;
    scissorChanged = false;
}

void HostGLState::SetUpForPlugin(GLuint sampler) const
{
    for (int k = 0; k < kCapabilityCount; ++k)
        if (capabilities[k])
            Switch(kCapabilities[k], false);
    for (GLuint i = 0; i < kDrawBuffers; ++i) {
        if (drawBuffers[i].blend)
            glDisablei(GL_BLEND, i);
        if (!AllChannels(drawBuffers[i].colourMask))
            glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (clipOrigin != GL_LOWER_LEFT || clipDepth != GL_NEGATIVE_ONE_TO_ONE)
        extras.glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    if (polygonMode[0] != GL_FILL)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (provokingVertex != GL_LAST_VERTEX_CONVENTION)
        glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
    if (unpackBuffer != 0)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (int unit = 0; unit < units; ++unit)
        if (static_cast<GLuint>(samplers[unit]) != sampler)
            glBindSampler(static_cast<GLuint>(unit), sampler);
    // Save left the last unit it read active, and binding samplers by unit number does not change
    // that.
    glActiveTexture(GL_TEXTURE0);
}

void HostGLState::Restore() const
{
    // Only switches back on what was on; what was off relies on the passes leaving it off, as
    // ClearRectToZero does with the scissor test.
    for (int k = 0; k < kCapabilityCount; ++k)
        if (capabilities[k])
            Switch(kCapabilities[k], true);
    for (GLuint i = 0; i < kDrawBuffers; ++i) {
        const DrawBuffer& buffer = drawBuffers[i];
        const GLint* b = buffer.blendState;
        // The passes that blend change the equations and factors and switch
        // blending off again; when one ran they come back, whether or not
        // blending was on.
        if (blendChanged) {
            glBlendEquationSeparatei(i, static_cast<GLenum>(b[0]), static_cast<GLenum>(b[1]));
            glBlendFuncSeparatei(i, static_cast<GLenum>(b[2]), static_cast<GLenum>(b[3]), static_cast<GLenum>(b[4]),
                                 static_cast<GLenum>(b[5]));
        }
        if (buffer.blend)
            glEnablei(GL_BLEND, i);
        if (!AllChannels(buffer.colourMask))
            glColorMaski(i, buffer.colourMask[0], buffer.colourMask[1], buffer.colourMask[2], buffer.colourMask[3]);
    }
    if (scissorChanged)
        glScissorIndexedv(0, scissorBox);
    if (clipOrigin != GL_LOWER_LEFT || clipDepth != GL_NEGATIVE_ONE_TO_ONE)
        extras.glClipControl(static_cast<GLenum>(clipOrigin), static_cast<GLenum>(clipDepth));
    if (polygonMode[0] != GL_FILL)
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
    if (provokingVertex != GL_LAST_VERTEX_CONVENTION)
        glProvokingVertex(static_cast<GLenum>(provokingVertex));
    if (unpackBuffer != 0)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    for (int unit = 0; unit < units; ++unit) {
        glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(samplers[unit]));
        // glBindTexture acts on the active unit, unlike glBindSampler, which takes the unit's
        // number; hence the host's active unit is set only after this loop.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures[unit]));
    }
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    // The array buffer binding is not part of the vertex array object, so binding that does not
    // bring it back.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

HostGLState* HostGLState::Active()
{
    return gActive;
}

ScopedHostGLState::ScopedHostGLState(int units, GLuint sampler) : outer(gActive)
{
    state.Save(units);
    state.SetUpForPlugin(sampler);
    // The initialiser list has already kept the previous pointer in outer, which the destructor
    // needs when scopes nest.
    gActive = &state;
}

ScopedHostGLState::~ScopedHostGLState()
{
    state.Restore();
    gActive = outer;
}

void ClearRectToZero(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // Without this flag Restore would skip the box and the host would be left with this rectangle.
    if (HostGLState* call = HostGLState::Active())
        call->scissorChanged = true;
    glScissorIndexed(0, x, y, width, height);
    glEnablei(GL_SCISSOR_TEST, 0);
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The colour comes as an argument, so the host's clear colour stays untouched, and the clear
    // obeys the scissor: (100, 50, 640, 360) zeroes columns 100 to 739 and rows 50 to 409.
    glClearBufferfv(GL_COLOR, 0, zero);
    glDisablei(GL_SCISSOR_TEST, 0);
}

void HostViewport(GLint viewport[4])
{
    if (const HostGLState* call = HostGLState::Active()) {
        std::copy(call->Viewport(), call->Viewport() + 4, viewport);
        return;
    }
    glGetIntegerv(GL_VIEWPORT, viewport);
}

} // namespace ffglqs
