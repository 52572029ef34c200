#include "bench/GLCensus.h"

#include <algorithm>
#include <cstdio>

#include <malloc.h>
#include <unistd.h>

namespace vyx::bench {
namespace {

// GL has no query for the number of live objects, so the census asks every
// name from 1 up to a limit whether it is an object of each kind. Mesa gives
// out the names of each kind from a counter that starts at 1 and only grows
// (22.x does not give a freed name out again), so every live name lies below
// the next name glGen would give. An instance takes about 20 texture and 63
// program and shader names, so a thousand cycles reach about 63000: the scan
// goes to 100000, or to twice the next name if that is further.
constexpr GLuint kScanLimit = 100000;

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapKb()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return static_cast<long>(mallinfo2().uordblks / 1024);
#else
    return 0;
#endif
}

// The name the next glGen of a kind would give; the probe is deleted again.
GLuint NextTextureName()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glDeleteTextures(1, &name);
    return name;
}

GLuint NextProgramName()
{
    const GLuint name = glCreateProgram();
    glDeleteProgram(name);
    return name;
}

} // namespace

Census TakeCensus()
{
    glFinish();
    Census c;
    c.residentKb = ResidentKb();
    c.heapKb = HeapKb();
    c.nextTexture = NextTextureName();
    c.nextProgram = NextProgramName();
    const GLuint limit = std::max({kScanLimit, 2 * c.nextTexture, 2 * c.nextProgram});
    for (GLuint name = 1; name < limit; ++name) {
        c.textures += glIsTexture(name) ? 1 : 0;
        c.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        c.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
        c.programs += glIsProgram(name) ? 1 : 0;
        c.shaders += glIsShader(name) ? 1 : 0;
        c.queries += glIsQuery(name) ? 1 : 0;
        c.buffers += glIsBuffer(name) ? 1 : 0;
        c.vertexArrays += glIsVertexArray(name) ? 1 : 0;
        c.samplers += glIsSampler(name) ? 1 : 0;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    return c;
}

void PrintHeader()
{
    std::printf("%-26s %9s %9s %5s %5s %5s %5s %5s %5s %5s %5s %5s %7s %7s\n", "", "rss kB", "heap kB", "tex",
                "fbo", "rbo", "prog", "shad", "query", "buf", "vao", "samp", "next t", "next p");
}

void PrintCensus(const std::string& label, const Census& c)
{
    std::printf("%-26s %9ld %9ld %5d %5d %5d %5d %5d %5d %5d %5d %5d %7u %7u\n", label.c_str(), c.residentKb,
                c.heapKb, c.textures, c.framebuffers, c.renderbuffers, c.programs, c.shaders, c.queries, c.buffers,
                c.vertexArrays, c.samplers, c.nextTexture, c.nextProgram);
    std::fflush(stdout);
}

void PrintGrowth(const std::string& label, const Census& from, const Census& to)
{
    std::printf("%-26s %+9ld %+9ld %+5d %+5d %+5d %+5d %+5d %+5d %+5d %+5d %+5d\n", label.c_str(),
                to.residentKb - from.residentKb, to.heapKb - from.heapKb, to.textures - from.textures,
                to.framebuffers - from.framebuffers, to.renderbuffers - from.renderbuffers,
                to.programs - from.programs, to.shaders - from.shaders, to.queries - from.queries,
                to.buffers - from.buffers, to.vertexArrays - from.vertexArrays, to.samplers - from.samplers);
    std::fflush(stdout);
}


} // namespace vyx::bench
