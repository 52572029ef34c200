// The Windows side of the user folders: the UTF-8/ANSI to UTF-16 path
// conversion, and the candidate list built from the shell's documents
// folder and the process environment (run under Wine on Linux).

#include "diagnostics/FileAccess.h"
#include "diagnostics/UserFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vyx {
namespace {

std::string WideToUtf8(const std::wstring& wide)
{
    const int size = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::wstring FromCodePage(UINT codePage, const std::string& text)
{
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

TEST(Utf8ToWideTest, EmptyGivesEmpty)
{
    EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(Utf8ToWideTest, NonAsciiUtf8PathsRoundTrip)
{
    const std::wstring paths[] = {
        L"C:\\Users\\J\u00fcrgen\\Documents",
        L"C:\\Users\\\u7528\u6237\\\u6587\u6863\\VyxFX\\",
        L"D:\\\u0421\u0446\u0435\u043d\u0430 \U0001F3A5\\", // outside the BMP: a surrogate pair
        L"C:\\plain\\ascii\\",
    };
    for (const std::wstring& path : paths)
        EXPECT_EQ(Utf8ToWide(WideToUtf8(path)), path) << WideToUtf8(path);
    EXPECT_EQ(Utf8ToWide("J\xc3\xbcrgen"), L"J\u00fcrgen");
}

// Environment values come in the ANSI code page; their non-ASCII bytes are
// not valid UTF-8, and must not turn into replacement characters.
TEST(Utf8ToWideTest, InvalidUtf8GoesThroughTheAnsiCodePage)
{
    const std::string ansi = "C:\\Users\\J\xfcrgen M\xf8ller";
    const std::wstring wide = Utf8ToWide(ansi);
    EXPECT_EQ(wide, FromCodePage(CP_ACP, ansi));
    EXPECT_EQ(wide.find(L'\xfffd'), std::wstring::npos);
    if (GetACP() == 1252) {
        EXPECT_EQ(wide, L"C:\\Users\\J\u00fcrgen M\u00f8ller");
    }
}

// Sets (or, with no value, removes) a variable in the C runtime's copy of
// the environment, which is what getenv reads, and in the process's.
void SetVariable(const char* name, const std::optional<std::string>& value)
{
    _putenv((std::string(name) + "=" + value.value_or("")).c_str());
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Puts the three variables back as the test found them.
class EnvironmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int k = 0; k < 3; ++k)
            saved[k] = Variable(kNames[k]);
    }
    void TearDown() override
    {
        for (int k = 0; k < 3; ++k)
            SetVariable(kNames[k], saved[k]);
    }

    static constexpr const char* kNames[3] = {"OneDrive", "USERPROFILE", "PUBLIC"};
    std::optional<std::string> saved[3];
};

const char* ProcessEnvironment(const char* name)
{
    return std::getenv(name);
}

// The documents folder from the shell's known-folder service, a different
// entry point from the one the plugin uses.
std::string KnownDocumentsFolder()
{
    using GetKnownFolderPathFunc = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
    const GUID documentsId = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr)
        return "";
    auto getKnownFolderPath = reinterpret_cast<GetKnownFolderPathFunc>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    PWSTR path = nullptr;
    std::string documents;
    if (getKnownFolderPath != nullptr && SUCCEEDED(getKnownFolderPath(documentsId, 0, nullptr, &path)))
        documents = WideToUtf8(path);
    if (path != nullptr)
        CoTaskMemFree(path);
    return documents;
}

TEST_F(EnvironmentTest, DocumentsFolderIsTheShells)
{
    const std::string documents = DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(documents, KnownDocumentsFolder());
    EXPECT_EQ(documents.find('\0'), std::string::npos);
    EXPECT_EQ(PathSeparator(), '\\');
}

struct EnvironmentCase {
    const char* what;
    std::optional<std::string> oneDrive, profile, publicFolder;
};

TEST_F(EnvironmentTest, CandidatesFromTheProcessEnvironment)
{
    const std::string first = DocumentsFolder() + "\\VyxFX\\";
    const EnvironmentCase cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt},
        {"all", "C:\\OneDrive", "C:\\users\\ana", "C:\\users\\Public"},
        {"profile unset", "C:\\OneDrive", std::nullopt, "C:\\users\\Public"},
        {"only public", std::nullopt, std::nullopt, "C:\\users\\Public"},
        // A Latin-1 byte as the ANSI environment holds it, kept as it is.
        {"ANSI value", std::nullopt, "C:\\users\\J\xfcrgen", std::nullopt},
    };
    for (const EnvironmentCase& c : cases) {
        SetVariable("OneDrive", c.oneDrive);
        SetVariable("USERPROFILE", c.profile);
        SetVariable("PUBLIC", c.publicFolder);
        std::vector<std::string> expected = {first};
        for (const std::optional<std::string>& value : {c.oneDrive, c.profile, c.publicFolder})
            if (value)
                expected.push_back(*value + "\\Documents\\VyxFX\\");
        EXPECT_EQ(CandidateFolders(DocumentsFolder(), &ProcessEnvironment, PathSeparator()), expected) << c.what;
    }
}

// The only test that calls UserFolders(): the list is built once per
// process, from the environment of that moment.
TEST_F(EnvironmentTest, UserFoldersIsBuiltOnceFromTheShellAndTheEnvironment)
{
    // The shell may derive the documents folder from the profile variable,
    // so that one keeps its real value here.
    const std::string documents = KnownDocumentsFolder();
    ASSERT_FALSE(documents.empty());
    const std::optional<std::string> profile = Variable("USERPROFILE");
    SetVariable("OneDrive", "C:\\users\\ana\\OneDrive");
    SetVariable("PUBLIC", std::nullopt);

    std::vector<std::string> expected = {documents + "\\VyxFX\\", "C:\\users\\ana\\OneDrive\\Documents\\VyxFX\\"};
    if (profile)
        expected.push_back(*profile + "\\Documents\\VyxFX\\");
    const std::vector<std::string>& folders = UserFolders();
    EXPECT_EQ(folders, expected);

    // Later changes to the environment are not seen.
    SetVariable("PUBLIC", "C:\\users\\Public");
    SetVariable("OneDrive", std::nullopt);
    EXPECT_EQ(&UserFolders(), &folders);
    EXPECT_EQ(UserFolders(), expected);
}

} // namespace
} // namespace vyx
