#pragma once
// Stacking hints for our windows beyond what Qt's window flags say.
#include "platform/x11/X11Types.h"

#include <map>
#include <memory>
#include <vector>

namespace platform::x11 {

class WindowStacking {
public:
    virtual ~WindowStacking() = default;
    // Puts an (override-redirect) window on top of every other window, docks and
    // full-screen windows included. Call after mapping, and again to stay on top.
    virtual void raiseAboveAll(WindowId window) = 0;
    // Asks the window manager to keep the window above normal windows, on every
    // desktop and out of the task bar and pager. Call before mapping.
    virtual void setFloatingOnAllDesktops(WindowId window) = 0;
    // An input-only window over `area` (root pixels), mapped directly below `window`:
    // it takes the presses that fall through the holes of a shaped window above it.
    // 0 when it cannot be made.
    virtual WindowId addInputBlockerBelow(WindowId window, const PixelRect& area) = 0;
    virtual void removeInputBlocker(WindowId blocker) = 0;
    // What the window manager may offer on a framed window (_MOTIF_WM_HINTS): moving and
    // closing always, resizing and minimising only when asked. Call before mapping.
    struct FrameFunctions {
        bool close = true;
        bool resize = false;
        bool minimize = false;
        bool operator==(const FrameFunctions&) const = default;
    };
    virtual void setFrameFunctions(WindowId window, FrameFunctions functions) = 0;
};

// The window manager's hints on Qt's connection; does nothing off X11.
std::unique_ptr<WindowStacking> makeWindowStacking();

class FakeWindowStacking final : public WindowStacking {
public:
    void raiseAboveAll(WindowId window) override { raised.push_back(window); }
    void setFloatingOnAllDesktops(WindowId window) override { floating[window] = true; }
    WindowId addInputBlockerBelow(WindowId window, const PixelRect& area) override
    {
        const WindowId blocker = nextBlocker++;
        blockers[blocker] = {window, area};
        return blocker;
    }
    void removeInputBlocker(WindowId blocker) override { blockers.erase(blocker); }
    void setFrameFunctions(WindowId window, FrameFunctions functions) override { frameFunctions[window] = functions; }

    std::map<WindowId, FrameFunctions> frameFunctions;
    std::vector<WindowId> raised;
    std::map<WindowId, bool> floating;
    struct Blocker {
        WindowId below = 0;
        PixelRect area;
    };
    std::map<WindowId, Blocker> blockers;
    WindowId nextBlocker = 0x7000;
};

} // namespace platform::x11
