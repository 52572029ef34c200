#include "host/GLState.h"

#include <cstdio>
#include <string>

namespace vyx::host {
namespace {

struct TextureTarget {
    GLenum target;
    GLenum binding;
    const char* name;
};

constexpr TextureTarget kTextureTargets[] = {
    {GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D, "GL_TEXTURE_1D"},
    {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, "GL_TEXTURE_2D"},
    {GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D, "GL_TEXTURE_3D"},
    {GL_TEXTURE_1D_ARRAY, GL_TEXTURE_BINDING_1D_ARRAY, "GL_TEXTURE_1D_ARRAY"},
    {GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, "GL_TEXTURE_2D_ARRAY"},
    {GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE, "GL_TEXTURE_RECTANGLE"},
    {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP, "GL_TEXTURE_CUBE_MAP"},
    {GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, "GL_TEXTURE_CUBE_MAP_ARRAY"},
    {GL_TEXTURE_BUFFER, GL_TEXTURE_BINDING_BUFFER, "GL_TEXTURE_BUFFER"},
    {GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE, "GL_TEXTURE_2D_MULTISAMPLE"},
    {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, "GL_TEXTURE_2D_MULTISAMPLE_ARRAY"},
};

struct BufferTarget {
    GLenum target;
    GLenum binding;
    const char* name;
};

constexpr BufferTarget kBufferTargets[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, "GL_ARRAY_BUFFER binding"},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, "GL_UNIFORM_BUFFER binding"},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, "GL_PIXEL_PACK_BUFFER binding"},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, "GL_PIXEL_UNPACK_BUFFER binding"},
    {GL_DRAW_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER_BINDING, "GL_DRAW_INDIRECT_BUFFER binding"},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "GL_TRANSFORM_FEEDBACK_BUFFER binding"},
};

struct Capability {
    GLenum cap;
    const char* name;
};

constexpr Capability kCapabilities[] = {
    {GL_BLEND, "GL_BLEND"},
    {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
    {GL_CULL_FACE, "GL_CULL_FACE"},
    {GL_SCISSOR_TEST, "GL_SCISSOR_TEST"},
    {GL_STENCIL_TEST, "GL_STENCIL_TEST"},
};

struct EnumState {
    GLenum query;
    const char* name;
};

constexpr EnumState kEnumStates[] = {
    {GL_BLEND_SRC_RGB, "blend source RGB factor"},
    {GL_BLEND_DST_RGB, "blend destination RGB factor"},
    {GL_BLEND_SRC_ALPHA, "blend source alpha factor"},
    {GL_BLEND_DST_ALPHA, "blend destination alpha factor"},
    {GL_BLEND_EQUATION_RGB, "blend equation RGB"},
    {GL_BLEND_EQUATION_ALPHA, "blend equation alpha"},
    {GL_DEPTH_FUNC, "depth function"},
    {GL_FRONT_FACE, "front face"},
};

std::string EnumName(GLint value)
{
    switch (value) {
    case GL_ZERO: return "GL_ZERO";
    case GL_ONE: return "GL_ONE";
    case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_DST_ALPHA: return "GL_DST_ALPHA";
    case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
    case GL_SRC_COLOR: return "GL_SRC_COLOR";
    case GL_ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
    case GL_FUNC_ADD: return "GL_FUNC_ADD";
    case GL_FUNC_SUBTRACT: return "GL_FUNC_SUBTRACT";
    case GL_FUNC_REVERSE_SUBTRACT: return "GL_FUNC_REVERSE_SUBTRACT";
    case GL_MIN: return "GL_MIN";
    case GL_MAX: return "GL_MAX";
    case GL_LESS: return "GL_LESS";
    case GL_LEQUAL: return "GL_LEQUAL";
    case GL_GREATER: return "GL_GREATER";
    case GL_GEQUAL: return "GL_GEQUAL";
    case GL_EQUAL: return "GL_EQUAL";
    case GL_NOTEQUAL: return "GL_NOTEQUAL";
    case GL_ALWAYS: return "GL_ALWAYS";
    case GL_NEVER: return "GL_NEVER";
    case GL_FILL: return "GL_FILL";
    case GL_LINE: return "GL_LINE";
    case GL_POINT: return "GL_POINT";
    case GL_CCW: return "GL_CCW";
    case GL_CW: return "GL_CW";
    default: break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

std::string FormatValues(const GLStateSnapshot::Entry& entry)
{
    using Format = GLStateSnapshot::Format;
    std::string text;
    for (std::size_t i = 0; i < entry.values.size(); ++i) {
        const GLint v = entry.values[i];
        if (i > 0)
            text += entry.format == Format::Flag ? "/" : " ";
        switch (entry.format) {
        case Format::Integer: text += std::to_string(v); break;
        case Format::TextureUnit: text += "GL_TEXTURE" + std::to_string(v - GL_TEXTURE0); break;
        case Format::Flag: text += v != 0 ? "enabled" : "disabled"; break;
        case Format::Enum: text += EnumName(v); break;
        }
    }
    return text;
}

GLint GetInteger(GLenum query)
{
    // Stays 0 when no context is current and the call does nothing.
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

} // namespace

GLStateSnapshot GLStateSnapshot::Capture()
{
    GLStateSnapshot s;
    auto add = [&s](std::string name, Format format, std::vector<GLint> values) {
        s.entries_.push_back({std::move(name), format, std::move(values)});
    };
    add("draw framebuffer binding", Format::Integer, {GetInteger(GL_DRAW_FRAMEBUFFER_BINDING)});
    add("read framebuffer binding", Format::Integer, {GetInteger(GL_READ_FRAMEBUFFER_BINDING)});
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    add("viewport", Format::Integer, {viewport[0], viewport[1], viewport[2], viewport[3]});
    const GLint activeUnit = GetInteger(GL_ACTIVE_TEXTURE);
    add("active texture unit", Format::TextureUnit, {activeUnit});
    add("current program", Format::Integer, {GetInteger(GL_CURRENT_PROGRAM)});

    for (int unit = 0; unit < kCheckedTextureUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        for (const TextureTarget& t : kTextureTargets)
            add("texture unit " + std::to_string(unit) + ": " + t.name + " binding", Format::Integer, {GetInteger(t.binding)});
    }
    if (activeUnit != 0)
        glActiveTexture(static_cast<GLenum>(activeUnit));

    add("vertex array binding", Format::Integer, {GetInteger(GL_VERTEX_ARRAY_BINDING)});
    for (const BufferTarget& b : kBufferTargets)
        add(b.name, Format::Integer, {GetInteger(b.binding)});
    for (const Capability& c : kCapabilities)
        add(c.name, Format::Flag, {glIsEnabled(c.cap) == GL_TRUE ? 1 : 0});
    for (const EnumState& e : kEnumStates)
        add(e.name, Format::Enum, {GetInteger(e.query)});

    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    add("colour write mask", Format::Integer, {colourMask[0], colourMask[1], colourMask[2], colourMask[3]});
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    add("depth write mask", Format::Integer, {depthMask});
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    add("polygon mode", Format::Enum, {polygonMode[0]});
    return s;
}

std::vector<std::string> GLStateSnapshot::Differences(const GLStateSnapshot& before) const
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < entries_.size() && i < before.entries_.size(); ++i) {
        const Entry& now = entries_[i];
        const Entry& then = before.entries_[i];
        if (now.values != then.values)
            lines.push_back(now.name + " " + FormatValues(now) + ", expected " + FormatValues(then));
    }
    return lines;
}

void ResetHostGLState(GLuint framebuffer, GLint width, GLint height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glUseProgram(0);
    for (int unit = kCheckedTextureUnits - 1; unit >= 0; --unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        for (const TextureTarget& t : kTextureTargets)
            glBindTexture(t.target, 0);
    }
    glBindVertexArray(0);
    for (const BufferTarget& b : kBufferTargets)
        glBindBuffer(b.target, 0);
    for (const Capability& c : kCapabilities)
        glDisable(c.cap);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

std::string GLErrorName(GLenum code)
{
    switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "GL error " + std::to_string(code);
    }
}

} // namespace vyx::host
