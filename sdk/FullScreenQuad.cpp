/*
 * Owns the vertex array and buffer of one quad that passes draw with their own shaders. Initialise
 * must succeed before either draw; it frees old objects first, so calling it again doesn't leak.
 * Release zeroes both names, so a second call does nothing, and it needs the GL context that made
 * them.
 */
#include "sdk/FullScreenQuad.h"

using namespace vyxgl;

namespace ffglqs {
namespace {

// x, y, u, v per vertex; z and w of the position come from the attribute
// defaults 0 and 1.
const GLfloat kVertices[6][4] = {
    {-1.0f, -1.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
    {-1.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},  {-1.0f, 1.0f, 0.0f, 1.0f},
};

} // namespace

bool FullScreenQuad::Initialise()
{
    Release();
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    if (vertexArray == 0 || vertexBuffer == 0) {
        Release();
        return false;
    }
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    const GLsizei stride = sizeof(kVertices[0]);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(0);
    // A vertex is four floats, so the stride is 16 bytes and the texture coordinate starts 8 bytes
    // in, after x and y.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(1);
    // The attributes already recorded their buffer, so unbinding it afterwards leaves the vertex
    // array intact.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void FullScreenQuad::Draw() const
{
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void FullScreenQuad::DrawInstanced(int instances) const
{
    glBindVertexArray(vertexArray);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, instances);
    glBindVertexArray(0);
}

void FullScreenQuad::Release()
{
    if (vertexBuffer != 0)
        glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray != 0)
        glDeleteVertexArrays(1, &vertexArray);
    vertexBuffer = 0;
    vertexArray = 0;
}

} // namespace ffglqs
