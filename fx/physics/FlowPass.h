#pragma once
// The optical flow of the subject on the physics grid (a quarter of the
// field's size each way), coarse to fine: the soft mask and luma are
// reduced onto the grid, then onto three levels of half the size each
// (down to about 15 texels across); the flow is measured at the coarsest
// level first, where a dancer's fastest step is about a texel a frame, and
// each finer level measures only what is left after the previous frame is
// moved by the flow found so far. The inside of a body, flat at the fine
// levels, keeps what its coarse levels saw, so the whole body moves with
// one velocity.

#include "fx/TargetSizes.h"
#include "sdk/FullScreenQuad.h"
#include "sdk/RenderTarget.h"
#include "sdk/ShaderProgram.h"

#include <string>

namespace vyx {

constexpr int kFlowLevels = 4;

// The physics grid for a field: about a quarter of it each way, each side
// even: 2 ceil(width / 8) x 2 ceil(height / 8).
Size PhysicsGridSize(Size field);
// The size of pyramid level `level` (0 the grid): half the level below,
// rounded up.
Size FlowLevelSize(Size grid, int level);

struct FlowPrograms {
    ffglqs::ShaderProgram reduce;     // field onto the grid
    ffglqs::ShaderProgram smooth;     // the grid's 1 2 1 smoothing
    ffglqs::ShaderProgram downsample; // a level onto the next
    ffglqs::ShaderProgram terms;      // gradient and warped change
    ffglqs::ShaderProgram solve;      // the window's flow
};

// The texts as compiled, of the two that share the tent.
std::string FlowReduceFragment();
std::string FlowDownsampleFragment();

bool CompileFlowPrograms(FlowPrograms& programs);
void ReleaseFlowPrograms(FlowPrograms& programs);

// The pyramid of the signal, one pair per level (this frame's and the
// previous one's, by the physics index), and each level's terms and flow;
// all full float. The grid's terms target also holds its unsmoothed signal
// on the way.
struct FlowTargets {
    ffglqs::RenderTarget signal[kFlowLevels][2];
    ffglqs::RenderTarget terms[kFlowLevels];
    ffglqs::RenderTarget flow[kFlowLevels];

    bool Exists() const;
};

// Makes every target anew for the grid of a field, the signal cleared to 0
// (false leaves them released); leaves the viewport at a level's size.
bool CreateFlowTargets(FlowTargets& targets, Size grid);
void ReleaseFlowTargets(FlowTargets& targets);
long long FlowTargetBytes(const FlowTargets& targets);

struct FlowInputs {
    GLuint maskField = 0;    // the stabilised mask field
    int written = 0;         // the pyramid slot of this frame; the other holds the previous frame's
    float dt = 1.0f / 60.0f; // the frame's time step
};

// Draws this frame's pyramid into slot `written`, then the flow from the
// coarsest level down; flow[0] then holds (uv per second, confidence,
// structure) on the grid and signal[0][written] (signal, soft mask).
// Nothing is drawn unless every target exists. Puts back the framebuffer
// bindings it found and leaves no program bound, the units it used empty
// and unit 0 active; the viewport is left at a level's size.
void DrawFlow(const FlowPrograms& programs, const ffglqs::FullScreenQuad& quad, const FlowTargets& targets,
              const FlowInputs& inputs);

} // namespace vyx
