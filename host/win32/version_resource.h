#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// A product version such as "1.0.5+42" read the program's way: the text before
// the first "+" is the version, the text after it the build number (empty
// when there is no "+").
struct RunningVersion
{
    std::string version;
    std::string buildNumber;
    friend bool operator==(const RunningVersion &, const RunningVersion &) = default;
};

RunningVersion splitProductVersion(std::string_view productVersion);

// A string of a file's version resource ("ProductVersion", "FileVersion",
// ...) in UTF-8, from the first language block the resource lists, or from
// U.S. English, code page 1252, when it lists none. Nothing when the file has
// no version resource or no such string.
std::optional<std::string> versionString(const std::wstring &file, const wchar_t *name);

// The full path of this executable.
std::wstring executablePath();

// The running version, from this executable's product version.
std::optional<RunningVersion> runningVersion();

} // namespace win32
