/*
 * Copies a texture onto the bound framebuffer with one shader program and a triangle generated
 * from the vertex index. Create must succeed before Draw is called, and Release returns the object
 * to its initial state so that Create can build it again. These calls need the OpenGL context
 * current.
 */
#include "host/CopyPass.h"

#include <vector>

namespace vyx::host {
namespace {

// One triangle that covers the viewport; no vertex buffer needed.
const char* const kVertexShader = R"(#version 410 core
out vec2 uv;
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Across the viewport uv runs from 0 to 1, and maxUV shrinks that to the used part of the texture:
// with a maxUV.x of 0.9375 the right edge samples at u = 0.9375.
const char* const kFragmentShader = R"(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = texture(inputTexture, uv * maxUV);
}
)";

// Returns a shader the caller must delete, or 0 with `error` set and the failed shader already
// deleted.
GLuint CompileStage(GLenum stage, const char* source, std::string& error)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte is kept, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("the copy shader does not compile: ") + log.data();
    glDeleteShader(shader);
    return 0;
}

} // namespace

bool CopyPass::Create(std::string& error)
{
    if (program_ != 0)
        return true;
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexShader, error);
    GLuint fragment = vertex != 0 ? CompileStage(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    // `fragment` is 0 after either stage fails, since a failed vertex stage skips the second
    // compile; a vertex shader that did compile must still be deleted here.
    if (fragment == 0) {
        if (vertex != 0)
            glDeleteShader(vertex);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // OpenGL keeps attached shaders alive until the program goes, so from here deleting the
    // program frees them too.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "the copy shader does not link";
        Release();
        return false;
    }
    maxUVLocation_ = glGetUniformLocation(program_, "maxUV");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "inputTexture"), 0);
    glUseProgram(0);
    // The core profile refuses to draw without a bound vertex array, even though this one has no
    // attributes.
    glGenVertexArrays(1, &vertexArray_);
    return true;
}

void CopyPass::Release()
{
    if (program_ != 0)
        glDeleteProgram(program_);
    if (vertexArray_ != 0)
        glDeleteVertexArrays(1, &vertexArray_);
    program_ = 0;
    vertexArray_ = 0;
    maxUVLocation_ = -1;
}

void CopyPass::Draw(GLuint texture, float maxU, float maxV)
{
    glUseProgram(program_);
    glUniform2f(maxUVLocation_, maxU, maxV);
    // Unit 0 is the one Create stored in the inputTexture sampler.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

} // namespace vyx::host
