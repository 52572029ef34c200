#include "host/Subprocess.h"
#include "host/StderrTail.h"

#include "host/WindowsText_win.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace vyx::host {
namespace {

// Frames are megabytes: a roomy pipe lets us and the child move them in big
// steps instead of thousands of 4 KB hand-overs.
constexpr DWORD kFramePipeBytes = 1 << 20;
// One ReadFile or WriteFile moves at most a DWORD's worth.
constexpr std::size_t kMaxTransfer = 1 << 30;
// What a POSIX caller sees for a SIGKILLed child (128 + 9), so a killed
// child reads the same on every platform.
constexpr UINT kKilledExitCode = 137;

void CloseOne(HANDLE& handle)
{
    if (handle != nullptr)
        CloseHandle(handle);
    handle = nullptr;
}

// Appends one argument so that the C runtime's parser (and
// CommandLineToArgvW) gives it back unchanged: backslashes are literal
// except in front of a quote, where they are doubled, and the quote itself
// is escaped. An argument that is empty or holds a blank or a quote is
// wrapped in quotes, and backslashes before the closing quote are doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// Windows runs a .bat or .cmd through cmd.exe, which reads the command line
// again by its own rules: the arguments would no longer arrive as given.
bool IsBatchFile(std::wstring program)
{
    // The file system drops trailing dots and blanks: "run.bat. " is run.bat.
    program.erase(program.find_last_not_of(L". ") + 1);
    const std::size_t dot = program.find_last_of(L".\\");
    if (dot == std::wstring::npos || program[dot] != L'.')
        return false;
    const std::wstring extension = program.substr(dot);
    return lstrcmpiW(extension.c_str(), L".bat") == 0 || lstrcmpiW(extension.c_str(), L".cmd") == 0;
}

// The program name and the arguments as one command line. The program comes
// first, always quoted: the runtime takes the first word up to the next
// quote without escapes, and a file name cannot hold a quote.
bool BuildCommandLine(const std::wstring& program, const std::vector<std::string>& arguments, std::wstring& line,
    std::string& error)
{
    line = L"\"" + program + L"\"";
    std::wstring wide;
    for (const std::string& argument : arguments) {
        if (!Utf8ToWide(argument, wide)) {
            error = "an argument is not valid UTF-8: " + argument;
            return false;
        }
        line += L' ';
        AppendQuoted(line, wide);
    }
    return true;
}

// A pipe whose end for the child is the only inheritable one; ours never is,
// so no other child can hold it open and keep our reader from its end.
bool MakePipe(HANDLE& childEnd, HANDLE& ourEnd, bool childReads, DWORD size)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, size))
        return false;
    childEnd = childReads ? readEnd : writeEnd;
    ourEnd = childReads ? writeEnd : readEnd;
    return SetHandleInformation(childEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

// The standard handles the child gets; all of them are inheritable.
struct ChildEnds {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
    HANDLE nul = nullptr;

    void Close()
    {
        CloseOne(input);
        CloseOne(output);
        CloseOne(errors);
        CloseOne(nul);
    }
};

// The error of the call that just failed. Some calls fail without setting
// one, which must still not read as success.
DWORD LastFailure()
{
    const DWORD failure = GetLastError();
    return failure != 0 ? failure : ERROR_GEN_FAILURE;
}

HANDLE OpenNulDevice()
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inheritable, OPEN_EXISTING, 0, nullptr);
    return nul == INVALID_HANDLE_VALUE ? nullptr : nul;
}

// Creates the child with exactly its three standard handles: the handle
// list keeps it from inheriting the pipes of a sibling started at the same
// time. Returns 0, or the system's error code.
DWORD Launch(std::wstring& commandLine, const ChildEnds& ends, PROCESS_INFORMATION& started)
{
    HANDLE inherited[3] = {ends.input, ends.output, ends.errors};
    // The NUL device may stand in for both stdin and stdout; the list must
    // not name a handle twice.
    const std::size_t count = ends.input == ends.output ? 2 : 3;
    if (count == 2)
        inherited[1] = ends.errors;

    SIZE_T listBytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
    std::vector<char> listMemory(listBytes);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listBytes))
        return LastFailure();
    if (!UpdateProcThreadAttribute(
            list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, count * sizeof(HANDLE), nullptr, nullptr)) {
        const DWORD failure = LastFailure();
        DeleteProcThreadAttributeList(list);
        return failure;
    }

    STARTUPINFOEXW info = {};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = ends.input;
    info.StartupInfo.hStdOutput = ends.output;
    info.StartupInfo.hStdError = ends.errors;
    info.lpAttributeList = list;

    // The child inherits our error mode: with these flags a child missing a
    // DLL or crashing fails with an exit code instead of waiting on a
    // message box nobody will click in an unattended render.
    const UINT previousMode = GetErrorMode();
    SetErrorMode(previousMode | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // No application name: CreateProcessW looks for the first word of the
    // command line itself, beside our program, in the current folder, the
    // system folders and on PATH, adding ".exe" when it has no extension.
    const BOOL created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &info.StartupInfo, &started);
    const DWORD failure = created ? 0 : LastFailure();
    SetErrorMode(previousMode);
    DeleteProcThreadAttributeList(list);
    return failure;
}

} // namespace

struct Subprocess::Impl {
    HANDLE process = nullptr;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
    int exitCode = -1;
    std::thread drain;
    StderrTail tail;

    void Drain()
    {
        char buffer[1024];
        DWORD n = 0;
        // A pipe reports its end as ERROR_BROKEN_PIPE; a read of 0 bytes
        // that succeeds is only the child writing nothing.
        while (ReadFile(errors, buffer, sizeof buffer, &n, nullptr))
            tail.Append(buffer, n);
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
    std::wstring name;
    if (!Utf8ToWide(program, name)) {
        error = "the program name is not valid UTF-8: " + program;
        return false;
    }
    // Forward slashes work in paths, but CreateProcessW's search only takes
    // a backslash as the sign of a folder.
    std::replace(name.begin(), name.end(), L'/', L'\\');
    if (name.empty() || name.find(L'"') != std::wstring::npos) {
        error = "cannot start \"" + program + "\": not a valid program name";
        return false;
    }
    if (IsBatchFile(name)) {
        error = "cannot start " + program + ": a batch file would re-read its arguments through cmd.exe";
        return false;
    }
    std::wstring commandLine;
    if (!BuildCommandLine(name, arguments, commandLine, error))
        return false;

    ChildEnds child;
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
    auto closeAll = [&] {
        child.Close();
        CloseOne(input);
        CloseOne(output);
        CloseOne(errors);
    };
    bool made = (!pipes.input || MakePipe(child.input, input, true, kFramePipeBytes)) &&
        (!pipes.output || MakePipe(child.output, output, false, kFramePipeBytes)) &&
        MakePipe(child.errors, errors, false, 0);
    if (made && (!pipes.input || !pipes.output)) {
        child.nul = OpenNulDevice();
        made = child.nul != nullptr;
    }
    if (!made) {
        error = "cannot create a pipe for " + program + ": " + WindowsErrorText(GetLastError());
        closeAll();
        return false;
    }
    if (!pipes.input)
        child.input = child.nul;
    if (!pipes.output)
        child.output = child.nul;

    PROCESS_INFORMATION started = {};
    const DWORD failure = Launch(commandLine, child, started);
    // The child has its copies; ours must go, or the child never sees the
    // end of its stdin and we never see the end of its stdout.
    if (child.input == child.nul)
        child.input = nullptr;
    if (child.output == child.nul)
        child.output = nullptr;
    child.Close();
    if (failure != 0) {
        const bool missing = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND;
        if (notFound)
            *notFound = missing;
        error = missing ? program + " was not found (is it installed and on PATH?)"
                        : "cannot start " + program + ": " + WindowsErrorText(failure);
        closeAll();
        return false;
    }
    CloseHandle(started.hThread);
    impl_->process = started.hProcess;
    impl_->input = input;
    impl_->output = output;
    impl_->errors = errors;
    impl_->exitCode = -1;
    impl_->tail.Clear();
    impl_->drain = std::thread([impl = impl_.get()] { impl->Drain(); });
    return true;
}

bool Subprocess::Write(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && impl_->input != nullptr) {
        const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxTransfer));
        DWORD written = 0;
        // ERROR_BROKEN_PIPE or ERROR_NO_DATA: the child is gone or closed
        // its stdin.
        if (!WriteFile(impl_->input, bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return size == 0;
}

std::size_t Subprocess::Read(void* data, std::size_t size)
{
    char* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size && impl_->output != nullptr) {
        const DWORD chunk = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
        DWORD n = 0;
        // The end of the child's stdout is ERROR_BROKEN_PIPE; a successful
        // read of 0 bytes is a zero-length write by the child, not the end.
        if (!ReadFile(impl_->output, bytes + done, chunk, &n, nullptr))
            break;
        done += n;
    }
    return done;
}

void Subprocess::CloseInput()
{
    CloseOne(impl_->input);
}

int Subprocess::Wait()
{
    if (impl_->process == nullptr)
        return impl_->exitCode;
    CloseOne(impl_->input);
    DWORD code = 0;
    const bool exited = WaitForSingleObject(impl_->process, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(impl_->process, &code);
    CloseOne(impl_->process);
    if (impl_->drain.joinable())
        impl_->drain.join();
    CloseOne(impl_->output);
    CloseOne(impl_->errors);
    // Exit codes are unsigned on Windows; crash codes (0xC0000005) come out
    // negative, as a C program's own exit(-1) would.
    impl_->exitCode = exited ? static_cast<int>(code) : -1;
    return impl_->exitCode;
}

void Subprocess::Kill()
{
    // Fails harmlessly when the child has exited already; its own exit code
    // then stays.
    if (impl_->process != nullptr)
        TerminateProcess(impl_->process, kKilledExitCode);
    Wait();
}

bool Subprocess::Running() const
{
    // Started and not yet waited for, as on POSIX, so a caller's view does
    // not depend on how fast the child ran.
    return impl_->process != nullptr;
}

std::string Subprocess::ErrorTail() const
{
    return impl_->tail.Text();
}

} // namespace vyx::host
