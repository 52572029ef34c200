#pragma once
// What every fixed pass shares: its program is the shared full-screen
// vertex shader with one fragment text, and each draw binds its target over
// the whole of it, its program and its input textures, and puts all of it
// back afterwards.

#include "sdk/RenderTarget.h"
#include "sdk/ScopedBindings.h"
#include "sdk/ShaderProgram.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vyx {

bool CompileFixedPass(ffglqs::ShaderProgram& program, std::string_view fragmentText);

// A fragment text with a library text spliced in after its version line.
std::string WithLibrary(std::string_view fragmentText, std::string_view library);

// A pass that reads the host's picture gets fxCleanPM, the guard against
// texels that are no number or colour above alpha, after its version line.
std::string WithPictureGuard(std::string_view fragmentText);

// For the length of a scope: `target` bound for drawing with the viewport
// over all of it, `program` bound, and `textures` on units 0, 1, 2, ... in
// the order given. When the scope ends the framebuffer bindings found are
// back, no program is bound, the units are empty and unit 0 is active; the
// viewport stays at the target's size. Nothing is bound at all when the
// target does not exist, so a draw never lands in whatever framebuffer is
// bound, which may be the host's own picture.
class FixedPassDraw {
public:
    static constexpr int kMaxUnits = 8;

    FixedPassDraw(const ffglqs::ShaderProgram& program, const ffglqs::RenderTarget& target,
                  std::initializer_list<GLuint> textures);
    // The same with an explicit framebuffer of the given size, for draws
    // into several colour attachments at once.
    FixedPassDraw(const ffglqs::ShaderProgram& program, GLuint framebuffer, int width, int height,
                  std::initializer_list<GLuint> textures);
    ~FixedPassDraw();
    FixedPassDraw(const FixedPassDraw&) = delete;
    FixedPassDraw& operator=(const FixedPassDraw&) = delete;

    bool Ready() const { return framebuffer.has_value(); }

private:
    void Bind(const ffglqs::ShaderProgram& program, GLuint target, int width, int height,
              std::initializer_list<GLuint> textures);

    std::optional<ffglqs::ScopedFBOBinding> framebuffer;
    int boundUnits = 0;
};

} // namespace vyx

namespace vyx {

// A pass's `warm` uniform from its warm-up counter, which then counts down:
// 0 for the first two runs after a (re)start, so both halves of a ping-pong
// pair hold real content before the pass blends with its history.
inline float TakeWarmUp(std::int32_t& counter)
{
    const float warm = counter > 0 ? 0.0f : 1.0f;
    if (counter > 0)
        --counter;
    return warm;
}

} // namespace vyx
