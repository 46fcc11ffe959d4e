#pragma once
// The pointer, in y-up screen space.
#include "platform/graphics/Geometry.h"

namespace platform::ui {

class Pointer {
public:
    virtual ~Pointer() = default;
    // Where the pointer is now; read afresh at every event.
    virtual graphics::Point location() const = 0;
    // Moves the pointer; the motion event this causes arrives like any other.
    virtual void warp(graphics::Point location) = 0;
    // Hides the pointer everywhere, balanced: n hides need n unhides, extra unhides do nothing.
    void hide();
    void unhide();
    int hideCount() const { return m_hides; }

    // The installed pointer: Qt's cursor and the X server's unless a test installed one.
    static Pointer& current();
    static void install(Pointer* pointer);

protected:
    virtual void hideNow() = 0;
    virtual void unhideNow() = 0;

private:
    int m_hides = 0;
};

class FakePointer final : public Pointer {
public:
    graphics::Point location() const override { return position; }
    void warp(graphics::Point to) override
    {
        position = to;
        ++warps;
    }

    graphics::Point position;
    int warps = 0;
    bool hidden = false;

protected:
    void hideNow() override { hidden = true; }
    void unhideNow() override { hidden = false; }
};

class ScopedPointer {
public:
    explicit ScopedPointer(Pointer& pointer) { Pointer::install(&pointer); }
    ~ScopedPointer() { Pointer::install(nullptr); }
    ScopedPointer(const ScopedPointer&) = delete;
    ScopedPointer& operator=(const ScopedPointer&) = delete;
};

} // namespace platform::ui
