#include "check.h"
#include "tests.h"

#include "window_placement.h"

#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace win32 {
std::ostream &operator<<(std::ostream &out, const WindowRect &r)
{
    return out << "(" << r.x << ", " << r.y << ") " << r.width << "x" << r.height;
}
} // namespace win32

namespace {

using win32::WindowRect;

void scaling()
{
    struct Row
    {
        unsigned dpi;
        WindowRect expected;
    };
    const Row rows[] = {
        {96, {10, 10, 1280, 720}},   // 100 %
        {120, {12, 12, 1600, 900}},  // 125 %: 12.5 drops its fraction
        {144, {15, 15, 1920, 1080}}, // 150 %
        {168, {17, 17, 2240, 1260}}, // 175 %
        {192, {20, 20, 2560, 1440}}, // 200 %
        {288, {30, 30, 3840, 2160}}, // 300 %
        {0, {10, 10, 1280, 720}},    // unknown: as 96
    };
    for (const Row &row : rows) {
        check::Case c(std::to_string(row.dpi) + " DPI");
        CHECK_EQ(win32::scaleForDpi(win32::InitialWindow, row.dpi), row.expected);
    }
}

bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine takes the display's DPI from the user's "LogPixels" at the start of
// each process: a child started after setting it sees a 144-DPI monitor. On
// Windows the DPI belongs to the monitor and is left alone.
void monitorAt144Dpi()
{
    if (!underWine()) {
        std::printf("skipped: a 144-DPI monitor is only simulated under wine\n");
        return;
    }
    const std::wstring desktop =
        L"reg.exe add \"HKCU\\Control Panel\\Desktop\" /v LogPixels /t REG_DWORD /f /d ";
    CHECK_EQ(runCommand(desktop + L"144"), 0l);
    const ChildResult at144 = runSelf(L"--print-placement");
    CHECK_EQ(runCommand(desktop + L"96"), 0l);
    const ChildResult at96 = runSelf(L"--print-placement");
    {
        check::Case c("144 DPI");
        CHECK_EQ(at144.output, std::string("dpi 144: (15, 15) 1920x1080\n"));
    }
    check::Case c("96 DPI");
    CHECK_EQ(at96.output, std::string("dpi 96: (10, 10) 1280x720\n"));
}

} // namespace

void testWindowPlacement()
{
    scaling();
    monitorAt144Dpi();
}

int childPrintPlacement()
{
    std::ostringstream line;
    line << "dpi " << win32::monitorDpiAt(win32::InitialWindow.x, win32::InitialWindow.y) << ": "
         << win32::initialWindowPlacement() << "\n";
    std::fputs(line.str().c_str(), stdout);
    return 0;
}
