#pragma once
// A linked GL program and the locations of its active uniforms, looked up
// once after linking so setting a uniform by name costs a map search and no
// GL query.

#include "sdk/GLFunctions.h"

#include <map>
#include <string>
#include <string_view>

namespace ffglqs {

class ShaderProgram {
public:
    // Compiles and links. On failure the stage's prefix and the driver's
    // log go to the standard error stream and the system debug output, the
    // partial program is deleted and false is returned. A program that
    // already exists is released first.
    bool Compile(const std::string& vertexSource, const std::string& fragmentSource);
    void Release();

    bool IsReady() const { return program != 0; }
    GLuint Handle() const { return program; }

    // -1 when the program has no active uniform of that name (the compiler
    // removes the ones the code does not read).
    GLint Location(std::string_view name) const;

    // Setters act on the program bound at the time of the call.
    void SetSampler(std::string_view name, int unit) const;
    void SetFloat(std::string_view name, float value) const;
    void SetVec2(std::string_view name, float x, float y) const;
    void SetVec4(std::string_view name, float x, float y, float z, float w) const;
    void SetInt(std::string_view name, int value) const;

private:
    void CacheUniformLocations();

    GLuint program = 0;
    std::map<std::string, GLint, std::less<>> locations;
};

} // namespace ffglqs
