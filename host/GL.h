#pragma once
// The host's view of OpenGL: core-profile prototypes resolved by linking the
// system's libOpenGL (glvnd), which dispatches to whichever context is current.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
