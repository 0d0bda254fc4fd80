/*
 * Reads the light or dark choice from the registry, passes it to a window through a replaceable
 * setter, and recognises the messages that call for doing so again.
 */
#include "title_bar_theme.h"

#include <dwmapi.h>

#include <cwchar>

namespace win32 {

std::optional<TitleBarTheme> titleBarTheme(HKEY root, const wchar_t *subKey)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD refuses any other type, and a DWORD of the wrong size.
    if (RegGetValueW(root, subKey, AppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value == 0 ? TitleBarTheme::Dark : TitleBarTheme::Light;
}

bool applyTitleBarTheme(HWND window, std::optional<TitleBarTheme> theme, WindowAttributeSetter set)
{
    if (!theme || !set) return false;
    const BOOL dark = *theme == TitleBarTheme::Dark ? TRUE : FALSE;
    // Any failure, not just E_INVALIDARG, leads to the second attempt with the older number, and
    // that attempt decides the result.
    if (SUCCEEDED(set(window, DarkModeAttribute, &dark, sizeof(dark)))) return true;
    return SUCCEEDED(set(window, DarkModeAttributeBefore20H1, &dark, sizeof(dark)));
}

bool applyTitleBarTheme(HWND window)
{
    return applyTitleBarTheme(window, titleBarTheme(), DwmSetWindowAttribute);
}

bool isThemeChange(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED) return true;
    // WM_SETTINGCHANGE may come without a name; lParam 0 must be ruled out before wcscmp reads
    // through it.
    if (message != WM_SETTINGCHANGE || lParam == 0) return false;
    const auto *area = reinterpret_cast<const wchar_t *>(lParam);
    return std::wcscmp(area, L"ImmersiveColorSet") == 0;
}

} // namespace win32
