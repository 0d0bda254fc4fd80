/*
 * Turns the fixed opening rectangle from logical into physical pixels: the DPI of the monitor
 * nearest its origin is looked up, then each value is scaled by it.
 */
#include "window_placement.h"

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <shellscalingapi.h>

namespace win32 {

WindowRect scaleForDpi(WindowRect logical, unsigned dpi)
{
    if (dpi == 0) dpi = StandardDpi;
    const auto scale = [dpi](int v) {
        // Widened to 64 bits so the product cannot overflow before the division; at 144 DPI a
        // width of 1280 becomes 1920.
        return static_cast<int>(static_cast<long long>(v) * dpi / StandardDpi);
    };
    return {scale(logical.x), scale(logical.y), scale(logical.width), scale(logical.height)};
}

unsigned monitorDpiAt(int x, int y)
{
    const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0, dpiY = 0;
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return StandardDpi;
    return dpiX;
}

WindowRect initialWindowPlacement()
{
    return scaleForDpi(InitialWindow, monitorDpiAt(InitialWindow.x, InitialWindow.y));
}

} // namespace win32
