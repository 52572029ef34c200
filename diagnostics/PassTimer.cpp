#include "diagnostics/PassTimer.h"

#include "sdk/GLFunctions.h"
#include "sdk/GLLoader.h"

#include <cstdlib>

using namespace vyxgl;

namespace vyx {
namespace {

// One process-wide record, shared by all instances. Query objects belong
// to the GL context that made them and are never shared between contexts,
// so the timer belongs to one context at a time, the first that uses it:
// frames rendered in any other context are neither timed nor counted, and
// never touch the queries. A host that renders in one context, as most do,
// sees every frame. When the owner renders nothing while other contexts
// render three seconds' worth of frames at 30 per second, it is taken to be
// gone (a host that re-created its context) and the next context that
// renders takes the timer over with queries of its own.
struct PassTimerState {
    bool enabled = false;
    bool queriesCreated = false;
    bool queriesBegun = false;
    void* context = nullptr; // the context the queries belong to
    GLuint queries[kPassCount] = {};
    bool pending[kPassCount] = {};
    double accumulated[kPassCount] = {};
    int openIndex = -1;
    int frameCounter = 0;
    int foreignFrames = 0; // frames of other contexts since the owner's last
    std::FILE* out = stderr;
};

constexpr int kOwnerGoneAfter = 90;

PassTimerState& Timer()
{
    static PassTimerState timer;
    return timer;
}

// Read once, when the library is loaded.
const bool kSwitchedOnAtLoad = [] {
    Timer().enabled = std::getenv("FX_PASS_TIMES") != nullptr;
    return Timer().enabled;
}();

// Makes this context the owner with new queries. The old ones are left to
// their context, which is gone or no longer renders.
void TakeOver(PassTimerState& timer, void* context)
{
    glGenQueries(kPassCount, timer.queries);
    timer.queriesCreated = true;
    timer.queriesBegun = false;
    timer.context = context;
    timer.openIndex = -1;
    timer.foreignFrames = 0;
    for (bool& pending : timer.pending)
        pending = false;
}

// True when this frame's context may use the queries, making them first if
// need be.
bool InOwnContext(PassTimerState& timer)
{
    void* context = CurrentGLContext();
    if (context == nullptr)
        return false;
    if (!timer.queriesCreated || (context != timer.context && timer.foreignFrames >= kOwnerGoneAfter)) {
        TakeOver(timer, context);
        return true;
    }
    if (context != timer.context)
        return false;
    // A new context at the address of a destroyed owner has the same handle
    // but none of its query objects.
    if (timer.queriesBegun && !glIsQuery(timer.queries[kPassStab]))
        TakeOver(timer, context);
    return true;
}

void EndOpenQuery(PassTimerState& timer)
{
    if (timer.openIndex >= 0) {
        glEndQuery(GL_TIME_ELAPSED);
        timer.openIndex = -1;
    }
}

} // namespace

bool PassTimerEnabled()
{
    return Timer().enabled;
}

void BeginPassTimer(int index)
{
    PassTimerState& timer = Timer();
    if (!timer.enabled || index < 0 || index >= kPassCount || !InOwnContext(timer))
        return;
    EndOpenQuery(timer);
    glBeginQuery(GL_TIME_ELAPSED, timer.queries[index]);
    timer.pending[index] = true;
    timer.openIndex = index;
    timer.queriesBegun = true;
}

void ReportPassTimes()
{
    PassTimerState& timer = Timer();
    if (!timer.enabled || !timer.queriesCreated)
        return;
    if (CurrentGLContext() != timer.context) {
        ++timer.foreignFrames;
        return;
    }
    timer.foreignFrames = 0;
    EndOpenQuery(timer);
    for (int index = 0; index < kPassCount; ++index) {
        if (!timer.pending[index])
            continue;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(timer.queries[index], GL_QUERY_RESULT, &nanoseconds);
        timer.accumulated[index] += static_cast<double>(nanoseconds) / 1e6;
        timer.pending[index] = false;
    }
    if (++timer.frameCounter % 30 != 0)
        return;
    // A section that did not run in some frames still divides by 30: the
    // figures are milliseconds per frame.
    const double* ms = timer.accumulated;
    std::fprintf(timer.out,
                 "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
                 ms[0] / 30, ms[1] / 30, ms[2] / 30, ms[3] / 30, ms[4] / 30, ms[5] / 30, ms[6] / 30, ms[7] / 30);
    std::fflush(timer.out);
    for (double& value : timer.accumulated)
        value = 0.0;
}

void ResetPassTimerForTesting(bool enabled, std::FILE* out)
{
    (void)kSwitchedOnAtLoad;
    Timer() = PassTimerState{};
    Timer().enabled = enabled;
    Timer().out = out != nullptr ? out : stderr;
}

} // namespace vyx
