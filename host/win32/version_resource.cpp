/*
 * Reads strings from a file's version resource and derives the running version from this
 * executable's own. runningVersion chains the other functions: it finds the path, reads
 * "ProductVersion" and splits it at the first plus sign. A failed step gives an empty result
 * instead of an error.
 */
#include "version_resource.h"

#include "command_line.h"

#include <windows.h>

#include <vector>

namespace win32 {

namespace {

// "0409", "04e4": the way language blocks are named.
std::wstring hex4(WORD value)
{
    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring out(4, L'0');
    // Fills from the last digit back: 1252 gives 4, e, 4, 0, read as "04e4". Small values keep
    // their leading zeros.
    for (int i = 3; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return out;
}

} // namespace

RunningVersion splitProductVersion(std::string_view productVersion)
{
    const auto plus = productVersion.find('+');
    if (plus == std::string_view::npos) return {std::string(productVersion), {}};
    return {std::string(productVersion.substr(0, plus)), std::string(productVersion.substr(plus + 1))};
}

std::optional<std::string> versionString(const std::wstring &file, const wchar_t *name)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return std::nullopt;

    struct Translation
    {
        WORD language;
        WORD codePage;
    };
    // Stays in force when the resource lists no translation, or one too short to hold a pair.
    Translation language{0x0409, 1252};
    void *translations = nullptr;
    UINT translationsSize = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations, &translationsSize) &&
        translations && translationsSize >= sizeof(Translation))
        language = *static_cast<const Translation *>(translations);

    // With the default pair and "ProductVersion" this is \StringFileInfo\040904e4\ProductVersion.
    const std::wstring path =
        L"\\StringFileInfo\\" + hex4(language.language) + hex4(language.codePage) + L"\\" + name;
    void *text = nullptr;
    UINT length = 0; // in characters, with the terminating zero
    if (!VerQueryValueW(block.data(), path.c_str(), &text, &length) || !text) return std::nullopt;
    // A view into block, so it has to be converted before the function returns. The loop drops
    // however many zeros end the text.
    std::wstring_view value(static_cast<const wchar_t *>(text), length);
    while (!value.empty() && value.back() == L'\0')
        value.remove_suffix(1);
    return toUtf8(value);
}

std::wstring executablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A truncated path gives n equal to the buffer size, so only a smaller n means the whole
        // path fitted. The buffer grows from 260 to 520 characters and so on.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2); // truncated: a long path
    }
}

std::optional<RunningVersion> runningVersion()
{
    const auto product = versionString(executablePath(), L"ProductVersion");
    if (!product) return std::nullopt;
    return splitProductVersion(*product);
}

} // namespace win32
