/*
 * Builds a GL program from two source strings and sets its uniforms by name. Compile runs both
 * stages, links them and fills the location map only once the link has succeeded; the setters then
 * go through Location to that map. A failure at any stage reports the driver's log and leaves the
 * handle at 0 with an empty map. Compiling needs a current GL context.
 */
#include "sdk/ShaderProgram.h"

#include "sdk/DebugOutput.h"

#include <cstdio>
#include <vector>

using namespace vyxgl;

namespace ffglqs {
namespace {

// The prefix is joined to the log with nothing between them, so a separating space has to be part
// of the prefix.
void ReportError(const char* prefix, const std::string& log)
{
    const std::string message = std::string(prefix) + log + "\n";
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    vyx::WriteDebugOutput(message.c_str());
}

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null and is 0 when there is no log. The minimum
    // of one zeroed character keeps data() a valid empty string in that case.
    std::vector<GLchar> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<GLchar> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

// Returns the compiled shader, or 0 after reporting the failure.
GLuint CompileStage(GLenum stage, const std::string& source, const char* errorPrefix)
{
    GLuint shader = glCreateShader(stage);
    const GLchar* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    // The length is passed explicitly, so GL does not look for a terminator.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    // The log has to be read before the shader is deleted, since it goes with the object.
    ReportError(errorPrefix, ShaderLog(shader));
    glDeleteShader(shader);
    return 0;
}

} // namespace

bool ShaderProgram::Compile(const std::string& vertexSource, const std::string& fragmentSource)
{
    // The old program goes before anything is compiled, so a failed recompile leaves none rather
    // than the previous one.
    Release();
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, "Vertex Shader error: ");
    if (!vertex)
        return false;
    GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, "Fragment Shader error:");
    if (!fragment) {
        // No program owns the vertex shader yet, so it would leak if it were not deleted here.
        glDeleteShader(vertex);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // GL puts off deleting a shader while it is attached, so both are detached first. The linked
    // program keeps its own executable and no longer needs them.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // Release zeroes the handle, so the log is fetched first.
        ReportError("Program Link error:", ProgramLog(program));
        Release();
        return false;
    }
    CacheUniformLocations();
    return true;
}

void ShaderProgram::CacheUniformLocations()
{
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()),
                           &length, &size, &type, name.data());
        std::string uniform(name.data(), static_cast<size_t>(length));
        // A member of a uniform block is active but has no location: it is stored as -1, which the
        // setters skip.
        const GLint location = glGetUniformLocation(program, uniform.c_str());
        // Arrays are reported as "name[0]"; callers address them by name.
        const size_t bracket = uniform.find("[0]");
        // Only a "[0]" that ends the name is cut: "weights[0]" is stored as "weights" and as
        // "weights[0]", while "a[0].b" is stored only whole.
        if (bracket != std::string::npos && bracket + 3 == uniform.size())
            locations.emplace(uniform.substr(0, bracket), location);
        locations.emplace(std::move(uniform), location);
    }
}

void ShaderProgram::Release()
{
    if (program != 0)
        glDeleteProgram(program);
    program = 0;
    // The locations belonged to the deleted program and mean nothing for the next one.
    locations.clear();
}

GLint ShaderProgram::Location(std::string_view name) const
{
    // The map's transparent comparator lets a string_view be searched without building a
    // std::string.
    auto found = locations.find(name);
    return found == locations.end() ? -1 : found->second;
}

void ShaderProgram::SetSampler(std::string_view name, int unit) const
{
    // The value is the unit's index, 0 for GL_TEXTURE0, not the GL enum.
    SetInt(name, unit);
}

void ShaderProgram::SetFloat(std::string_view name, float value) const
{
    const GLint location = Location(name);
    // A name without a location is skipped silently, so callers may set uniforms the compiler
    // removed.
    if (location >= 0)
        glUniform1f(location, value);
}

void ShaderProgram::SetVec2(std::string_view name, float x, float y) const
{
    const GLint location = Location(name);
    if (location >= 0)
        glUniform2f(location, x, y);
}

void ShaderProgram::SetVec4(std::string_view name, float x, float y, float z, float w) const
{
    const GLint location = Location(name);
    if (location >= 0)
        glUniform4f(location, x, y, z, w);
}

void ShaderProgram::SetInt(std::string_view name, int value) const
{
    const GLint location = Location(name);
    if (location >= 0)
        glUniform1i(location, value);
}

} // namespace ffglqs
