#include "window_cloak.h"

#include <dwmapi.h>

namespace win32 {

FirstFrameCloak::FirstFrameCloak(HWND window, WindowAttributeSetter set)
    : window_(window), set_(set ? set : DwmSetWindowAttribute)
{
    const BOOL on = TRUE;
    holding_ = window_ && SUCCEEDED(set_(window_, CloakAttribute, &on, sizeof(on)));
}

FirstFrameCloak::~FirstFrameCloak()
{
    reveal();
}

void FirstFrameCloak::reveal()
{
    if (!holding_) return;
    const BOOL off = FALSE;
    // A refusal now would leave the window invisible for good: the next call
    // (at the latest the destructor's) tries again.
    holding_ = FAILED(set_(window_, CloakAttribute, &off, sizeof(off)));
}

std::optional<bool> isCloaked(HWND window)
{
    DWORD cloaked = 0;
    if (FAILED(DwmGetWindowAttribute(window, CloakedAttribute, &cloaked, sizeof(cloaked))))
        return std::nullopt;
    return cloaked != 0;
}

} // namespace win32
