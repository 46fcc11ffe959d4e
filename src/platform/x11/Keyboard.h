#pragma once
// The keyboard beyond Qt's events: the modifier state as the server holds it (a
// modifier key's own event is unreliable on X11) and an explicit keyboard grab.
#include "platform/x11/X11Types.h"

#include "platform/foundation/Timer.h"

#include <functional>
#include <memory>

namespace platform::x11 {

// A held keyboard grab. Released when dropped, by release(), or by its watchdog,
// whichever comes first, so no path out of a gesture can leave the keyboard taken.
class KeyboardGrab {
public:
    using Releaser = std::function<void()>;
    KeyboardGrab(Releaser releaser, double watchdogSeconds);
    ~KeyboardGrab();
    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    void release();
    bool isHeld() const { return static_cast<bool>(m_releaser); }
    // Runs once when the watchdog released the grab.
    std::function<void()> onWatchdogRelease;

private:
    Releaser m_releaser;
    std::unique_ptr<foundation::Timer> m_watchdog;
};

class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual ModifierState modifiers() const = 0;
    // Sends every key to `window` until the grab is released; nullptr when the server
    // refuses (another client holds the keyboard) or off X11.
    virtual std::unique_ptr<KeyboardGrab> grab(WindowId window, double watchdogSeconds) = 0;
};

std::unique_ptr<Keyboard> makeKeyboard();

class FakeKeyboard final : public Keyboard {
public:
    ModifierState modifiers() const override { return state; }
    std::unique_ptr<KeyboardGrab> grab(WindowId window, double watchdogSeconds) override;

    ModifierState state;
    bool refuseGrabs = false;
    // The window holding the grab, 0 when none.
    WindowId grabbedWindow = 0;
    int grabsTaken = 0;
    int grabsReleased = 0;
};

} // namespace platform::x11
