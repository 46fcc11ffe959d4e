/*
 * Passes pointer moves and hides to Qt's cursor and the X server, and keeps the state around them.
 * The public methods own the pending warp and the hide count, and reach the system through the
 * protected hooks. Callers share the instance that current() returns.
 */
#include "platform/ui/Pointer.h"

#include "platform/ui/Screen.h"
#include "platform/x11/CursorVisibility.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SystemLog.h"

#include <QCursor>

#include <cmath>

namespace platform::ui {

namespace {

class SystemPointer final : public Pointer {
public:
    graphics::Point location() const override { return Screens::fromQtGlobal(QCursor::pos()); }

protected:
    void warpNow(graphics::Point to) override { QCursor::setPos(Screens::toQtGlobal(to).toPoint()); }
    void hideNow() override { cursor()->hide(); }
    void unhideNow() override { cursor()->show(); }

private:
    x11::CursorVisibility* cursor()
    {
        // Made at the first hide or unhide, so reading or warping the pointer needs none.
        if (!m_cursor)
            m_cursor = x11::makeCursorVisibility();
        return m_cursor.get();
    }
    std::unique_ptr<x11::CursorVisibility> m_cursor;
};

Pointer* g_pointer = nullptr;

} // namespace

graphics::Image Pointer::arrowImage()
{
    return graphics::Image::named(QStringLiteral("PointerArrow"));
}

void Pointer::warp(graphics::Point location)
{
    // Recorded before warpNow(), so a motion handled inside that call is already recognised. A
    // newer warp replaces an older pending one.
    m_warpPending = true;
    m_warpTarget = location;
    m_warpTime = foundation::Clock::current().monotonic();
    warpNow(location);
}

bool Pointer::isWarpMotion(graphics::Point location)
{
    if (!m_warpPending)
        return false;
    if (foundation::Clock::current().monotonic() - m_warpTime > 0.5) {
        m_warpPending = false;
        return false;
    }
    // Qt reports whole device pixels; the target may have had a fraction.
    if (std::abs(location.x - m_warpTarget.x) > 1.0 || std::abs(location.y - m_warpTarget.y) > 1.0)
        return false;
    // A motion elsewhere returned above with the warp still pending, so a user's motion arriving
    // first doesn't use it up.
    m_warpPending = false;
    return true;
}

void Pointer::hide()
{
    if (m_hides++ == 0)
        hideNow();
}

void Pointer::unhide()
{
    if (m_hides == 0) {
        foundation::SystemLog::write(QStringLiteral("pointer: unhide without a hide, ignored"));
        return;
    }
    if (--m_hides == 0)
        unhideNow();
}

Pointer& Pointer::current()
{
    static SystemPointer system;
    // The installed pointer isn't owned and must stay alive while installed.
    return g_pointer ? *g_pointer : system;
}

void Pointer::install(Pointer* pointer)
{
    g_pointer = pointer;
}

} // namespace platform::ui
