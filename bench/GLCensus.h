#pragma once
// What the long-running benchmarks count: the process's memory and the GL
// objects alive in the current context.

#include "host/GL.h"

#include <string>

namespace vyx::bench {

struct Census {
    long residentKb = 0;
    long heapKb = 0; // malloc'd bytes in use, without the allocator's slack
    int textures = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int programs = 0;
    int shaders = 0;
    int queries = 0;
    int buffers = 0;
    int vertexArrays = 0;
    int samplers = 0;
    GLuint nextTexture = 0; // the name glGenTextures gives next, for the report
    GLuint nextProgram = 0;
};

// Drains the pipeline, then counts (see GLCensus.cpp for how).
Census TakeCensus();

void PrintHeader();
void PrintCensus(const std::string& label, const Census& c);
void PrintGrowth(const std::string& label, const Census& from, const Census& to);

} // namespace vyx::bench
