#pragma once
// A plugin call runs in the host's GL context, and hosts do not always hand
// over GL's defaults: blending left on, a clockwise front face with culling,
// a scissor box, a sampler object on a unit, a pixel-unpack buffer, an
// upper-left clip origin. Every piece of state that changes what the
// plugin's draws, clears and texture allocations do, and every binding they
// change, is read here once when a call begins, set to what the passes
// assume, and put back when the call ends: the back-up, set-up, draw,
// restore of Dear ImGui's OpenGL backend, around the whole call instead of
// around each pass. The number of queries is fixed, since on a driver that
// runs GL on a thread of its own every query waits for that thread.
//
// State GL keeps per index is read, set and put back per index, and only
// for the indices the passes use: draw buffers 0 .. kDrawBuffers - 1 (the
// most a pass writes at once), viewport 0 and its scissor enable. GL's
// plain calls (glViewport, glBlendFunc, glColorMask, glEnable(GL_BLEND) and
// the rest) write every index, so the passes never make them: a host's
// second viewport or its blending on draw buffer 5 stays as it left it.
//
// What the passes may assume inside a call: no blending, culling, depth,
// stencil, scissor, logic op, sample coverage, sample shading or sRGB
// conversion, all colour channels written, polygons filled, rasterisation
// on, a flat value taken from a primitive's last vertex, GL's own clip
// convention (lower-left origin, depth from -1 to 1) where the context can
// change it, no pixel-unpack buffer (a texture allocated without data reads
// from it), and on each of the plugin's texture units
// the plugin's own sampler object (linear, clamp to edge, no mipmaps, no
// sRGB decoding), which also makes the host's input read the same whatever
// filtering the host gave its texture. State none of this touches (the
// host's depth and stencil contents, clear values, pixel-store values,
// which the plugin never transfers pixels with) is neither read nor
// changed. GL's error flags are the host's too: no call reads them.

#include "sdk/GLFunctions.h"

namespace ffglqs {

class HostGLState {
public:
    static constexpr int kMaxUnits = 16;
    // The draw buffers a pass writes at once, at most.
    static constexpr int kDrawBuffers = 4;

    // Reads what the host has bound and set on units 0 .. units - 1 (at
    // most kMaxUnits) and on the whole context.
    void Save(int units);
    // Sets the state every pass assumes; `sampler` goes on each unit (0
    // leaves the textures' own sampling).
    void SetUpForPlugin(GLuint sampler) const;
    // Puts back everything Save read. Leaves unit `activeUnit` active.
    void Restore() const;

    GLuint DrawFramebuffer() const { return static_cast<GLuint>(drawFramebuffer); }
    GLuint ReadFramebuffer() const { return static_cast<GLuint>(readFramebuffer); }
    const GLint* Viewport() const { return viewport; }

    // The record of the call running on this thread, or nullptr outside a
    // call. The scoped bindings read and keep the framebuffer bindings in
    // it instead of asking GL.
    static HostGLState* Active();

    // The framebuffers bound now, as the call's scoped bindings leave them.
    GLuint boundDraw = 0;
    GLuint boundRead = 0;
    // Whether a pass set blend equations or factors in this call.
    bool blendChanged = false;
    // Whether a clear bounded viewport 0's scissor box in this call.
    bool scissorChanged = false;

private:
    friend class ScopedHostGLState;
    static constexpr int kCapabilityCount = 11;

    int units = 0;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0}; // viewport 0's
    GLint activeUnit = 0;
    GLint program = 0;
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint unpackBuffer = 0;
    GLint textures[kMaxUnits] = {};
    GLint samplers[kMaxUnits] = {};
    struct DrawBuffer {
        GLboolean blend = GL_FALSE;
        GLint blendState[6] = {}; // equations RGB, alpha; source RGB, destination RGB, source alpha, destination alpha
        GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    };
    DrawBuffer drawBuffers[kDrawBuffers];
    GLint clipOrigin = GL_LOWER_LEFT; // where the context can change them
    GLint clipDepth = GL_NEGATIVE_ONE_TO_ONE;
    GLint polygonMode[2] = {0, 0};
    GLint provokingVertex = GL_LAST_VERTEX_CONVENTION;
    GLboolean capabilities[kCapabilityCount] = {};
};

// For the length of a plugin call: the host's state saved, the plugin's set
// up, and the host's put back when the scope ends, on every return path.
class ScopedHostGLState {
public:
    ScopedHostGLState(int units, GLuint sampler);
    ~ScopedHostGLState();
    ScopedHostGLState(const ScopedHostGLState&) = delete;
    ScopedHostGLState& operator=(const ScopedHostGLState&) = delete;

private:
    HostGLState state;
    HostGLState* outer = nullptr;
};

// The viewport of the call running on this thread, read when it began
// (asked of GL outside a call).
void HostViewport(GLint viewport[4]);

// Transparent black over draw buffer 0 of the bound draw framebuffer, only
// inside the rectangle: a clear ignores the viewport, and the host's picture
// around its viewport must stay. Viewport 0's scissor box bounds it, and the
// host's box comes back when the call ends. Far cheaper than drawing the
// same zeros on a software rasteriser, which fills a cleared block as memory.
void ClearRectToZero(GLint x, GLint y, GLsizei width, GLsizei height);

// Sets viewport 0 alone, where glViewport would set every viewport the
// host has.
inline void SetViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    vyxgl::glViewportIndexedf(0, static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(width),
                              static_cast<GLfloat>(height));
}

} // namespace ffglqs
