// Child programs from an argument list: arguments arrive exactly as given,
// pipes carry data both ways, stderr is kept for the error message, and a
// child that dies early is a failed write, not the death of the caller.

#include "host/Subprocess.h"

#include <gtest/gtest.h>

#include <string>

using namespace vyx::host;

namespace {

std::string ReadAll(Subprocess& child)
{
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = child.Read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST(Subprocess, ArgumentsArriveExactlyAsGiven)
{
    const std::vector<std::string> arguments = {"%s|", "a b", "", "$(echo no)", "`x`", "'q'\"", "; exit 3", "*", "-n"};
    Subprocess child;
    std::string error;
    ASSERT_TRUE(child.Start("printf", arguments, {false, true}, error)) << error;
    EXPECT_EQ(ReadAll(child), "a b||$(echo no)|`x`|'q'\"|; exit 3|*|-n|");
    EXPECT_EQ(child.Wait(), 0);
}

TEST(Subprocess, PipesBothWaysAndTheExitCode)
{
    Subprocess child;
    std::string error;
    ASSERT_TRUE(child.Start("sh", {"-c", "tr a-z A-Z; echo first >&2; echo 'last words' >&2; exit 3"}, {true, true}, error))
        << error;
    // More than a pipe holds, so writing and reading must not deadlock on
    // a child that writes as it reads... tr buffers, so stay within 64 KB.
    const std::string text(20000, 'x');
    ASSERT_TRUE(child.Write(text.data(), text.size()));
    child.CloseInput();
    EXPECT_EQ(ReadAll(child), std::string(20000, 'X'));
    EXPECT_EQ(child.Wait(), 3);
    EXPECT_EQ(LastLine(child.ErrorTail()), "last words");
    EXPECT_FALSE(child.Running());
}

TEST(Subprocess, AMissingProgramIsToldApart)
{
    Subprocess child;
    std::string error;
    bool notFound = false;
    EXPECT_FALSE(child.Start("vyx-no-such-program", {}, {true, true}, error, &notFound));
    EXPECT_TRUE(notFound);
    EXPECT_NE(error.find("vyx-no-such-program was not found"), std::string::npos) << error;
}

TEST(Subprocess, AChildThatStopsReadingFailsTheWriteWithoutKillingUs)
{
    Subprocess child;
    std::string error;
    ASSERT_TRUE(child.Start("sh", {"-c", "echo 'cannot go on' >&2; exit 1"}, {true, false}, error)) << error;
    const std::string chunk(1 << 16, 'x');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i)
        failed = !child.Write(chunk.data(), chunk.size());
    EXPECT_TRUE(failed);
    EXPECT_EQ(child.Wait(), 1);
    EXPECT_EQ(LastLine(child.ErrorTail()), "cannot go on");
}

TEST(Subprocess, KillEndsAChildThatWouldRunOn)
{
    Subprocess child;
    std::string error;
    ASSERT_TRUE(child.Start("sleep", {"30"}, {true, true}, error)) << error;
    EXPECT_TRUE(child.Running());
    // One child at a time: a second start would lose the first.
    EXPECT_FALSE(child.Start("true", {}, {false, false}, error));
    EXPECT_NE(error.find("has not been waited for"), std::string::npos) << error;
    child.Kill();
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.Wait(), 128 + 9);
}

TEST(Subprocess, TheTailKeepsTheEndOfALongComplaint)
{
    Subprocess child;
    std::string error;
    ASSERT_TRUE(child.Start("sh", {"-c", "i=0; while [ $i -lt 3000 ]; do echo noise $i >&2; i=$((i+1)); done; echo 'the reason' >&2"},
        {false, false}, error)) << error;
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(LastLine(child.ErrorTail()), "the reason");
    EXPECT_LE(child.ErrorTail().size(), 8192u);
}
