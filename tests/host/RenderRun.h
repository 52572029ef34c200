#pragma once
// Runs vyx-render as a user does, in a child process with its own
// environment, and captures its exit code, stdout and stderr.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs vyx-render with the fake plugin (unless the case names another) and
// extra environment variables; stdout and stderr are captured separately.
inline RunResult RunRender(std::vector<std::string> args, const std::vector<std::string>& environment = {}, bool withFakePlugin = true)
{
    const auto folder = std::filesystem::path(testing::TempDir()) / "vyx_render_runs";
    std::filesystem::create_directories(folder);
    const auto outPath = folder / ("out_" + std::to_string(getpid()));
    const auto errPath = folder / ("err_" + std::to_string(getpid()));
    if (withFakePlugin)
        args.insert(args.begin(), {"--plugin", FAKE_PLUGIN_PATH});
    args.insert(args.begin(), VYX_RENDER_PATH);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (const std::string& variable : environment)
            putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

