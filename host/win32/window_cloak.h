#pragma once

#include "title_bar_theme.h" // WindowAttributeSetter

#include <windows.h>

#include <optional>

namespace win32 {

// DWM's window attributes for cloaking: set to hide a shown window from the
// screen while DWM keeps composing it, read to ask whether it is hidden so.
inline constexpr DWORD CloakAttribute = 13;
inline constexpr DWORD CloakedAttribute = 14;

// Keeps a top-level window off the screen from before it is shown until its
// first frame is drawn, so the user never sees its empty client area (white
// on Windows) in between. The window is shown, activated and placed as usual;
// only the picture is held back. Where DWM refuses to cloak (a system or a
// compositor without it), the window simply appears when it is shown.
class FirstFrameCloak
{
public:
    // Cloaks the window; call before showing it.
    explicit FirstFrameCloak(HWND window, WindowAttributeSetter set = nullptr);
    // Reveals the window if that has not happened yet.
    ~FirstFrameCloak();
    FirstFrameCloak(const FirstFrameCloak &) = delete;
    FirstFrameCloak &operator=(const FirstFrameCloak &) = delete;

    // True while this object holds the window cloaked.
    bool holding() const { return holding_; }
    // Uncloaks the window; does nothing when it was never cloaked or is
    // revealed already.
    void reveal();

private:
    HWND window_;
    WindowAttributeSetter set_;
    bool holding_ = false;
};

// Whether DWM says the window is cloaked (by us, the shell or a virtual
// desktop); nothing when it cannot tell.
std::optional<bool> isCloaked(HWND window);

} // namespace win32
