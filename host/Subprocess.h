#pragma once
// A child program (ffmpeg, ffprobe) started from an argument list, never
// through a shell, with its standard streams on pipes. Its stderr is drained
// in the background into a short tail, so a chatty child never blocks on a
// full pipe and a failure can still be reported in its own words.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vyx::host {

struct SubprocessPipes {
    bool input = false;  // the child's stdin is a pipe we write; else it reads nothing
    bool output = false; // the child's stdout is a pipe we read; else it is discarded
};

class Subprocess {
public:
    Subprocess();
    ~Subprocess(); // kills and reaps a child still running
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    // `program` is looked up on PATH when it holds no directory separator.
    // Each argument reaches the child exactly as given. False when the
    // program cannot be started; `notFound` tells a missing program apart.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, SubprocessPipes pipes,
        std::string& error, bool* notFound = nullptr);

    // Writes all of `data`; false once the child stopped reading (it exited
    // or closed its stdin).
    bool Write(const void* data, std::size_t size);
    // Reads until `size` bytes or the end of the child's stdout; returns the
    // number read (less than `size` only at the end or on an error).
    std::size_t Read(void* data, std::size_t size);
    // Closes our end of the child's stdin, which tells it the input is over.
    void CloseInput();
    // Waits for the child to exit and returns its exit code (128 + signal
    // number when a signal ended it, -1 when it could not be waited for).
    int Wait();
    // Ends the child at once and waits for it.
    void Kill();

    bool Running() const;
    // The last lines the child wrote to stderr (at most a few kilobytes).
    std::string ErrorTail() const;

private:
    // The platform's half of Start: the child started, nothing checked.
    bool StartChild(const std::string& program, const std::vector<std::string>& arguments, SubprocessPipes pipes,
        std::string& error, bool* notFound);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The last non-empty line of a child's stderr, trimmed, for one-line errors.
std::string LastLine(const std::string& text);

} // namespace vyx::host
