/*
 * Turns the process's UTF-16 command line into UTF-8 arguments, with each piece the system splits
 * off going through toUtf8().
 */
#include "command_line.h"

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <shellapi.h>

#include <climits>

namespace win32 {

std::string toUtf8(std::wstring_view text)
{
    // The API takes the length as an int and treats a length of zero as an error, so both cases
    // end here.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    // WC_ERR_INVALID_CHARS makes a lone surrogate a failure instead of U+FFFD.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), size, nullptr,
                            nullptr) != size)
        return {};
    return out;
}

std::vector<std::string> splitArguments(const wchar_t *commandLine)
{
    if (!commandLine) return {};
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(commandLine, &count);
    if (!argv) return {};
    std::vector<std::string> arguments;
    // Starting at 1 drops the program; an argument that fails to convert is still pushed.
    for (int i = 1; i < count; ++i)
        arguments.push_back(toUtf8(argv[i]));
    // The pointer array and its strings share one block, so a single LocalFree releases them all.
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> commandLineArguments()
{
    return splitArguments(GetCommandLineW());
}

} // namespace win32
