/*
 * Keeps the newest stderr bytes of a child, refuses a second start on a busy handle before handing
 * over to the platform's StartChild, and cuts stderr text down to one line for messages. The
 * tail's methods share one lock, as the draining thread appends while another may read.
 */
#include "host/Subprocess.h"
#include "host/StderrTail.h"

namespace vyx::host {

void StderrTail::Append(const char* bytes, std::size_t size)
{
    std::lock_guard<std::mutex> lock(lock_);
    text_.append(bytes, size);
    // Drops the oldest bytes: 4000 held plus 1024 new make 5024, so the first 928 go.
    if (text_.size() > kBytes)
        text_.erase(0, text_.size() - kBytes);
}

std::string StderrTail::Text() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return text_;
}

void StderrTail::Clear()
{
    std::lock_guard<std::mutex> lock(lock_);
    text_.clear();
}

bool Subprocess::Start(const std::string& program, const std::vector<std::string>& arguments, SubprocessPipes pipes,
    std::string& error, bool* notFound)
{
    if (notFound)
        *notFound = false;
    // One child per handle: a second would lose the first unwaited.
    if (Running()) {
        error = "cannot start " + program + ": the previous child has not been waited for";
        return false;
    }
    return StartChild(program, arguments, pipes, error, notFound);
}

std::string LastLine(const std::string& text)
{
    const char* const kSpace = " \t\r\n";
    std::size_t end = text.find_last_not_of(kSpace);
    if (end == std::string::npos)
        return "";
    // For "a\nb \n", end is 2 and start is 1, which gives "b".
    const std::size_t start = text.find_last_of("\r\n", end);
    const std::size_t first = start == std::string::npos ? 0 : start + 1;
    const std::size_t begin = text.find_first_not_of(kSpace, first);
    return text.substr(begin, end + 1 - begin);
}

} // namespace vyx::host
