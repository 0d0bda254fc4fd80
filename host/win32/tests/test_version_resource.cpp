/*
 * Checks the resources linked into the running test program: version strings, raw version block,
 * icon and manifest, and the rule that splits a product version at its plus sign. Expected numbers
 * come from KELUMO_EXPECTED_ build macros. Some checks go through the win32 functions, while the
 * raw block, icon and manifest are read with plain Windows calls, so they do not depend on the
 * code under test. A temporary text file serves as the case of a file without a version.
 */
#include "check.h"
#include "tests.h"

#include "version_resource.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win32 {
std::ostream &operator<<(std::ostream &out, const RunningVersion &v)
{
    return out << check::show(v.version) << " + " << check::show(v.buildNumber);
}
} // namespace win32

namespace {

void productVersionRule()
{
    struct Row
    {
        const char *text;
        win32::RunningVersion expected;
    };
    // Only the first plus sign splits: in "2.1+7+b" it is at index 3, which gives "2.1" and "7+b".
    // Either side may be empty.
    const Row rows[] = {
        {"1.0.5", {"1.0.5", ""}},  {"1.0.5+42", {"1.0.5", "42"}},
        {"1.0.5+", {"1.0.5", ""}}, {"2.1+7+b", {"2.1", "7+b"}},
        {"+3", {"", "3"}},         {"", {"", ""}},
    };
    for (const Row &row : rows) {
        check::Case c(row.text);
        CHECK_EQ(win32::splitProductVersion(row.text), row.expected);
    }
}

// The test program links the program's resource script: what it reads from
// itself is what kelumo.exe carries. The version is the project's, the one
// the build settings give the application elsewhere.
void ownStrings()
{
    const std::wstring self = win32::executablePath();
    CHECK(!self.empty());
    struct Row
    {
        const wchar_t *name;
        const char *label;
        std::string expected;
    };
    const Row rows[] = {
        {L"FileVersion", "FileVersion", KELUMO_EXPECTED_VERSION},
        {L"ProductVersion", "ProductVersion", KELUMO_EXPECTED_VERSION},
        {L"ProductName", "ProductName", "kelumo"},
        {L"InternalName", "InternalName", "kelumo"},
        {L"FileDescription", "FileDescription", "kelumo"},
        {L"OriginalFilename", "OriginalFilename", "kelumo.exe"},
    };
    for (const Row &row : rows) {
        check::Case c(row.label);
        // The expected text is wrapped in an optional, so a missing string fails here as a
        // mismatch.
        CHECK_EQ(win32::versionString(self, row.name), std::optional<std::string>(row.expected));
    }
    check::Case c("running version");
    // The whole expected version must come back as the version part, with an empty build number.
    CHECK_EQ(win32::runningVersion(), std::optional<win32::RunningVersion>({KELUMO_EXPECTED_VERSION, ""}));
}

// The raw block: U.S. English, code page 1252, and the fixed numbers.
void rawBlock()
{
    const std::wstring self = win32::executablePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(self.c_str(), &ignored);
    CHECK(size > 0);
    if (size == 0) return;
    // The queries below return pointers into this buffer, so it has to outlive them all.
    std::vector<unsigned char> block(size);
    CHECK(GetFileVersionInfoW(self.c_str(), 0, size, block.data()));

    void *data = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &data, &length));
    // Each translation is a pair of 16-bit words, language then code page, so 4 bytes are needed
    // before words[1] may be read.
    if (data && length >= 4) {
        const auto *words = static_cast<const WORD *>(data);
        CHECK_EQ(length, 4u); // one language
        CHECK_EQ(words[0], WORD(0x0409));
        CHECK_EQ(words[1], WORD(1252));
    }
    data = nullptr;
    // The block name is the same pair in hexadecimal: 0409 for the language and 04e4 for 1252.
    CHECK(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904e4\\ProductVersion", &data, &length));

    // Cleared so that a failed query cannot leave the previous pointer to be read as the fixed
    // numbers.
    data = nullptr;
    CHECK(VerQueryValueW(block.data(), L"\\", &data, &length));
    if (data && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(data);
        CHECK_EQ(fixed->dwSignature, 0xFEEF04BDul);
        // major.minor.patch.0, two 16-bit numbers in each half
        constexpr unsigned long high = (KELUMO_EXPECTED_MAJOR << 16) | KELUMO_EXPECTED_MINOR;
        // For a version 1.0.5, high is 1 << 16 = 65536 and low is 5 << 16 = 327680.
        constexpr unsigned long low = KELUMO_EXPECTED_PATCH << 16;
        CHECK_EQ(fixed->dwFileVersionMS, high);
        CHECK_EQ(fixed->dwFileVersionLS, low);
        CHECK_EQ(fixed->dwProductVersionMS, high);
        CHECK_EQ(fixed->dwProductVersionLS, low);
        CHECK_EQ(fixed->dwFileType, DWORD(VFT_APP));
    }
}

// Three ways to get nothing: a file without a version resource, no file, and a resource without
// the requested string.
void filesWithoutVersion()
{
    wchar_t dir[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, dir);
    const std::wstring plain = std::wstring(dir) + L"kelumo-no-version.txt";
    const HANDLE h = CreateFileW(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CHECK(h != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "not a program", 13, &written, nullptr);
    // The file was opened without sharing, so it must be closed before versionString can open it.
    CloseHandle(h);
    {
        check::Case c("a text file");
        CHECK_EQ(win32::versionString(plain, L"ProductVersion"), std::optional<std::string>{});
    }
    DeleteFileW(plain.c_str());
    {
        check::Case c("a missing file");
        CHECK_EQ(win32::versionString(std::wstring(dir) + L"kelumo-missing.exe", L"ProductVersion"),
                 std::optional<std::string>{});
    }
    {
        check::Case c("a string the block lacks");
        CHECK_EQ(win32::versionString(win32::executablePath(), L"Comments"), std::optional<std::string>{});
    }
}

// The icon of the window class, id 101, with the sizes Windows shows.
void icon()
{
    const HMODULE self = GetModuleHandleW(nullptr);
    const HRSRC group = FindResourceW(self, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    CHECK(group != nullptr);
    if (group) {
        const auto *dir = static_cast<const unsigned char *>(LockResource(LoadResource(self, group)));
        CHECK(dir != nullptr);
        if (dir) {
            WORD count = 0;
            // The icon directory starts with three 16-bit words, the last being the number of
            // images; 14-byte entries follow from offset 6.
            std::memcpy(&count, dir + 4, sizeof count);
            std::vector<int> sizes;
            for (WORD i = 0; i < count; ++i) {
                // The first byte of an entry is the width: entry 2 has it at 6 + 28 = 34.
                const int width = dir[6 + 14 * i];
                // A width of 256 does not fit in one byte and is stored as 0.
                sizes.push_back(width == 0 ? 256 : width);
            }
            // Further sizes in the icon are allowed; only these have to be there.
            for (int wanted : {16, 24, 32, 48, 256}) {
                check::Case c("icon size " + std::to_string(wanted));
                CHECK(std::find(sizes.begin(), sizes.end(), wanted) != sizes.end());
            }
        }
    }
    // Loads the images as well, since the directory alone does not show that they can be used.
    // Without LR_SHARED each icon belongs to the caller and must be destroyed.
    for (int size : {16, 32, 48}) {
        check::Case c("icon loads at " + std::to_string(size));
        const HANDLE loaded = LoadImageW(self, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0);
        CHECK(loaded != nullptr);
        if (loaded) DestroyIcon(static_cast<HICON>(loaded));
    }
}

// Called once for each resource found; the last parameter carries the address of the caller's
// counter. Returning TRUE keeps the enumeration going, so that a second manifest is counted.
BOOL CALLBACK countName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count)
{
    ++*reinterpret_cast<int *>(count);
    return TRUE;
}

void manifest()
{
    const HMODULE self = GetModuleHandleW(nullptr);
    int manifests = 0;
    EnumResourceNamesW(self, MAKEINTRESOURCEW(24) /* RT_MANIFEST */, countName,
                       reinterpret_cast<LONG_PTR>(&manifests));
    CHECK_EQ(manifests, 1); // a second one (a toolchain's default) would be ambiguous

    // Id 1 is where Windows looks for the manifest of an executable.
    const HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    CHECK(found != nullptr);
    if (!found) return;
    const auto *text = static_cast<const char *>(LockResource(LoadResource(self, found)));
    // Resource data has no terminating zero, so the length has to come from SizeofResource.
    const std::string xml(text, SizeofResource(self, found));
    // A plain text search: the manifest must spell these exactly so, quotes included.
    for (const char *wanted : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        check::Case c(wanted);
        CHECK(xml.find(wanted) != std::string::npos);
    }
}

} // namespace

void testVersionResource()
{
    productVersionRule();
    ownStrings();
    rawBlock();
    filesWithoutVersion();
    icon();
    manifest();
}
