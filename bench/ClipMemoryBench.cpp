// Whether vyx-render's memory stays flat however long a clip is: renders a
// short and a long generated clip with alpha through the built plugin,
// clip in and clip out, and reports each run's peak resident size.
//
// Usage: vyx_bench_clip_memory [SHORT] [LONG] [SIZE]
//   SHORT and LONG are frame counts (default 30 and 600), SIZE the picture
//   size (default 320x180). Needs ffmpeg on PATH. The peak of the long run
//   should match the short run's within a few MB: frames stream through
//   pipes one at a time, so nothing grows with the clip's length. The
//   exit status is 2 when a render failed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    long peakKb = 0;
    double seconds = 0;
};

// Runs a program and reports its own peak resident size (not ours).
Run RunChild(std::vector<std::string> args)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peakKb = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int shortFrames = argc > 1 ? std::atoi(argv[1]) : 30;
    const int longFrames = argc > 2 ? std::atoi(argv[2]) : 600;
    const std::string size = argc > 3 ? argv[3] : "320x180";
    if (shortFrames < 1 || longFrames < 1) {
        std::fprintf(stderr, "usage: vyx_bench_clip_memory [SHORT] [LONG] [WxH]\n");
        return 2;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("vyx_clip_memory_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    std::printf("clip memory: %s, vyx-render peak resident size, clip in and clip out\n", size.c_str());
    std::printf("%8s %12s %10s\n", "frames", "peak MB", "seconds");
    int status = 0;
    for (const int frames : {shortFrames, longFrames}) {
        const std::string in = (folder / ("in_" + std::to_string(frames) + ".mov")).string();
        const std::string out = (folder / ("out_" + std::to_string(frames) + ".mov")).string();
        // A moving test pattern with an alpha gradient, ProRes 4444.
        const Run made = RunChild({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
            "testsrc2=size=" + size + ":rate=30,format=yuva444p10le,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='255*X/W'",
            "-frames:v", std::to_string(frames), "-c:v", "prores_ks", "-profile:v", "4444", "file:" + in});
        if (made.exitCode != 0) {
            std::fprintf(stderr, "ffmpeg could not make the %d-frame clip (exit %d)\n", frames, made.exitCode);
            status = 2;
            break;
        }
        const Run render = RunChild({VYX_RENDER_PATH, "--input", in, "--out", out});
        if (render.exitCode != 0) {
            std::fprintf(stderr, "vyx-render failed on the %d-frame clip (exit %d)\n", frames, render.exitCode);
            status = 2;
        }
        std::printf("%8d %12.1f %10.1f\n", frames, render.peakKb / 1024.0, render.seconds);
    }
    std::filesystem::remove_all(folder);
    return status;
}
