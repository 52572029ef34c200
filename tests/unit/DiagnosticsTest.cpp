// The pure parts of the diagnostics: the log line, the candidate folder
// list, the XDG documents lookup, and file status and appending through
// UTF-8 paths. Portable: the same tests run on Windows.

#include "diagnostics/FileAccess.h"
#include "diagnostics/PerfMonitor.h"
#include "diagnostics/UserFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vyx {
namespace {

namespace fs = std::filesystem;

// A fresh, empty folder per test, removed at its end.
class ScratchFolder {
public:
    // Builds the path from the suite and test name, so two tests never share a folder. It needs a
    // running test: GoogleTest returns a null current_test_info() outside one, so a ScratchFolder
    // belongs inside a test body and not in a global.
    ScratchFolder()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / "vyx_diagnostics_tests" / (std::string(info->test_suite_name()) + "_" + info->name());
        // An aborted run never reaches the destructor, and its leftovers would make the appending
        // tests read old bytes. remove_all does not treat a missing path as an error, so the first
        // run passes here too.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder()
    {
        // The overload with an error code reports a failed removal, such as a file still open on
        // Windows, without throwing. An exception leaving a destructor would end the whole test
        // program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // `name` is UTF-8.
    fs::path operator/(const std::string& name) const { return path_ / fs::u8path(name); }

private:
    fs::path path_;
};

// The functions under test take UTF-8 strings, while path.string() would give the ANSI code page
// on Windows. The return type relies on C++17 or earlier: from C++20 on, u8string() yields a
// std::u8string, which does not convert to std::string.
std::string Utf8(const fs::path& path)
{
    return path.u8string();
}

// Binary mode keeps a carriage return visible on Windows, where text mode would turn CR LF into LF
// and hide it. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the file when it is missing. The stream is a temporary, so it is flushed and closed at
// the end of the statement, and the size and modification time are settled before the caller's
// next line.
void AppendBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// ---------------------------------------------------------------- log line

struct LineCase {
    // Filled by position: time, name, width, height, scale, fps, then GPU average and maximum,
    // then CPU average and maximum. Reordering the fields of PerfLine would silently shift these
    // numbers.
    PerfLine line;
    const char* expected;
};

// Compares whole lines, so padding and separators count as much as the figures. The scale is a
// rounded percentage, 2/3 giving 67%; fps has one decimal, 59.94 giving 59.9; times have two, so
// 99.999 becomes 100.00 and takes one column more than the five reserved for CPU figures.
TEST(PerfLineTest, FormatsEveryFieldInItsColumns)
{
    const LineCase cases[] = {
        // A reduced scale, the name padded to 16 columns, the height left-aligned.
        {{"2024-03-05 06:07:08", "Vyx Orvane", 1920, 1080, 0.75f, 59.94, 1.234, 2.5, 0.456, 1.25},
         "2024-03-05 06:07:08  Vyx Orvane         1920x1080  scale  75%   59.9 fps  gpu   1.23 ms (max   2.50)"
         "  cpu  0.46 ms (max  1.25)\n"},
        // Full scale, no name, and a window without any GPU sample.
        {{"2024-12-31 23:59:59", "", 64, 32, 1.0f, 0.0, -1.0, 0.0, 0.0, 0.0},
         "2024-12-31 23:59:59                       64x32    scale 100%    0.0 fps  gpu  -1.00 ms (max   0.00)"
         "  cpu  0.00 ms (max  0.00)\n"},
        // A name of exactly 16 characters, the automatic scale rounded, and
        // figures wider than their columns, which widen instead of cutting.
        {{"2025-01-01 00:00:00", "ABCDEFGHIJKLMNOP", 100000, 7, 2.0f / 3.0f, 1234.56, 1000.5, 2000.25, 123.456,
          99.999},
         "2025-01-01 00:00:00  ABCDEFGHIJKLMNOP  100000x7     scale  67%  1234.6 fps  gpu 1000.50 ms (max 2000.25)"
         "  cpu 123.46 ms (max 100.00)\n"},
        // Half scale.
        {{"2025-06-30 12:00:00", "x", 1, 1, 0.5f, 30.0, 0.0, 0.0, 5.0, 5.0},
         "2025-06-30 12:00:00  x                     1x1     scale  50%   30.0 fps  gpu   0.00 ms (max   0.00)"
         "  cpu  5.00 ms (max  5.00)\n"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(FormatPerfLine(c.line), c.expected);
}

// --------------------------------------------------------- candidate folders

const std::map<std::string, std::string>* gEnvironment = nullptr;

// Stands in for getenv: null for an unset name, otherwise text owned by the map. The signature has
// no room for a map, so it comes through gEnvironment, which must be set before the call because
// it is dereferenced unchecked.
const char* FakeEnvironment(const char* name)
{
    const auto found = gEnvironment->find(name);
    return found == gEnvironment->end() ? nullptr : found->second.c_str();
}

// `what` labels a failure. The environment is a sorted map, so the order in which a case lists its
// variables has no effect; the expected order has to come from CandidateFolders itself.
struct CandidateCase {
    const char* what;
    std::string documents;
    std::map<std::string, std::string> environment;
    char separator;
    std::vector<std::string> expected;
};

// The documents folder gets just the VyxFX part, while a variable's value gets Documents and
// VyxFX: with '\\', E:\OD becomes E:\OD\Documents\VyxFX\. Results end in the separator, so a file
// name can be appended directly. An empty documents path or an unset variable adds no entry, not
// even an empty one.
TEST(CandidateFoldersTest, DocumentsFirstThenOneDriveProfileAndPublic)
{
    const CandidateCase cases[] = {
        {"nothing known", "", {}, '\\', {}},
        {"documents only", "C:\\Users\\ana\\Documents", {}, '\\', {"C:\\Users\\ana\\Documents\\VyxFX\\"}},
        {"all four, in order",
         "D:\\Docs",
         {{"PUBLIC", "C:\\Users\\Public"}, {"USERPROFILE", "C:\\Users\\ana"}, {"OneDrive", "C:\\Users\\ana\\OneDrive"}},
         '\\',
         {"D:\\Docs\\VyxFX\\", "C:\\Users\\ana\\OneDrive\\Documents\\VyxFX\\", "C:\\Users\\ana\\Documents\\VyxFX\\",
          "C:\\Users\\Public\\Documents\\VyxFX\\"}},
        {"OneDrive only", "", {{"OneDrive", "E:\\OD"}}, '\\', {"E:\\OD\\Documents\\VyxFX\\"}},
        {"profile only", "", {{"USERPROFILE", "C:\\Users\\bo"}}, '\\', {"C:\\Users\\bo\\Documents\\VyxFX\\"}},
        {"public only", "", {{"PUBLIC", "C:\\Users\\Public"}}, '\\', {"C:\\Users\\Public\\Documents\\VyxFX\\"}},
        {"a gap keeps the order",
         "",
         {{"PUBLIC", "P:"}, {"OneDrive", "O:"}},
         '\\',
         {"O:\\Documents\\VyxFX\\", "P:\\Documents\\VyxFX\\"}},
        {"the profile's documents twice, not merged",
         "C:\\Users\\ana\\Documents",
         {{"USERPROFILE", "C:\\Users\\ana"}},
         '\\',
         {"C:\\Users\\ana\\Documents\\VyxFX\\", "C:\\Users\\ana\\Documents\\VyxFX\\"}},
        {"other variables are not candidates",
         "",
         {{"HOME", "/home/ana"}, {"ONEDRIVE", "X:"}, {"OneDriveCommercial", "Y:"}},
         '/',
         {}},
        {"the slash separator", "/home/ana/Documents", {{"PUBLIC", "/srv/public"}}, '/',
         {"/home/ana/Documents/VyxFX/", "/srv/public/Documents/VyxFX/"}},
        // A UTF-8 documents path and an ANSI (Latin-1) environment value stay as they are.
        {"non-ASCII bytes kept",
         "C:\\Users\\J\xc3\xbcrgen\\Dokumente",
         {{"USERPROFILE", "C:\\Users\\J\xfcrgen"}},
         '\\',
         {"C:\\Users\\J\xc3\xbcrgen\\Dokumente\\VyxFX\\", "C:\\Users\\J\xfcrgen\\Documents\\VyxFX\\"}},
    };
    for (const CandidateCase& c : cases) {
        // Must precede the call below, which reads the variables through this pointer. The map
        // belongs to the case and outlives the call.
        gEnvironment = &c.environment;
        EXPECT_EQ(CandidateFolders(c.documents, &FakeEnvironment, c.separator), c.expected) << c.what;
    }
    // The cases die with this test, so the pointer must not keep pointing into them.
    gEnvironment = nullptr;
}

// -------------------------------------------------------- XDG documents

struct XdgCase {
    // `text` is the content of the settings file, not its path, so these cases need no files on
    // disk.
    const char* what;
    std::string text;
    std::string home;
    std::string expected;
};

// $HOME is replaced by `home` and trailing slashes are dropped, so "$HOME/Docs//" with /home/ana
// gives /home/ana/Docs. A result equal to the home folder comes back empty, whether either side
// ends in a slash or not, because XDG points a folder at home to switch it off.
TEST(XdgDocumentsFolderTest, ReadsTheDocumentsLine)
{
    // Put before the documents line, this makes the lookup go past a first line that holds another
    // key.
    const std::string desktop = "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
    const XdgCase cases[] = {
        {"relative to home", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/ana", "/home/ana/Documents"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/data/ana docs\"\n", "/home/ana", "/data/ana docs"},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Dokumente", "/home/ana", "/home/ana/Dokumente"},
        {"home itself means none", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/ana", ""},
        {"home without slash means none", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/ana", ""},
        {"home with a trailing slash", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/ana/", ""},
        {"home named absolutely", "XDG_DOCUMENTS_DIR=\"/home/ana/\"\n", "/home/ana", ""},
        {"no documents line", desktop + "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ana", ""},
        {"empty file", "", "/home/ana", ""},
        {"among other keys", desktop + "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "/home/ana", "/home/ana/Docs"},
        {"comments skipped",
         "# XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n#XDG_DOCUMENTS_DIR=\"/old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n",
         "/home/ana", "/home/ana/New"},
        {"a longer key is another key", "XDG_DOCUMENTS_DIR_OLD=\"/old\"\nXDG_DOCUMENTS_DIR=\"/new\"\n",
         "/home/ana", "/new"},
        {"indented", "  \tXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/ana", "/home/ana/Docs"},
        {"last line without a line feed", desktop + "XDG_DOCUMENTS_DIR=\"/d\"", "/home/ana", "/d"},
        {"trailing slashes dropped", "XDG_DOCUMENTS_DIR=\"$HOME/Docs//\"\n", "/home/ana", "/home/ana/Docs"},
        {"relative path means none", "XDG_DOCUMENTS_DIR=\"Documents\"\n", "/home/ana", ""},
        {"empty value means none", "XDG_DOCUMENTS_DIR=\"\"\n", "/home/ana", ""},
        {"non-ASCII kept", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty \xc5\xbc\"\n", "/home/\xc3\xa5sa",
         "/home/\xc3\xa5sa/Dokumenty \xc5\xbc"},
    };
    for (const XdgCase& c : cases)
        EXPECT_EQ(XdgDocumentsFolder(c.text, c.home), c.expected) << c.what;
}

// ------------------------------------------------------------- file access

TEST(FileAccessTest, StampIsMinusOneForAMissingFileAndCountsAFolder)
{
    const ScratchFolder folder;
    EXPECT_EQ(FileStamp(Utf8(folder / "missing")), -1);
    EXPECT_EQ(FileStamp(Utf8(folder / "missing_folder" / "file")), -1);
    fs::create_directory(folder / "perf_on");
    // The exact stamp of a folder depends on the platform and the clock, so the test asks just
    // that it differs from the value for a missing file.
    EXPECT_NE(FileStamp(Utf8(folder / "perf_on")), -1);
    // A non-ASCII name: the UTF-8 path must reach the very same file.
    const fs::path named = folder / "J\xc3\xbcrgen \xe6\x96\x87\xe6\xa1\xa3";
    AppendBytes(named, "x");
    // Checks through the native path that the file was really created. A stamp of -1 on the next
    // line then points to the UTF-8 conversion and not to the setup.
    ASSERT_TRUE(fs::exists(named));
    EXPECT_NE(FileStamp(Utf8(named)), -1);
}

// The stamp is the modification time in seconds x 1000003 plus the size,
// so it changes when the marker is rewritten with another size or time.
TEST(FileAccessTest, StampFollowsTheSizeAndTheModificationTime)
{
    const ScratchFolder folder;
    const fs::path file = folder / "perf_on";
    AppendBytes(file, "abc");
    // Kept so that it can be put back after the second write, which moves the modification time by
    // itself.
    const fs::file_time_type fixed = fs::last_write_time(file);
    const long long before = FileStamp(Utf8(file));
    // With -1 as the base, the differences below would mean nothing, so the test stops here.
    ASSERT_NE(before, -1);

    AppendBytes(file, "defghij");
    // With the time restored, the size alone differs: 3 bytes grew to 10, so the stamp must rise
    // by 7.
    fs::last_write_time(file, fixed);
    EXPECT_EQ(FileStamp(Utf8(file)) - before, 7);

    // Whole seconds are added, so the fraction of a second in the original time cannot affect the
    // result. The expected difference is 7 + 10 x 1000003 = 10000037.
    fs::last_write_time(file, fixed + std::chrono::seconds(10));
    EXPECT_EQ(FileStamp(Utf8(file)) - before, 7 + 10 * 1000003LL);
}

// Opens and closes the file once per line, so the second open must keep what the first one wrote.
// The second name holds UTF-8 bytes outside ASCII and must reach the same file that ReadBytes
// opens through the native path.
TEST(FileAccessTest, OpenForAppendAddsBytesUnchanged)
{
    const ScratchFolder folder;
    for (const char* name : {"perf.log", "\xc3\xa9t\xc3\xa9.log"}) {
        const fs::path file = folder / name;
        for (const char* text : {"first line\n", "second line\n"}) {
            std::FILE* out = OpenForAppend(Utf8(file));
            // Stops the test here, since fputs must not be given a null stream.
            ASSERT_NE(out, nullptr) << name;
            std::fputs(text, out);
            // Closing flushes the buffered text; without it ReadBytes could find the file still
            // empty.
            std::fclose(out);
        }
        // A single line feed each: no carriage return on any platform.
        EXPECT_EQ(ReadBytes(file), "first line\nsecond line\n") << name;
    }
}

// A missing parent folder gives null, and the attempt must leave nothing behind, which the second
// check confirms.
TEST(FileAccessTest, OpenForAppendDoesNotCreateAMissingFolder)
{
    const ScratchFolder folder;
    EXPECT_EQ(OpenForAppend(Utf8(folder / "VyxFX" / "perf.log")), nullptr);
    EXPECT_FALSE(fs::exists(folder / "VyxFX"));
}

} // namespace
} // namespace vyx
