// On Linux the documents folder is the XDG one: XDG_DOCUMENTS_DIR from the
// user's user-dirs.dirs, else $HOME/Documents.

#include "diagnostics/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vyx {
namespace {

std::string LookUpDocuments()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return "";
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        configHome != nullptr && *configHome == '/' ? configHome : std::string(home) + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::stringstream text;
    text << file.rdbuf();
    const std::string documents = XdgDocumentsFolder(text.str(), home);
    return documents.empty() ? std::string(home) + "/Documents" : documents;
}

} // namespace

const std::string& DocumentsFolder()
{
    static const std::string documents = LookUpDocuments();
    return documents;
}

char PathSeparator()
{
    return '/';
}

} // namespace vyx
