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
};

// The window manager's hints on Qt's connection; does nothing off X11.
std::unique_ptr<WindowStacking> makeWindowStacking();

class FakeWindowStacking final : public WindowStacking {
public:
    void raiseAboveAll(WindowId window) override { raised.push_back(window); }
    void setFloatingOnAllDesktops(WindowId window) override { floating[window] = true; }

    std::vector<WindowId> raised;
    std::map<WindowId, bool> floating;
};

} // namespace platform::x11
