/*
 * Runs the child with posix_spawnp and plain pipes. StartChild makes the pipes, spawns, closes the
 * child's ends on this side, then stores ours in Impl and starts a thread that copies stderr into
 * the tail. The caller meanwhile moves data through Write and Read. A run ends in Wait, which
 * closes stdin, reaps the child, joins the thread and closes the other pipes; Kill goes through it
 * too.
 */
#include "host/Subprocess.h"
#include "host/StderrTail.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vyx::host {
namespace {


// Resetting to -1 makes a second call do nothing, so closeAll may run after some ends are already
// closed.
void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A pipe whose ends are not inherited by any child but the one we hand
// them to explicitly (posix_spawn's dup2 clears the flag on the copy).
bool MakePipe(int ends[2])
{
    return pipe2(ends, O_CLOEXEC) == 0;
}

} // namespace

struct Subprocess::Impl {
    // Doubles as the running mark: set once the spawn succeeds, back to -1 in Wait.
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int errors = -1;
    int exitCode = -1;
    std::thread drain;
    StderrTail tail;

    // Returns at the end of the pipe or on an error; errors must stay open until this thread is
    // joined.
    void Drain()
    {
        char buffer[1024];
        for (;;) {
            const ssize_t n = read(errors, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            tail.Append(buffer, static_cast<std::size_t>(n));
        }
    }
};

Subprocess::Subprocess() : impl_(std::make_unique<Impl>()) {}

Subprocess::~Subprocess()
{
    if (Running())
        Kill();
}

bool Subprocess::StartChild(const std::string& program, const std::vector<std::string>& arguments, SubprocessPipes pipes,
    std::string& error, bool* notFound)
{
    // A child that dies while we write must become a failed write here,
    // not a SIGPIPE that ends vyx-render before it can clean up.
    std::signal(SIGPIPE, SIG_IGN);

    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* ends : {in, out, err}) {
            CloseFd(ends[0]);
            CloseFd(ends[1]);
        }
    };
    if ((pipes.input && !MakePipe(in)) || (pipes.output && !MakePipe(out)) || !MakePipe(err)) {
        // The message is built before closeAll, because close may overwrite errno.
        error = std::string("cannot create a pipe for ") + program + ": " + std::strerror(errno);
        closeAll();
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes.input)
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (pipes.output)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    // The child starts with default signal handling, whatever we ignore.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    // argv needs writable pointers, and these stay valid because copies is complete before the
    // first one is taken.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int result = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // If we kept a write end open, our reads of stdout and stderr would never reach their end.
    CloseFd(in[0]);
    CloseFd(out[1]);
    CloseFd(err[1]);
    // posix_spawnp returns the error number itself, not through errno.
    if (result != 0) {
        if (notFound)
            *notFound = result == ENOENT;
        error = result == ENOENT ? program + " was not found (is it installed and on PATH?)"
                                 : "cannot start " + program + ": " + std::strerror(result);
        closeAll();
        return false;
    }
    impl_->pid = pid;
    impl_->input = in[1];
    impl_->output = out[0];
    impl_->errors = err[0];
    impl_->exitCode = -1;
    impl_->tail.Clear();
    // Assigning over a joinable thread would terminate the program; Start's Running check means
    // Wait has joined the last one.
    impl_->drain = std::thread([impl = impl_.get()] { impl->Drain(); });
    return true;
}

bool Subprocess::Write(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // A pipe may take only part of the data, so the loop goes on from there. Without an input
    // pipe, only a size of 0 succeeds.
    while (size > 0 && impl_->input >= 0) {
        const ssize_t n = write(impl_->input, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return size == 0;
}

std::size_t Subprocess::Read(void* data, std::size_t size)
{
    char* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size && impl_->output >= 0) {
        const ssize_t n = read(impl_->output, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void Subprocess::CloseInput()
{
    CloseFd(impl_->input);
}

int Subprocess::Wait()
{
    if (impl_->pid < 0)
        return impl_->exitCode;
    // A child that reads stdin to its end would otherwise never exit, and waitpid would block.
    CloseFd(impl_->input);
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(impl_->pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    impl_->pid = -1;
    if (impl_->drain.joinable())
        impl_->drain.join();
    CloseFd(impl_->output);
    CloseFd(impl_->errors);
    // exit(3) gives 3; SIGKILL, signal 9, gives 128 + 9 = 137.
    if (waited < 0)
        impl_->exitCode = -1;
    else
        impl_->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return impl_->exitCode;
}

void Subprocess::Kill()
{
    // The check matters: kill with a pid of -1 signals every process we may signal. A child that
    // has already exited keeps its own code.
    if (impl_->pid >= 0)
        kill(impl_->pid, SIGKILL);
    Wait();
}

bool Subprocess::Running() const
{
    return impl_->pid >= 0;
}

std::string Subprocess::ErrorTail() const
{
    return impl_->tail.Text();
}

} // namespace vyx::host
