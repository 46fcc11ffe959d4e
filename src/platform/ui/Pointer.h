#pragma once
// The pointer, in y-up screen space.
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform::ui {

class Pointer {
public:
    virtual ~Pointer() = default;
    // Where the pointer is now; read afresh at every event.
    virtual graphics::Point location() const = 0;
    // Moves the pointer. The motion event the server sends for the jump is not one the
    // user made: windows drop it (isWarpMotion). Under XWayland the move may do nothing.
    void warp(graphics::Point location);
    // Whether a motion event at `location` (y-up screen space) is the last warp's own;
    // true once, for the first motion at the warp's target within half a second.
    bool isWarpMotion(graphics::Point location);
    // Hides the pointer everywhere, balanced: n hides need n unhides. An unhide with
    // nothing hidden is logged and sends nothing (the server would answer BadMatch).
    // The server drops our hides when we disconnect, so a killed program never leaves
    // the pointer hidden. Under XWayland hiding may do nothing.
    void hide();
    void unhide();
    int hideCount() const { return m_hides; }

    // Our own drawing of the arrow pointer (1x and 2x), for a stand-in drawn in a
    // window; its tip, the hotspot, lies 5 points from the left and 19 above the bottom.
    static graphics::Image arrowImage();
    static graphics::Point arrowHotspot() { return graphics::Point(5, 19); }

    // The installed pointer: Qt's cursor and the X server's unless a test installed one.
    static Pointer& current();
    static void install(Pointer* pointer);

protected:
    virtual void warpNow(graphics::Point location) = 0;
    virtual void hideNow() = 0;
    virtual void unhideNow() = 0;

private:
    int m_hides = 0;
    bool m_warpPending = false;
    graphics::Point m_warpTarget;
    double m_warpTime = 0;
};

class FakePointer final : public Pointer {
public:
    graphics::Point location() const override { return position; }

    graphics::Point position;
    int warps = 0;
    bool hidden = false;
    // What reached the "server": each hide and show sent.
    int hidesSent = 0;
    int unhidesSent = 0;

protected:
    void warpNow(graphics::Point to) override
    {
        position = to;
        ++warps;
    }
    void hideNow() override
    {
        hidden = true;
        ++hidesSent;
    }
    void unhideNow() override
    {
        hidden = false;
        ++unhidesSent;
    }
};

class ScopedPointer {
public:
    explicit ScopedPointer(Pointer& pointer) { Pointer::install(&pointer); }
    ~ScopedPointer() { Pointer::install(nullptr); }
    ScopedPointer(const ScopedPointer&) = delete;
    ScopedPointer& operator=(const ScopedPointer&) = delete;
};

} // namespace platform::ui
