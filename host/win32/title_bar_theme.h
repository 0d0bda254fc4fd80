#pragma once

#include <windows.h>

#include <optional>

namespace win32 {

enum class TitleBarTheme { Light, Dark };

// Where Windows keeps the user's choice of light or dark applications.
inline constexpr wchar_t PersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t AppsUseLightThemeValue[] = L"AppsUseLightTheme";

// The title bar the user's theme asks for: dark when "AppsUseLightTheme" is the
// DWORD 0, light for any other DWORD. Nothing when the value is missing, is not
// a DWORD or cannot be read: the title bar then keeps the system's default.
// The key can be changed for tests.
std::optional<TitleBarTheme> titleBarTheme(HKEY root = HKEY_CURRENT_USER,
                                           const wchar_t *subKey = PersonalizeKey);

// DwmSetWindowAttribute, or a stand-in for it.
using WindowAttributeSetter = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);

// The window attribute that turns the immersive dark title bar on and off; its
// number before Windows 10 20H1.
inline constexpr DWORD DarkModeAttribute = 20;
inline constexpr DWORD DarkModeAttributeBefore20H1 = 19;

// Turns the dark title bar on or off for the theme; does nothing without a
// theme. True when the window took it.
bool applyTitleBarTheme(HWND window, std::optional<TitleBarTheme> theme, WindowAttributeSetter set);

// Reads the user's theme and applies it to the window.
bool applyTitleBarTheme(HWND window);

// Messages after which the theme has to be read again: the user switched
// between light and dark, or the accent colour changed.
bool isThemeChange(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32
