#pragma once

namespace win32 {

// A window's position and size, in logical pixels (96 DPI) or physical ones.
struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowRect &, const WindowRect &) = default;
};

// Where the main window opens, in logical pixels.
inline constexpr WindowRect InitialWindow{10, 10, 1280, 720};

inline constexpr unsigned StandardDpi = 96;

// The rectangle in physical pixels on a monitor of the given DPI: each value
// times DPI / 96, the fraction dropped. An unknown DPI (0) counts as 96.
WindowRect scaleForDpi(WindowRect logical, unsigned dpi);

// The DPI of the monitor nearest to a point given in physical pixels; 96 when
// the system cannot tell.
unsigned monitorDpiAt(int x, int y);

// InitialWindow on the monitor nearest to its origin.
WindowRect initialWindowPlacement();

} // namespace win32
