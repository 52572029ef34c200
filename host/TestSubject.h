#pragma once
// The built-in moving test subject: a walking, waving figure made of soft
// capsules with an anti-aliased alpha edge on a transparent background, so
// every part of an effect that follows a subject has something to follow.

#include "host/Image.h"

namespace vyx::host {

struct TestSubjectOptions {
    // Composite the figure over an opaque dark background, for luma keys:
    // the background stays below 12% luma, the figure above 25%.
    bool opaqueBackground = false;
};

// One frame (premultiplied, bottom-up). The same frame number, size and
// frame rate always give the same pixels; the figure is sized from the
// picture's height (and width, when narrow) so any size or aspect works.
Image RenderTestSubject(int frame, int width, int height, double fps, const TestSubjectOptions& options = {});

} // namespace vyx::host
