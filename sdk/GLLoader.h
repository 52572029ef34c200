#pragma once
// The platform's way to find a GL entry point of the current context.

namespace vyx {

// Returns the address of the named GL function for the context current on
// this thread, or null when the driver does not have it.
void* GetGLProcAddress(const char* name);

// The context current on this thread as an opaque handle (null when none):
// objects that contexts do not share, such as queries, must only be used in
// the context that made them.
void* CurrentGLContext();

} // namespace vyx
