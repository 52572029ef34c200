#pragma once
// Windows: text conversions the host needs at the system's edges. Free of
// windows.h so any host unit may include it.

#include <string>

namespace vyx::host {

// The system's message for an error code (GetLastError or HRESULT) with the
// code itself, e.g. "The specified module could not be found. (error 126)".
std::string WindowsErrorText(unsigned long code);

// UTF-8 (the host's strings) to and from UTF-16 (the wide Windows API).
// False for bytes that are not valid UTF-8.
bool Utf8ToWide(const std::string& text, std::wstring& wide);
std::string WideToUtf8(const std::wstring& wide);

} // namespace vyx::host
