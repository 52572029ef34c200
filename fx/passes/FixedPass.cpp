/*
 * Joins shader texts into programs, and holds the GL state of one draw for the length of a scope.
 * Both constructors test the target and then hand over to Bind, which fills the optional
 * framebuffer binding; Ready and the destructor go by that optional alone. Callers set their
 * uniforms and draw while the object lives, because its program is current only for that time.
 */
#include "fx/passes/FixedPass.h"

#include "EmbeddedText.h"
#include "sdk/HostGLState.h"

#include <string>

using namespace vyxgl;

namespace vyx {

bool CompileFixedPass(ffglqs::ShaderProgram& program, std::string_view fragmentText)
{
    return program.Compile(std::string(text::fx_fullscreen_vertex), std::string(fragmentText));
}

std::string WithLibrary(std::string_view fragmentText, std::string_view library)
{
    // GLSL allows only comments and blank space before #version, so the library goes after the
    // first newline: found at index 12, it makes split 13. A text without a newline gets the
    // library at its very end.
    const std::size_t lineEnd = fragmentText.find('\n');
    const std::size_t split = lineEnd == std::string_view::npos ? fragmentText.size() : lineEnd + 1;
    std::string text(fragmentText.substr(0, split));
    text += library;
    text += fragmentText.substr(split);
    return text;
}

std::string WithPictureGuard(std::string_view fragmentText)
{
    return WithLibrary(fragmentText, text::fx_passes_picture_guard);
}

FixedPassDraw::FixedPassDraw(const ffglqs::ShaderProgram& program, const ffglqs::RenderTarget& target,
                             std::initializer_list<GLuint> textures)
{
    if (target.Exists())
        Bind(program, target.Framebuffer(), target.Width(), target.Height(), textures);
}

FixedPassDraw::FixedPassDraw(const ffglqs::ShaderProgram& program, GLuint target, int width,
                             int height, std::initializer_list<GLuint> textures)
{
    if (target != 0 && width > 0 && height > 0)
        Bind(program, target, width, height, textures);
}

void FixedPassDraw::Bind(const ffglqs::ShaderProgram& program, GLuint target, int width, int height,
                         std::initializer_list<GLuint> textures)
{
    framebuffer.emplace(target);
    ffglqs::SetViewport(0, 0, width, height);
    glUseProgram(program.Handle());
    for (GLuint texture : textures) {
        // A texture of 0 still takes its unit, so later ones keep their places; beyond kMaxUnits
        // the rest of the list is left unbound.
        if (boundUnits == kMaxUnits)
            break;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(boundUnits++));
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glActiveTexture(GL_TEXTURE0);
}

FixedPassDraw::~FixedPassDraw()
{
    // An empty optional means Bind never ran, so the program and units belong to someone else and
    // stay untouched.
    if (!framebuffer)
        return;
    // Counting down makes unit 0 the last one activated.
    for (int unit = boundUnits - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    // The framebuffer bindings found come back when `framebuffer` ends.
}

} // namespace vyx
