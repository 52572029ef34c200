#pragma once
// A progress bar on stderr that appears only once a render has taken more
// than a second, and only on a terminal (logs get no carriage returns).

#include <chrono>

namespace vyx::host {

class ProgressBar {
public:
    explicit ProgressBar(int total);
    void Update(int done);
    // Ends the bar's line, so whatever is printed next starts on its own.
    void Finish();

private:
    int total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

} // namespace vyx::host
