/*
 * Turns a window's show, paint, change and hide notices into X11 calls, with state kept in maps
 * keyed by native id: painted shape, keyboard grab and input blocker. windowWillShow decides
 * whether the window is cut to its pixels, and its entry in m_shapes steers the later steps:
 * windowDidShow adds a blocker only for a shaped window, and windowDidPaint does nothing without a
 * shape. windowDidHide drops whatever is held for the id.
 */
#include "platform/ui/DesktopWindowHooks.h"

#include "platform/foundation/SystemLog.h"

#include <QGuiApplication>
#include <QWindow>

#include <cmath>

namespace platform::ui {

DesktopWindowHooks::DesktopWindowHooks(std::unique_ptr<x11::Compositor> compositor,
                                       std::unique_ptr<x11::WindowShaper> shaper,
                                       std::unique_ptr<x11::WindowStacking> stacking,
                                       std::unique_ptr<x11::Keyboard> keyboard)
    : m_compositor(std::move(compositor))
    , m_shaper(std::move(shaper))
    , m_stacking(std::move(stacking))
    , m_keyboard(std::move(keyboard))
{
}

DesktopWindowHooks::~DesktopWindowHooks()
{
    // Runs while m_stacking still exists. The grabs need no loop: m_grabs is declared after
    // m_keyboard, so it is destroyed first.
    for (const auto& [window, blocker] : m_blockers)
        m_stacking->removeInputBlocker(blocker);
}

std::unique_ptr<DesktopWindowHooks> DesktopWindowHooks::forDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return std::make_unique<DesktopWindowHooks>(x11::makeCompositor(), x11::makeWindowShaper(),
                                                x11::makeWindowStacking(), x11::makeKeyboard());
}

bool DesktopWindowHooks::isShielding(const Window& window)
{
    // The debugging switch lowers the level, and with it all of this.
    return window.effectiveLevel() >= WindowLevel::shielding;
}

bool DesktopWindowHooks::holdsKeyboard(quintptr nativeId) const
{
    // An entry stays in m_grabs until the window hides, even if the grab has ended sooner, so the
    // grab itself is asked.
    const auto it = m_grabs.find(nativeId);
    return it != m_grabs.end() && it->second && it->second->isHeld();
}

void DesktopWindowHooks::windowWillShow(Window& window, quintptr nativeId)
{
    if (!nativeId || window.isPlacedBySystem())
        return;
    const auto id = x11::WindowId(nativeId);
    if (window.ignoresMouseEvents())
        m_shaper->makeClickThrough(id);
    const std::uint32_t style = window.styleMask();
    if (style & WindowStyle::titled)
        m_stacking->setFrameFunctions(id, {(style & WindowStyle::closable) != 0, (style & WindowStyle::resizable) != 0,
                                           (style & WindowStyle::miniaturizable) != 0});
    const int level = window.effectiveLevel();
    // Shielding windows are left out; windowDidShow raises them once they are mapped.
    if (level >= WindowLevel::keepAbove && level < WindowLevel::shielding)
        m_stacking->setFloatingOnAllDesktops(id);
    // Decided afresh on each show: a leftover shape would keep windowDidPaint cutting a window
    // that a compositor now blends.
    m_shapes.erase(nativeId);
    if (!window.isOpaque() && !m_compositor->isActive()) {
        // Nothing blends a translucent window, so it is cut to what it paints (the
        // popover's arrow, a panel's rounded corners): shown as nothing until it
        // paints, so mapping it shows no black.
        const QWindow* qt = window.qtWindow();
        const double ratio = qt ? qt->devicePixelRatio() : 1.0;
        x11::PaintedShape& shape = m_shapes[nativeId];
        // Device pixels, rounded up so a fractional edge is still covered: 100.5 wide at ratio
        // 1.25 is 125.625, giving 126.
        shape.reset(int(std::ceil(window.frame().width() * ratio)), int(std::ceil(window.frame().height() * ratio)));
        m_shaper->setVisibleRects(id, {});
    } else {
        m_shaper->clearVisibleRects(id);
    }
}

void DesktopWindowHooks::windowDidShow(Window& window, quintptr nativeId)
{
    if (!nativeId || window.isPlacedBySystem() || !isShielding(window))
        return;
    const auto id = x11::WindowId(nativeId);
    m_stacking->raiseAboveAll(id);
    // Without the check on m_blockers, a second show with no hide between would overwrite the
    // stored id, and the first blocker could no longer be removed.
    if (m_shapes.count(nativeId) && !window.ignoresMouseEvents() && !m_blockers.count(nativeId)) {
        const QWindow* qt = window.qtWindow();
        const double ratio = qt ? qt->devicePixelRatio() : 1.0;
        const QRect g = qt ? qt->geometry() : QRect();
        // Position is rounded to the nearest device pixel, size upwards: at ratio 1.5, x 10
        // becomes 15 and width 101 becomes 152 (from 151.5).
        const x11::PixelRect area{int(std::lround(g.x() * ratio)), int(std::lround(g.y() * ratio)),
                                  int(std::ceil(g.width() * ratio)), int(std::ceil(g.height() * ratio))};
        if (const x11::WindowId blocker = m_stacking->addInputBlockerBelow(id, area))
            m_blockers[nativeId] = blocker;
    }
    if (!window.canBecomeKeyWindow())
        return;
    auto grab = m_keyboard->grab(id, keyboardWatchdogSeconds);
    if (!grab) {
        foundation::SystemLog::write(QStringLiteral("window: the keyboard is held elsewhere; keys will not reach the panel"));
        return;
    }
    m_grabs[nativeId] = std::move(grab);
}

void DesktopWindowHooks::windowDidHide(Window&, quintptr nativeId)
{
    // Erasing the entry destroys the KeyboardGrab. The id needs no guard here, since one without
    // entries changes nothing.
    m_grabs.erase(nativeId);
    m_shapes.erase(nativeId);
    if (const auto it = m_blockers.find(nativeId); it != m_blockers.end()) {
        m_stacking->removeInputBlocker(it->second);
        m_blockers.erase(it);
    }
}

void DesktopWindowHooks::windowAttributesChanged(Window& window, quintptr nativeId)
{
    if (!nativeId || window.isPlacedBySystem())
        return;
    const auto id = x11::WindowId(nativeId);
    if (window.ignoresMouseEvents())
        m_shaper->makeClickThrough(id);
    else
        m_shaper->restoreInput(id);
    if (isShielding(window))
        m_stacking->raiseAboveAll(id);
}

void DesktopWindowHooks::windowDidPaint(Window&, quintptr nativeId, const QImage& pixels, const QRect& repainted)
{
    const auto it = m_shapes.find(nativeId);
    if (it == m_shapes.end())
        return;
    x11::PaintedShape& shape = it->second;
    // Pixels of another size, as after a resize, no longer match the shape's grid, so the whole
    // image is read instead of just the repainted part.
    if (shape.width() != pixels.width() || shape.height() != pixels.height()) {
        shape.reset(pixels.width(), pixels.height());
        shape.update(pixels, pixels.rect());
    } else {
        shape.update(pixels, repainted);
    }
    m_shaper->setVisibleRects(x11::WindowId(nativeId), shape.rects());
}

} // namespace platform::ui
