/*
 * Checks three things: how the user's light or dark choice is read from the registry, how it
 * becomes window attribute calls, and which messages count as a theme change. Each is a table of
 * rows, run in order by testTitleBarTheme. The reading part changes the real per-user value, so a
 * guard object saves it first and puts it back at the end. The applying part touches no real
 * window: a recorder takes the place of the system call, and each row lists the answers it gives.
 */
#include "check.h"
#include "tests.h"

#include "attribute_recorder.h"
#include "title_bar_theme.h"

#include <vector>

namespace win32 {
// Stands in the enum's own namespace so that argument-dependent lookup can find it from code in
// other namespaces.
std::ostream &operator<<(std::ostream &out, TitleBarTheme t)
{
    return out << (t == TitleBarTheme::Dark ? "dark" : "light");
}
} // namespace win32

namespace {

using win32::TitleBarTheme;

const std::wstring personalize = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The user's own value, put back after the tests.
class SavedValue
{
public:
    SavedValue()
    {
        HKEY key = nullptr;
        // With no key to open, present_ stays false, and the destructor then removes the value the
        // tests left.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, win32::PersonalizeKey, 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS)
            return;
        DWORD size = 0;
        // The first query has no buffer and gives only the size and type; the second fetches the
        // bytes. The type is kept too, so a value that is not a DWORD goes back as it was.
        if (RegQueryValueExW(key, win32::AppsUseLightThemeValue, nullptr, &type_, nullptr, &size) ==
            ERROR_SUCCESS) {
            data_.resize(size);
            present_ = RegQueryValueExW(key, win32::AppsUseLightThemeValue, nullptr, &type_, data_.data(),
                                        &size) == ERROR_SUCCESS;
        }
        RegCloseKey(key);
    }
    ~SavedValue()
    {
        HKEY key = nullptr;
        // Opens the key or creates it, so restoring does not depend on the key having existed
        // before.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::PersonalizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        if (present_)
            RegSetValueExW(key, win32::AppsUseLightThemeValue, 0, type_, data_.data(),
                           static_cast<DWORD>(data_.size()));
        else
            RegDeleteValueW(key, win32::AppsUseLightThemeValue);
        RegCloseKey(key);
    }

private:
    bool present_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

// The value is written by the system's reg tool, as a user or an installer
// would, not through the functions under test.
void readFromRegistry()
{
    // Has to come before the first reg command: it reads the value when constructed and restores
    // it when the function ends, after the last check.
    const SavedValue saved;
    struct Row
    {
        const char *name;
        std::wstring regArguments; // after "reg"; empty for none
        std::optional<TitleBarTheme> expected;
    };
    const std::wstring value = L" /v AppsUseLightTheme";
    // The order matters: reg delete fails when the value is missing, so the deleting row relies on
    // an earlier row having added it. The /f makes reg overwrite or delete without asking.
    const Row rows[] = {
        {"0 asks for dark", L"add " + personalize + value + L" /t REG_DWORD /d 0 /f", TitleBarTheme::Dark},
        {"1 asks for light", L"add " + personalize + value + L" /t REG_DWORD /d 1 /f", TitleBarTheme::Light},
        {"any other number is light", L"add " + personalize + value + L" /t REG_DWORD /d 2 /f",
         TitleBarTheme::Light},
        {"absent leaves the default", L"delete " + personalize + value + L" /f", std::nullopt},
        {"text is unreadable", L"add " + personalize + value + L" /t REG_SZ /d 0 /f", std::nullopt},
        {"binary is unreadable", L"add " + personalize + value + L" /t REG_BINARY /d 00000000 /f",
         std::nullopt},
        {"empty binary is unreadable", L"add " + personalize + value + L" /t REG_BINARY /f", std::nullopt},
    };
    for (const Row &row : rows) {
        check::Case c(row.name);
        // A failed reg command is reported by itself, so the theme check below it is not mistaken
        // for the cause.
        CHECK_EQ(runCommand(L"reg.exe " + row.regArguments), 0l);
        CHECK_EQ(win32::titleBarTheme(), row.expected);
    }
    // Uses another path instead of deleting the user's own key.
    check::Case c("missing key");
    CHECK_EQ(win32::titleBarTheme(HKEY_CURRENT_USER, L"Software\\Kelumo\\Tests\\NoSuchKey"),
             std::optional<TitleBarTheme>{});
}

void applying()
{
    const HWND window = reinterpret_cast<HWND>(0x1234);
    struct Row
    {
        const char *name;
        std::optional<TitleBarTheme> theme;
        // Results the setter returns, call by call. Rows with an empty list expect the first call
        // to succeed.
        std::vector<HRESULT> answers;
        bool expectedResult;
        std::vector<DWORD> expectedAttributes;
        BOOL expectedValue;
    };
    // In the older Windows row, the one E_INVALIDARG answers attribute 20; the second call, with
    // 19, succeeds, so the result is true and both numbers are recorded.
    const Row rows[] = {
        {"dark turns the dark title bar on", TitleBarTheme::Dark, {}, true, {20}, TRUE},
        {"light turns it off", TitleBarTheme::Light, {}, true, {20}, FALSE},
        {"no theme changes nothing", std::nullopt, {}, false, {}, FALSE},
        {"older Windows 10 take the earlier attribute",
         TitleBarTheme::Dark,
         {E_INVALIDARG},
         true,
         {20, 19},
         TRUE},
        {"neither attribute known", TitleBarTheme::Dark, {E_INVALIDARG, E_INVALIDARG}, false, {20, 19}, TRUE},
    };
    for (const Row &row : rows) {
        check::Case c(row.name);
        attributes::reset(row.answers);
        CHECK_EQ(win32::applyTitleBarTheme(window, row.theme, attributes::record), row.expectedResult);
        const auto &calls = attributes::calls();
        CHECK_EQ(calls.size(), row.expectedAttributes.size());
        // Bounded by both lists, so a wrong number of calls cannot read past the end of either.
        for (std::size_t i = 0; i < calls.size() && i < row.expectedAttributes.size(); ++i) {
            CHECK(calls[i].window == window);
            CHECK_EQ(calls[i].attribute, row.expectedAttributes[i]);
            CHECK_EQ(calls[i].value, row.expectedValue);
            CHECK_EQ(calls[i].size, 4ul); // a 4-byte boolean
        }
    }
}

void themeChanges()
{
    struct Row
    {
        const char *name;
        UINT message;
        const wchar_t *area;
        bool expected;
    };
    // A null area arrives as lParam 0, which must be answered without reading a string.
    const Row rows[] = {
        {"light or dark switched", WM_SETTINGCHANGE, L"ImmersiveColorSet", true},
        {"accent colour changed", WM_DWMCOLORIZATIONCOLORCHANGED, nullptr, true},
        {"another setting", WM_SETTINGCHANGE, L"intl", false},
        {"setting without a name", WM_SETTINGCHANGE, nullptr, false},
        {"unrelated message", WM_SIZE, nullptr, false},
    };
    for (const Row &row : rows) {
        check::Case c(row.name);
        CHECK_EQ(win32::isThemeChange(row.message, 0, reinterpret_cast<LPARAM>(row.area)), row.expected);
    }
}

} // namespace

void testTitleBarTheme()
{
    readFromRegistry();
    applying();
    themeChanges();
}
