#pragma once
// File status and appending through UTF-8 paths. On Windows they go through
// the UTF-16 file functions, so folders with non-ASCII names work.

#include <cstdio>
#include <string>

namespace vyx {

// -1 when the file's status cannot be read; otherwise its modification time
// in seconds x 1000003 + its size in bytes. A folder of that name counts.
long long FileStamp(const std::string& utf8Path);

// Opens for appending in binary mode, so lines end in a single line feed;
// null when the file cannot be opened (a missing folder is not created).
std::FILE* OpenForAppend(const std::string& utf8Path);

#if defined(_WIN32)
// UTF-8 to UTF-16 for the wide file functions; a string that is not valid
// UTF-8 is taken in the ANSI code page, as environment values come.
std::wstring Utf8ToWide(const std::string& text);
#endif

} // namespace vyx
