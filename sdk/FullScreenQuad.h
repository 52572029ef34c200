#pragma once
// Two triangles over clip space -1..1: attribute 0 the position, attribute 1
// the texture coordinate, (0, 0) at the lower left and (1, 1) at the upper
// right. Its vertex array is bound only for the draw.

#include "sdk/GLFunctions.h"

namespace ffglqs {

class FullScreenQuad {
public:
    bool Initialise();
    void Draw() const;
    // The quad `instances` times; the vertex shader places each instance.
    void DrawInstanced(int instances) const;
    void Release();
    bool IsReady() const { return vertexArray != 0; }

private:
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
};

} // namespace ffglqs
