/*
 * Builds the ordered list of folders to search and, separately, reads the documents path out of
 * XDG user-dirs text. CandidateFolders and XdgDocumentsFolder work only from their arguments;
 * UserFolders supplies the real environment and keeps the list in a static that its callers share
 * by reference.
 */
#include "diagnostics/UserFolders.h"

#include <cstdlib>

namespace vyx {
namespace {

const char* ProcessEnvironment(const char* name)
{
    return std::getenv(name);
}

} // namespace

std::vector<std::string> CandidateFolders(const std::string& documents, EnvironmentLookup lookup,
                                          char separator)
{
    const std::string folder = std::string("VyxFX") + separator;
    std::vector<std::string> folders;
    if (!documents.empty())
        folders.push_back(documents + separator + folder);
    // Duplicates are kept: when the documents folder lies inside the profile, the same path can
    // appear twice, and the earlier entry is simply searched first.
    for (const char* variable : {"OneDrive", "USERPROFILE", "PUBLIC"})
        if (const char* value = lookup(variable))
            folders.push_back(std::string(value) + separator + "Documents" + separator + folder);
    return folders;
}

const std::vector<std::string>& UserFolders()
{
    static std::vector<std::string> folders;
    if (folders.empty())
        folders = CandidateFolders(DocumentsFolder(), &ProcessEnvironment, PathSeparator());
    return folders;
}

std::string XdgDocumentsFolder(const std::string& userDirsText, const std::string& home)
{
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::size_t start = 0;
    while (start < userDirsText.size()) {
        std::size_t end = userDirsText.find('\n', start);
        if (end == std::string::npos)
            end = userDirsText.size();
        std::string line = userDirsText.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        // The key must be the first text on the line, so a line commented out with # is passed
        // over.
        if (first == std::string::npos || line.compare(first, key.size(), key) != 0)
            continue;
        std::string value = line.substr(first + key.size());
        // The value is "$HOME/relative" or "/absolute", in double quotes.
        if (value.size() >= 2 && value.front() == '"') {
            const std::size_t close = value.find('"', 1);
            value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        std::string homeTrimmed = home;
        while (homeTrimmed.size() > 1 && homeTrimmed.back() == '/')
            homeTrimmed.pop_back();
        // Both sides have lost their trailing slashes, so they compare equal however they were
        // written: with home /home/u, "$HOME/" becomes /home/u/, then /home/u, and gives "". A
        // relative path is refused too.
        if (value.empty() || value.front() != '/' || value == homeTrimmed)
            return "";
        return value;
    }
    return "";
}

} // namespace vyx
