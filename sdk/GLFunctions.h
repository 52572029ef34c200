/*
 * Gives the plugin its own GL types, enumerants and function pointers, all driven by one macro
 * list. VYX_GL_FUNCTIONS is expanded here into extern declarations and in the loader into
 * definitions, a temporary table, the lookups and the final assignments, so one entry keeps them
 * all in step. The pointers start null and are filled by LoadGLFunctions, which must succeed
 * before any GL call is made. The optional features in extras are looked up last, because that
 * search itself calls GL through the new pointers.
 */
#pragma once
// The OpenGL 4.1 core entry points the plugin calls, loaded by us from the
// host's driver at the first instantiation. The plugin links to no GL
// library: a host may have loaded its GL privately, and on Windows every
// entry point past 1.1 has to be fetched from the current context anyway.
//
// Functions live in namespace vyxgl as function pointers, so they never clash
// with a GL library's exported symbols in the same process. A unit that uses
// them says `using namespace vyxgl;` and must not include a system GL header.

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(_WIN32)
// On 32-bit Windows the driver's functions pop their own arguments, so a pointer type without this
// convention would unbalance the stack at each call. 64-bit Windows has one convention and ignores
// it.
#define VYX_GLAPI __stdcall
#else
#define VYX_GLAPI
#endif

// These types stay at global scope while the functions are in vyxgl. Their widths must match the
// driver's binary interface: the loader casts raw addresses to the listed signatures, so the
// compiler cannot catch a mismatch.
typedef unsigned int GLenum;
// One byte wide. Boolean queries write their results in this size, so the destination must be an
// array of this type and not of int.
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef int GLint;
typedef int GLsizei;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef char GLchar;
// glGetStringi returns text as unsigned bytes, which is why the extension search casts it to char
// before calling strcmp.
typedef unsigned char GLubyte;
// As wide as a pointer, so a 64-bit build can pass buffer sizes beyond the range of GLsizei.
typedef std::ptrdiff_t GLsizeiptr;
typedef std::ptrdiff_t GLintptr;
typedef std::int64_t GLint64;
// Timer queries count nanoseconds. 32 unsigned bits would wrap after about 4.29 seconds, so
// timestamps need this type.
typedef std::uint64_t GLuint64;

// Enumerants, spelled as the GL registry spells them.
#define GL_FALSE 0
#define GL_TRUE 1
// glGetError returns one recorded error and clears it, so draining older errors means calling it
// until this value comes back.
#define GL_NO_ERROR 0
#define GL_TRIANGLES 0x0004
#define GL_COLOR_BUFFER_BIT 0x00004000
// Names a buffer for glClearBufferfv. It is not interchangeable with GL_COLOR_BUFFER_BIT, which is
// a mask bit for glClear and glBlitFramebuffer.
#define GL_COLOR 0x1800
// A query writes four integers, x, y, width and height, so the destination needs room for all of
// them.
#define GL_VIEWPORT 0x0BA2
// Pixel rows in client memory start at multiples of this value, 4 by default. A row of three
// one-byte pixels is therefore read as 4 bytes unless the alignment is set to 1.
#define GL_UNPACK_ALIGNMENT 0x0CF5
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_MAX_TEXTURE_SIZE 0x0D33
#define GL_TEXTURE_2D 0x0DE1
#define GL_UNSIGNED_BYTE 0x1401
#define GL_FLOAT 0x1406
#define GL_RGBA 0x1908
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
// Chooses what a shader reads as alpha without touching the stored texels: GL_ONE makes it read as
// 1, GL_RED repeats the red channel.
#define GL_TEXTURE_SWIZZLE_A 0x8E45
#define GL_RED 0x1903
// A sized storage format, for the internalformat argument of glTexImage2D. GL_RGBA describes the
// layout of the pixels passed in by the caller.
#define GL_RGBA8 0x8058
// Reports the binding of the active unit only, so saving several units means calling
// glActiveTexture before each query.
#define GL_TEXTURE_BINDING_2D 0x8069
#define GL_CLAMP_TO_EDGE 0x812F
// Unit enumerants are consecutive: unit 3 is 0x84C3. glActiveTexture takes this form, while
// glBindSampler and sampler uniforms take the plain index 3.
#define GL_TEXTURE0 0x84C0
#define GL_ACTIVE_TEXTURE 0x84E0
#define GL_VERTEX_ARRAY_BINDING 0x85B5
// Takes 16 bytes per texel, so a 1920 by 1080 texture needs 33,177,600 bytes, four times as much
// as GL_RGBA8.
#define GL_RGBA32F 0x8814
#define GL_R32F 0x822E
#define GL_RG32F 0x8230
#define GL_R16F 0x822D
// Normalised integer storage: values are clamped to 0..1 and kept in steps of 1/65535. GL_R16F
// keeps negative values and values above 1, but with steps that grow with the magnitude.
#define GL_R16 0x822A
#define GL_RGBA16F 0x881A
#define GL_RGBA16 0x805B
#define GL_ARRAY_BUFFER 0x8892
// This binding belongs to the context and not to the vertex array object, so rebinding a vertex
// array does not bring it back.
#define GL_ARRAY_BUFFER_BINDING 0x8894
#define GL_STATIC_DRAW 0x88E4
#define GL_FRAGMENT_SHADER 0x8B30
#define GL_VERTEX_SHADER 0x8B31
// glCompileShader returns nothing; failure shows only when this is queried with glGetShaderiv.
// Linking works the same way through GL_LINK_STATUS.
#define GL_COMPILE_STATUS 0x8B81
#define GL_LINK_STATUS 0x8B82
// The length includes the terminating null character, and is 0 when there is no log.
#define GL_INFO_LOG_LENGTH 0x8B84
// Counts the uniforms that survived linking. The indices below this count are for
// glGetActiveUniform and are not the locations that glUniform calls take.
#define GL_ACTIVE_UNIFORMS 0x8B86
#define GL_ACTIVE_UNIFORM_MAX_LENGTH 0x8B87
#define GL_CURRENT_PROGRAM 0x8B8D
#define GL_FRAMEBUFFER_BINDING 0x8CA6
// Has the same value as GL_FRAMEBUFFER_BINDING, so either name reads the draw binding. The read
// binding has to be queried separately.
#define GL_DRAW_FRAMEBUFFER_BINDING 0x8CA6
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_DRAW_FRAMEBUFFER 0x8CA9
#define GL_READ_FRAMEBUFFER_BINDING 0x8CAA
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_MAX_DRAW_BUFFERS 0x8824
// Reading the result waits until the GPU has finished the query. Asking for
// GL_QUERY_RESULT_AVAILABLE first lets a caller come back later without stalling.
#define GL_QUERY_RESULT 0x8866
#define GL_QUERY_RESULT_AVAILABLE 0x8867
// Used between glBeginQuery and glEndQuery, and only one such query can be active at a time.
// GL_TIMESTAMP goes through glQueryCounter and has no such limit.
#define GL_TIME_ELAPSED 0x88BF
#define GL_TIMESTAMP 0x8E28
// Binding to this target replaces both the draw and the read framebuffer, so code that must keep
// one of them has to use the separate targets.
#define GL_FRAMEBUFFER 0x8D40
#define GL_GEOMETRY_SHADER 0x8DD9
// Held per draw buffer: glEnable switches it for all of them, glEnablei for one. A single
// glIsEnabled therefore cannot describe buffers that differ.
#define GL_BLEND 0x0BE2
#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_ALPHA 0x0302
// Paired with GL_SRC_ALPHA it gives the usual mix: at source alpha 0.25 the result is 0.25 of the
// source plus 0.75 of the destination.
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#define GL_FUNC_ADD 0x8006
// With the minimum and maximum equations the blend factors are ignored and the raw source and
// destination values are compared.
#define GL_MIN 0x8007
#define GL_MAX 0x8008
#define GL_FUNC_SUBTRACT 0x800A
#define GL_BLEND_DST_RGB 0x80C8
#define GL_BLEND_SRC_RGB 0x80C9
#define GL_BLEND_DST_ALPHA 0x80CA
#define GL_BLEND_SRC_ALPHA 0x80CB
#define GL_BLEND_EQUATION_RGB 0x8009
#define GL_BLEND_EQUATION_ALPHA 0x883D
// While a buffer is bound here, the pixel pointer of glTexImage2D and glTexSubImage2D is a byte
// offset into it. A null pointer then means offset 0, not an absence of data.
#define GL_PIXEL_UNPACK_BUFFER 0x88EC
#define GL_PIXEL_UNPACK_BUFFER_BINDING 0x88EF
// Also read for the active unit. A sampler bound to a unit overrides the filter and wrap settings
// of the texture itself.
#define GL_SAMPLER_BINDING 0x8919
// The query yields four booleans. The mask limits glClear as well as draws, so a channel left
// masked keeps its old contents through a clear.
#define GL_COLOR_WRITEMASK 0x0C23
// A compatibility context returns two values, front and back, so the destination should hold two
// integers.
#define GL_POLYGON_MODE 0x0B40
#define GL_FILL 0x1B02
#define GL_FRONT_AND_BACK 0x0408
#define GL_CULL_FACE 0x0B44
// The scissor box cuts clears and framebuffer blits as well as draws, so a leftover box can leave
// part of a target untouched.
#define GL_SCISSOR_TEST 0x0C11
#define GL_SCISSOR_BOX 0x0C10
// While enabled, primitives are dropped before rasterization and clears are ignored too, so
// nothing reaches the target.
#define GL_RASTERIZER_DISCARD 0x8C89
#define GL_DEPTH_TEST 0x0B71
#define GL_STENCIL_TEST 0x0B90
// When this is on, the logical operation takes the place of blending.
#define GL_COLOR_LOGIC_OP 0x0BF2
#define GL_SAMPLE_ALPHA_TO_COVERAGE 0x809E
#define GL_SAMPLE_COVERAGE 0x80A0
#define GL_SAMPLE_MASK 0x8E51
// Affects only writes to sRGB-encoded attachments: a linear 0.5 is then stored as about 0.735.
// Other formats receive the value unchanged.
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#define GL_SAMPLE_SHADING 0x8C36
#define GL_PROVOKING_VERTEX 0x8E4F
#define GL_LAST_VERTEX_CONVENTION 0x8E4E
#define GL_TEXTURE_WIDTH 0x1000
#define GL_TEXTURE_HEIGHT 0x1001
#define GL_EXTENSIONS 0x1F03
// A core profile has no single extension string, so the names are fetched one by one with
// glGetStringi, from 0 up to this count.
#define GL_NUM_EXTENSIONS 0x821D
#define GL_MAJOR_VERSION 0x821B
#define GL_MINOR_VERSION 0x821C
// This state and GL_CLIP_DEPTH_MODE exist only where clip control does; querying them elsewhere
// raises a GL error.
#define GL_CLIP_ORIGIN 0x935C
#define GL_CLIP_DEPTH_MODE 0x935D
// Together with GL_NEGATIVE_ONE_TO_ONE this is GL's default clip convention.
#define GL_LOWER_LEFT 0x8CA1
#define GL_NEGATIVE_ONE_TO_ONE 0x935E
// Accepted only with the sRGB decode extension, so sampler set-up tests extras.srgbDecode before
// using it.
#define GL_TEXTURE_SRGB_DECODE_EXT 0x8A48
#define GL_SKIP_DECODE_EXT 0x8A4A

// Every entry point we call: return type, name, parameter list. Adding a
// call to the plugin means adding it here; a driver without it fails the
// instantiation instead of crashing on a null pointer later.
#define VYX_GL_FUNCTIONS(X)                                                                        \
    X(GLenum, glGetError, (void))                                                                  \
    X(void, glGetIntegerv, (GLenum pname, GLint * data))                                           \
    X(void, glGetBooleanv, (GLenum pname, GLboolean * data))                                       \
    X(void, glGetIntegeri_v, (GLenum target, GLuint index, GLint * data))                          \
    X(void, glGetBooleani_v, (GLenum target, GLuint index, GLboolean * data))                      \
    X(const GLubyte*, glGetStringi, (GLenum name, GLuint index))                                   \
    X(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint * params))  \
    X(void, glViewportIndexedf, (GLuint index, GLfloat x, GLfloat y, GLfloat w, GLfloat h))        \
    X(void, glScissorIndexed, (GLuint index, GLint left, GLint bottom, GLsizei width, GLsizei height)) \
    X(void, glScissorIndexedv, (GLuint index, const GLint* v))                                     \
    X(void, glEnablei, (GLenum cap, GLuint index))                                                 \
    X(void, glDisablei, (GLenum cap, GLuint index))                                                \
    X(GLboolean, glIsEnabledi, (GLenum cap, GLuint index))                                         \
    X(void, glColorMaski, (GLuint buf, GLboolean r, GLboolean g, GLboolean b, GLboolean a))        \
    X(void, glBlendEquationSeparatei, (GLuint buf, GLenum modeRGB, GLenum modeAlpha))              \
    X(void, glBlendFuncSeparatei, (GLuint buf, GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha,      \
                                   GLenum dstAlpha))                                               \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                         \
    X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                            \
    X(void, glClear, (GLbitfield mask))                                                            \
    X(void, glClearBufferfv, (GLenum buffer, GLint drawbuffer, const GLfloat* value))             \
    X(void, glFinish, (void))                                                                      \
    X(void, glEnable, (GLenum cap))                                                                \
    X(void, glDisable, (GLenum cap))                                                               \
    X(GLboolean, glIsEnabled, (GLenum cap))                                                        \
    X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a))                     \
    X(void, glPolygonMode, (GLenum face, GLenum mode))                                             \
    X(void, glProvokingVertex, (GLenum mode))                                                      \
    X(void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha))                           \
    X(void, glBlendFuncSeparate, (GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha)) \
    X(void, glPixelStorei, (GLenum pname, GLint param))                                            \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels)) \
    X(void, glActiveTexture, (GLenum texture))                                                     \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                        \
    X(void, glGenTextures, (GLsizei n, GLuint * textures))                                         \
    X(GLboolean, glIsTexture, (GLuint texture))                                                    \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                 \
    X(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei w, GLsizei h, \
                           GLint border, GLenum format, GLenum type, const void* pixels))          \
    X(void, glTexSubImage2D, (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,  \
                              GLenum format, GLenum type, const void* pixels))                     \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                           \
    X(void, glGenSamplers, (GLsizei n, GLuint * samplers))                                         \
    X(void, glDeleteSamplers, (GLsizei n, const GLuint* samplers))                                 \
    X(void, glSamplerParameteri, (GLuint sampler, GLenum pname, GLint param))                      \
    X(void, glBindSampler, (GLuint unit, GLuint sampler))                                          \
    X(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers))                                 \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                         \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                \
    X(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget,           \
                                     GLuint texture, GLint level))                                 \
    X(GLenum, glCheckFramebufferStatus, (GLenum target))                                           \
    X(void, glDrawBuffers, (GLsizei n, const GLenum* bufs))                                        \
    X(void, glBlitFramebuffer, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,    \
                                GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)) \
    X(GLuint, glCreateShader, (GLenum type))                                                       \
    X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string,            \
                             const GLint* length))                                                 \
    X(void, glCompileShader, (GLuint shader))                                                      \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params))                          \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * log))  \
    X(void, glDeleteShader, (GLuint shader))                                                       \
    X(GLuint, glCreateProgram, (void))                                                             \
    X(void, glAttachShader, (GLuint program, GLuint shader))                                       \
    X(void, glDetachShader, (GLuint program, GLuint shader))                                       \
    X(void, glLinkProgram, (GLuint program))                                                       \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params))                        \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * log)) \
    X(void, glDeleteProgram, (GLuint program))                                                     \
    X(void, glUseProgram, (GLuint program))                                                        \
    X(void, glGetActiveUniform, (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length,  \
                                 GLint * size, GLenum * type, GLchar * name))                      \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))                           \
    X(void, glUniform1f, (GLint location, GLfloat v0))                                             \
    X(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                                 \
    X(void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))         \
    X(void, glUniform1i, (GLint location, GLint v0))                                               \
    X(void, glUniform2i, (GLint location, GLint v0, GLint v1))                                     \
    X(void, glGenVertexArrays, (GLsizei n, GLuint * arrays))                                       \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays))                               \
    X(void, glBindVertexArray, (GLuint array))                                                     \
    X(void, glGenBuffers, (GLsizei n, GLuint * buffers))                                           \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                   \
    X(void, glBindBuffer, (GLenum target, GLuint buffer))                                          \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))        \
    X(void, glVertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized,   \
                                    GLsizei stride, const void* pointer))                          \
    X(void, glEnableVertexAttribArray, (GLuint index))                                             \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                               \
    X(void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instances))   \
    X(void, glGenQueries, (GLsizei n, GLuint * ids))                                               \
    X(GLboolean, glIsQuery, (GLuint id))                                                           \
    X(void, glDeleteQueries, (GLsizei n, const GLuint* ids))                                       \
    X(void, glBeginQuery, (GLenum target, GLuint id))                                              \
    X(void, glEndQuery, (GLenum target))                                                           \
    X(void, glQueryCounter, (GLuint id, GLenum target))                                            \
    X(void, glGetQueryObjectiv, (GLuint id, GLenum pname, GLint * params))                         \
    X(void, glGetQueryObjectui64v, (GLuint id, GLenum pname, GLuint64 * params))

namespace vyxgl {

// The entry glFinish expands to an extern pointer named glFinish that takes no arguments. The
// parameter list carries its own parentheses in the table, so its commas do not split the macro's
// arguments.
#define VYX_GL_DECLARE(ret, name, params) extern ret(VYX_GLAPI* name) params;
VYX_GL_FUNCTIONS(VYX_GL_DECLARE)
#undef VYX_GL_DECLARE

// Resolves every entry point through the platform's proc-address function of
// the current context. On failure `missing` names the first function that
// could not be found and every pointer is left as it was.
bool LoadGLFunctions(std::string& missing);

// What the context offers beyond GL 4.1 core, looked for once when the
// functions are loaded: glClipControl (core from 4.5, an extension before)
// and skipping sRGB decoding on a sampler. A pointer stays null where the
// driver lacks the function, whatever its proc-address lookup returns.
struct GLExtras {
    // Test for null before calling. A 4.5 context qualifies by version and a 4.1 context only by
    // listing GL_ARB_clip_control; the address is looked up only after one of these holds.
    void(VYX_GLAPI* glClipControl)(GLenum origin, GLenum depth) = nullptr;
    // Guards a sampler parameter, not a function, so a flag is enough and there is no pointer to
    // load.
    bool srgbDecode = false;
};
// One record shared by the whole library, like the function pointers. A successful load resets it
// before filling it, so nothing carries over from an earlier context; a failed load leaves it as
// it was.
extern GLExtras extras;

} // namespace vyxgl
