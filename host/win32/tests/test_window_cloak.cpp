#include "check.h"
#include "tests.h"

#include "attribute_recorder.h"
#include "window_cloak.h"

#include <windows.h>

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

HRESULT WINAPI refuseAttribute(HWND, DWORD, LPCVOID, DWORD)
{
    return E_NOTIMPL;
}

// The same with a real window, shown between cloak and reveal: with the
// system's DWM (wine's accepts the attribute and does nothing with it), and
// with a DWM that refuses, where the window must come on screen when shown,
// as it would without the cloak.
void realWindow()
{
    struct Row
    {
        const char *name;
        win32::WindowAttributeSetter set; // nullptr: the system's
    };
    const Row rows[] = {{"the system's DWM", nullptr}, {"a DWM that refuses", refuseAttribute}};
    for (const Row &row : rows) {
        check::Case c(row.name);
        const TestWindow window;
        CHECK(window.handle != nullptr);
        if (!window.handle) continue;
        win32::FirstFrameCloak cloak(window.handle, row.set);
        if (!row.set)
            std::printf("window_cloak: this system's DWM %s\n",
                        cloak.holding() ? "cloaks" : "does not cloak");
        else
            CHECK(!cloak.holding());
        ShowWindow(window.handle, SW_SHOWNORMAL);
        CHECK(IsWindowVisible(window.handle));
        if (cloak.holding()) CHECK(win32::isCloaked(window.handle) != std::optional<bool>(false));
        UpdateWindow(window.handle);
        cloak.reveal();
        CHECK(!cloak.holding());
        CHECK(IsWindowVisible(window.handle));
        CHECK(win32::isCloaked(window.handle) != std::optional<bool>(true));
    }
}

} // namespace

void testWindowCloak()
{
    aroundTheFirstFrame();
    realWindow();
}
