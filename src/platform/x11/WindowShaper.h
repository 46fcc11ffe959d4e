#pragma once
// Window shapes: which pixels of a window take input, and which show at all.
#include "platform/x11/X11Types.h"

#include <map>
#include <memory>
#include <optional>

namespace platform::x11 {

class WindowShaper {
public:
    virtual ~WindowShaper() = default;
    // An empty input shape: pointer events pass through to what lies below.
    virtual void makeClickThrough(WindowId window) = 0;
    virtual void restoreInput(WindowId window) = 0;
    // Only these rectangles (window pixels, y-down) show; the rest of the window is
    // cut away. The fallback for translucency when no compositor runs.
    virtual void setVisibleRects(WindowId window, const PixelRects& rects) = 0;
    virtual void clearVisibleRects(WindowId window) = 0;
};

// The X Shape extension on Qt's connection; does nothing off X11.
std::unique_ptr<WindowShaper> makeWindowShaper();

// Records the shapes it was given, per window.
class FakeWindowShaper final : public WindowShaper {
public:
    void makeClickThrough(WindowId window) override { clickThrough[window] = true; }
    void restoreInput(WindowId window) override { clickThrough[window] = false; }
    void setVisibleRects(WindowId window, const PixelRects& rects) override { visible[window] = rects; }
    void clearVisibleRects(WindowId window) override { visible.erase(window); }

    std::map<WindowId, bool> clickThrough;
    std::map<WindowId, PixelRects> visible;
};

} // namespace platform::x11
