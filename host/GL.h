#pragma once
// The host's view of OpenGL. On Linux the core-profile prototypes resolve by
// linking the system's libOpenGL (glvnd), which dispatches to whichever
// context is current. Windows' opengl32.dll exports only OpenGL 1.1, so there
// the host calls through its own table of entry points, filled when its
// context is created (GLFunctions_win.h); call sites are the same glFoo(...).

#if defined(_WIN32)
#include "host/GLFunctions_win.h"
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
