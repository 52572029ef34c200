// On macOS the documents folder is ~/Documents.

#include "diagnostics/UserFolders.h"

#include <cstdlib>

namespace vyx {

const std::string& DocumentsFolder()
{
    static const std::string documents = [] {
        const char* home = std::getenv("HOME");
        return home != nullptr && *home != '\0' ? std::string(home) + "/Documents" : std::string();
    }();
    return documents;
}

char PathSeparator()
{
    return '/';
}

} // namespace vyx
