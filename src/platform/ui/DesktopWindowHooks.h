#pragma once
// What our windows need of the X11 desktop beyond Qt's flags. A shielding window (the
// drag panel) is raised above everything once mapped and takes the keyboard while it
// shows, so Escape and the modifiers reach it though the pointer stays with the status
// item; a watchdog gives the keyboard back if no path out of the gesture did. A
// translucent window with no compositor to blend it is cut down to the pixels it
// paints, so the screen never turns black behind it; if it is a shielding window that
// takes the mouse, an input-only window just below it catches the presses that fall
// through what was cut away. Windows that ignore
// the mouse get an empty input shape; windows kept above are sticky and off the
// task bar.
#include "platform/ui/Window.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/PaintedShape.h"
#include "platform/x11/WindowShaper.h"
#include "platform/x11/WindowStacking.h"

#include <map>
#include <memory>

namespace platform::ui {

class DesktopWindowHooks final : public WindowSystemHooks {
public:
    // How long a shielding window may hold the keyboard.
    static constexpr double keyboardWatchdogSeconds = 30.0;

    DesktopWindowHooks(std::unique_ptr<x11::Compositor> compositor, std::unique_ptr<x11::WindowShaper> shaper,
                       std::unique_ptr<x11::WindowStacking> stacking, std::unique_ptr<x11::Keyboard> keyboard);
    ~DesktopWindowHooks() override;

    // The hooks over the X display; none off X11.
    static std::unique_ptr<DesktopWindowHooks> forDisplay();

    void windowWillShow(Window& window, quintptr nativeId) override;
    void windowDidShow(Window& window, quintptr nativeId) override;
    void windowDidHide(Window& window, quintptr nativeId) override;
    void windowAttributesChanged(Window& window, quintptr nativeId) override;
    void windowDidPaint(Window& window, quintptr nativeId, const QImage& pixels, const QRect& repainted) override;
    bool isCompositing() const override { return m_compositor->isActive(); }

    // Whether the window is being cut to what it paints (tests).
    bool isShaped(quintptr nativeId) const { return m_shapes.count(nativeId) != 0; }
    bool holdsKeyboard(quintptr nativeId) const;
    bool hasInputBlocker(quintptr nativeId) const { return m_blockers.count(nativeId) != 0; }

private:
    static bool isShielding(const Window& window);

    std::unique_ptr<x11::Compositor> m_compositor;
    std::unique_ptr<x11::WindowShaper> m_shaper;
    std::unique_ptr<x11::WindowStacking> m_stacking;
    std::unique_ptr<x11::Keyboard> m_keyboard;
    std::map<quintptr, x11::PaintedShape> m_shapes;
    std::map<quintptr, std::unique_ptr<x11::KeyboardGrab>> m_grabs;
    std::map<quintptr, x11::WindowId> m_blockers;
};

} // namespace platform::ui
