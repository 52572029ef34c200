#pragma once
// Windows: the OpenGL entry points the host calls, as pointers in namespace
// vyx::host, so host code says glFoo(...) exactly as on Linux. Include it
// through host/GL.h. It keeps windows.h out (its near, far, min and max
// macros would leak into every host unit).

#include <string>

// glcorearb.h includes windows.h just to learn the calling convention,
// unless APIENTRY is already defined; it is defined here for the header
// alone so a later windows.h defines its own without a clash.
#ifndef APIENTRY
#define APIENTRY __stdcall
#define VYX_HOST_DEFINED_APIENTRY
#endif
#include <GL/glcorearb.h>
#ifdef VYX_HOST_DEFINED_APIENTRY
#undef APIENTRY
#undef VYX_HOST_DEFINED_APIENTRY
#endif

// Every GL function the host calls, OpenGL 1.1 ones included, so no call
// site depends on which version brought a function. A host unit that calls
// one missing here does not compile on Windows: add it to the list.
#define VYX_HOST_GL_FUNCTIONS(X) \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture) \
    X(PFNGLATTACHSHADERPROC, glAttachShader) \
    X(PFNGLBINDBUFFERPROC, glBindBuffer) \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase) \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) \
    X(PFNGLBINDPROGRAMPIPELINEPROC, glBindProgramPipeline) \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) \
    X(PFNGLBINDSAMPLERPROC, glBindSampler) \
    X(PFNGLBINDTEXTUREPROC, glBindTexture) \
    X(PFNGLBINDTRANSFORMFEEDBACKPROC, glBindTransformFeedback) \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
    X(PFNGLBLENDCOLORPROC, glBlendColor) \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate) \
    X(PFNGLBLENDEQUATIONSEPARATEIPROC, glBlendEquationSeparatei) \
    X(PFNGLBLENDEQUATIONIPROC, glBlendEquationi) \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate) \
    X(PFNGLBLENDFUNCSEPARATEIPROC, glBlendFuncSeparatei) \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer) \
    X(PFNGLBUFFERDATAPROC, glBufferData) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
    X(PFNGLCLEARPROC, glClear) \
    X(PFNGLCLEARCOLORPROC, glClearColor) \
    X(PFNGLCLEARDEPTHPROC, glClearDepth) \
    X(PFNGLCLEARSTENCILPROC, glClearStencil) \
    X(PFNGLCOLORMASKPROC, glColorMask) \
    X(PFNGLCOLORMASKIPROC, glColorMaski) \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram) \
    X(PFNGLCREATESHADERPROC, glCreateShader) \
    X(PFNGLCULLFACEPROC, glCullFace) \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers) \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers) \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers) \
    X(PFNGLDELETESHADERPROC, glDeleteShader) \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures) \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays) \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc) \
    X(PFNGLDEPTHMASKPROC, glDepthMask) \
    X(PFNGLDEPTHRANGEPROC, glDepthRange) \
    X(PFNGLDEPTHRANGEINDEXEDPROC, glDepthRangeIndexed) \
    X(PFNGLDISABLEPROC, glDisable) \
    X(PFNGLDISABLEIPROC, glDisablei) \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays) \
    X(PFNGLENABLEPROC, glEnable) \
    X(PFNGLENABLEIPROC, glEnablei) \
    X(PFNGLENDQUERYPROC, glEndQuery) \
    X(PFNGLFINISHPROC, glFinish) \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
    X(PFNGLFRONTFACEPROC, glFrontFace) \
    X(PFNGLGENBUFFERSPROC, glGenBuffers) \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers) \
    X(PFNGLGENTEXTURESPROC, glGenTextures) \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
    X(PFNGLGETBOOLEANI_VPROC, glGetBooleani_v) \
    X(PFNGLGETBOOLEANVPROC, glGetBooleanv) \
    X(PFNGLGETERRORPROC, glGetError) \
    X(PFNGLGETFLOATI_VPROC, glGetFloati_v) \
    X(PFNGLGETFLOATVPROC, glGetFloatv) \
    X(PFNGLGETINTEGERI_VPROC, glGetIntegeri_v) \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv) \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv) \
    X(PFNGLGETQUERYIVPROC, glGetQueryiv) \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv) \
    X(PFNGLGETSTRINGPROC, glGetString) \
    X(PFNGLGETSTRINGIPROC, glGetStringi) \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
    X(PFNGLHINTPROC, glHint) \
    X(PFNGLISENABLEDPROC, glIsEnabled) \
    X(PFNGLISENABLEDIPROC, glIsEnabledi) \
    X(PFNGLLINEWIDTHPROC, glLineWidth) \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) \
    X(PFNGLLOGICOPPROC, glLogicOp) \
    X(PFNGLMINSAMPLESHADINGPROC, glMinSampleShading) \
    X(PFNGLPATCHPARAMETERIPROC, glPatchParameteri) \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei) \
    X(PFNGLPOINTPARAMETERFPROC, glPointParameterf) \
    X(PFNGLPOINTPARAMETERIPROC, glPointParameteri) \
    X(PFNGLPOINTSIZEPROC, glPointSize) \
    X(PFNGLPOLYGONMODEPROC, glPolygonMode) \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset) \
    X(PFNGLPRIMITIVERESTARTINDEXPROC, glPrimitiveRestartIndex) \
    X(PFNGLPROVOKINGVERTEXPROC, glProvokingVertex) \
    X(PFNGLREADPIXELSPROC, glReadPixels) \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage) \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
    X(PFNGLSAMPLECOVERAGEPROC, glSampleCoverage) \
    X(PFNGLSAMPLEMASKIPROC, glSampleMaski) \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf) \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri) \
    X(PFNGLSCISSORPROC, glScissor) \
    X(PFNGLSCISSORINDEXEDPROC, glScissorIndexed) \
    X(PFNGLSHADERSOURCEPROC, glShaderSource) \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc) \
    X(PFNGLSTENCILMASKPROC, glStencilMask) \
    X(PFNGLSTENCILOPPROC, glStencilOp) \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D) \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D) \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri) \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D) \
    X(PFNGLUNIFORM1IPROC, glUniform1i) \
    X(PFNGLUNIFORM2FPROC, glUniform2f) \
    X(PFNGLUSEPROGRAMPROC, glUseProgram) \
    X(PFNGLVIEWPORTPROC, glViewport) \
    X(PFNGLVIEWPORTINDEXEDFPROC, glViewportIndexedf)

namespace vyx::host {

#define VYX_HOST_GL_DECLARE(type, name) extern type name;
VYX_HOST_GL_FUNCTIONS(VYX_HOST_GL_DECLARE)
#undef VYX_HOST_GL_DECLARE

// Past GL 4.1, where the driver has it (null where it does not); whether
// the context may call it is for the version or extension list to say.
extern PFNGLCLIPCONTROLPROC glClipControl;

// Fills the table from the context current on this thread. When the driver
// lacks any function the table is left unusable, false is returned and
// `missing` lists the absent names.
bool LoadHostGL(std::string& missing);
// True after a LoadHostGL that found everything.
bool HostGLLoaded();

} // namespace vyx::host
