/*
 * Draws frame progress on one stderr line by going back to its start on each Update; Finish adds
 * the line break only if something was drawn.
 */
#include "host/ProgressBar.h"

#include "host/Terminal.h"

#include <cstdio>
#include <string>

namespace vyx::host {

// A total of at least 1 keeps the division in Update defined.
ProgressBar::ProgressBar(int total)
    : total_(total > 0 ? total : 1), enabled_(StderrIsTerminal()), start_(std::chrono::steady_clock::now())
{
}

void ProgressBar::Update(int done)
{
    if (!enabled_)
        return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (!shown_ && elapsed < 1.0)
        return;
    shown_ = true;
    constexpr int kWidth = 30;
    // 15 of 60 frames fill 7 of the 30 places; if they took 3 s, 9 s are left.
    const int filled = done * kWidth / total_;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(kWidth - filled), '.');
    const double remaining = done > 0 ? elapsed * (total_ - done) / done : 0.0;
    std::fprintf(stderr, "\r[%s] %d/%d frames, %.0f s left  ", bar.c_str(), done, total_, remaining);
    std::fflush(stderr);
}

void ProgressBar::Finish()
{
    if (shown_)
        std::fprintf(stderr, "\n");
    shown_ = false;
}

} // namespace vyx::host
