#pragma once
// The last few kilobytes a child program wrote to stderr: filled by the
// thread that drains the pipe, read by whoever reports the child's failure.

#include <cstddef>
#include <mutex>
#include <string>

namespace vyx::host {

class StderrTail {
public:
    // Enough for ffmpeg's last few complaints, however long it talked before.
    static constexpr std::size_t kBytes = 4096;

    void Append(const char* bytes, std::size_t size);
    std::string Text() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::string text_;
};

} // namespace vyx::host
