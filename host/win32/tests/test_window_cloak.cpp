#include "check.h"
#include "tests.h"

#include "attribute_recorder.h"
#include "window_cloak.h"

#include <windows.h>

#include <dwmapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A real top-level window of the kind the program opens, not yet shown.
class TestWindow
{
public:
    TestWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KelumoCloakTest";
        RegisterClassW(&windowClass); // a second registration fails harmlessly
        handle = CreateWindowExW(0, windowClass.lpszClassName, L"kelumo", WS_OVERLAPPEDWINDOW, 10, 10, 320,
                                 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~TestWindow()
    {
        if (handle) DestroyWindow(handle);
    }
    HWND handle = nullptr;
};

// What the program does around its first frame, with a stand-in for DWM.
void aroundTheFirstFrame()
{
    const HWND window = reinterpret_cast<HWND>(0x1234);
    struct Row
    {
        const char *name;
        std::vector<HRESULT> answers;
        bool holdsAfterCloak;
        std::vector<BOOL> expectedCalls; // values given to the cloak attribute, in order
    };
    const Row rows[] = {
        {"cloaked until revealed, uncloaked once", {}, true, {TRUE, FALSE}},
        {"DWM without cloaking: nothing to reveal", {E_NOTIMPL}, false, {TRUE}},
        {"DWM refusing: nothing to reveal", {E_INVALIDARG}, false, {TRUE}},
        {"a refused uncloak is tried again", {S_OK, E_FAIL}, true, {TRUE, FALSE, FALSE}},
    };
    for (const Row &row : rows) {
        check::Case c(row.name);
        attributes::reset(row.answers);
        {
            win32::FirstFrameCloak cloak(window, attributes::record);
            CHECK_EQ(cloak.holding(), row.holdsAfterCloak);
            cloak.reveal();
            cloak.reveal(); // the safety net may come after the first frame
        }
        const auto &calls = attributes::calls();
        CHECK_EQ(calls.size(), row.expectedCalls.size());
        for (std::size_t i = 0; i < calls.size() && i < row.expectedCalls.size(); ++i) {
            CHECK(calls[i].window == window);
            CHECK_EQ(calls[i].attribute, win32::CloakAttribute);
            CHECK_EQ(calls[i].value, row.expectedCalls[i]);
            CHECK_EQ(calls[i].size, 4ul);
        }
    }
    check::Case c("no window: nothing is asked");
    attributes::reset();
    win32::FirstFrameCloak none(nullptr, attributes::record);
    CHECK(!none.holding());
    CHECK(attributes::calls().empty());
}

// Whether this program runs under wine, whose DWM accepts the cloak, does
// nothing with it and cannot say whether a window is cloaked.
bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The cloak calls made on a real window: the value asked for, and whether the
// window was on screen (shown) at that moment.
struct SeenCall
{
    BOOL value;
    bool shown;
};
std::vector<SeenCall> seenCalls;

void noteCall(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    if (attribute == win32::CloakAttribute && size == sizeof(BOOL))
        seenCalls.push_back({*static_cast<const BOOL *>(value), IsWindowVisible(window) != FALSE});
}

HRESULT WINAPI systemAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    noteCall(window, attribute, value, size);
    return DwmSetWindowAttribute(window, attribute, value, size);
}

HRESULT WINAPI refuseAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    noteCall(window, attribute, value, size);
    return E_NOTIMPL;
}

// Checks what DWM says of the window against `expected`. Windows always
// answers; wine cannot tell, and there the cloak itself cannot be observed:
// only the calls and the window's being shown can (checked by the caller).
void checkCloaked(HWND window, bool expected, const char *moment)
{
    const std::optional<bool> cloaked = win32::isCloaked(window);
    if (!cloaked && underWine()) {
        std::printf("window_cloak: %s: wine cannot tell whether a window is cloaked; not checked\n", moment);
        return;
    }
    CHECK(cloaked.has_value());
    if (cloaked) CHECK_EQ(*cloaked, expected);
}

// The same with a real window, shown between cloak and reveal: with the
// system's DWM, and with a DWM that refuses, where the window must come on
// screen when shown, as it would without the cloak. Windows' DWM cloaks and
// says so; wine's accepts the cloak and ignores it.
void realWindow()
{
    struct Row
    {
        const char *name;
        win32::WindowAttributeSetter set;
        bool refuses;
    };
    const Row rows[] = {{"the system's DWM", systemAttribute, false},
                        {"a DWM that refuses", refuseAttribute, true}};
    for (const Row &row : rows) {
        check::Case c(row.name);
        const TestWindow window;
        CHECK(window.handle != nullptr);
        if (!window.handle) continue;
        seenCalls.clear();
        win32::FirstFrameCloak cloak(window.handle, row.set);
        // Windows' DWM cloaks a top-level window; wine's accepts the call.
        CHECK_EQ(cloak.holding(), !row.refuses);
        ShowWindow(window.handle, SW_SHOWNORMAL);
        CHECK(IsWindowVisible(window.handle));
        checkCloaked(window.handle, cloak.holding(), "shown before its first frame");
        UpdateWindow(window.handle);
        cloak.reveal();
        CHECK(!cloak.holding());
        CHECK(IsWindowVisible(window.handle));
        checkCloaked(window.handle, false, "after its first frame");
        // The cloak is asked for before the window is shown, and lifted once,
        // after; a refused cloak has nothing to lift.
        const std::size_t expected = row.refuses ? 1 : 2;
        CHECK_EQ(seenCalls.size(), expected);
        if (seenCalls.size() == expected) {
            CHECK_EQ(seenCalls[0].value, TRUE);
            CHECK(!seenCalls[0].shown);
            if (!row.refuses) {
                CHECK_EQ(seenCalls[1].value, FALSE);
                CHECK(seenCalls[1].shown);
            }
        }
    }
}

} // namespace

void testWindowCloak()
{
    aroundTheFirstFrame();
    realWindow();
}
