#pragma once
// Where the plugin keeps its per-user files (the performance monitor's
// marker "perf_on" and its "perf.log"): a folder VyxFX inside the user's
// documents. Machines place the documents differently (the local profile,
// redirected to OneDrive, the shared public documents), so the plugin
// searches an ordered list of candidates instead of one place. Nothing here
// creates a folder.

#include <string>
#include <vector>

namespace vyx {

// The candidate list, each entry ending in a path separator: the user's
// documents folder, then the OneDrive, profile and public documents. Built
// on first use and kept for the life of the process once it holds a folder;
// an empty list is built again on the next call.
const std::vector<std::string>& UserFolders();

// The list for a documents folder ("" when there is none) and an environment
// lookup that returns null for an unset variable: documents + VyxFX, then
// the value of OneDrive, USERPROFILE and PUBLIC each + Documents + VyxFX,
// the parts joined by `separator`. Environment values are taken as they are.
using EnvironmentLookup = const char* (*)(const char* name);
std::vector<std::string> CandidateFolders(const std::string& documents, EnvironmentLookup lookup,
                                          char separator);

// The documents folder named by the text of an XDG user-dirs.dirs file (the
// XDG_DOCUMENTS_DIR line, "$HOME/" expanded), or "" when the file names
// none or names the home folder itself, which means "no documents folder".
std::string XdgDocumentsFolder(const std::string& userDirsText, const std::string& home);

// Implemented per platform: the user's documents folder as the platform
// knows it ("" when it cannot tell), looked up at most once per process,
// and the platform's path separator.
const std::string& DocumentsFolder();
char PathSeparator();

} // namespace vyx
