#pragma once
// Values the frame's C++ and the shader text must agree on; the common
// library declares each under the same name, and a test reads it there.

namespace vyx {

// Where the input is transparent, a look that culls tiles draws nothing
// where the mask field's wide blur is below this: its faint tail reaches
// far beyond the subject, and drawing all of it would cost a wide band of
// tiles around every subject for nothing a screen can show. The look
// reads it as kFaintWideBlur, the tile culling from here.
constexpr float kFaintWideBlur = 1.0f / 128.0f;

} // namespace vyx
