#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// UTF-16 to UTF-8. Text that is not valid UTF-16 (a lone surrogate) gives an
// empty string rather than a lossy one.
std::string toUtf8(std::wstring_view text);

// The arguments of a command line, split by the system's own rules
// (CommandLineToArgvW), the first element (the program) dropped, each one in
// UTF-8. An argument that does not convert becomes an empty string, so the
// positions of the others hold; a command line that cannot be split (or none)
// gives no arguments.
std::vector<std::string> splitArguments(const wchar_t *commandLine);

// The arguments this process was started with.
std::vector<std::string> commandLineArguments();

} // namespace win32
