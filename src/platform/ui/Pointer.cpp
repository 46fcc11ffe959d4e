#include "platform/ui/Pointer.h"

#include "platform/ui/Screen.h"
#include "platform/x11/CursorVisibility.h"

#include <QCursor>

namespace platform::ui {

namespace {

class SystemPointer final : public Pointer {
public:
    graphics::Point location() const override { return Screens::fromQtGlobal(QCursor::pos()); }
    void warp(graphics::Point to) override { QCursor::setPos(Screens::toQtGlobal(to).toPoint()); }

protected:
    void hideNow() override { cursor()->hide(); }
    void unhideNow() override { cursor()->show(); }

private:
    x11::CursorVisibility* cursor()
    {
        if (!m_cursor)
            m_cursor = x11::makeCursorVisibility();
        return m_cursor.get();
    }
    std::unique_ptr<x11::CursorVisibility> m_cursor;
};

Pointer* g_pointer = nullptr;

} // namespace

void Pointer::hide()
{
    if (m_hides++ == 0)
        hideNow();
}

void Pointer::unhide()
{
    if (m_hides == 0)
        return;
    if (--m_hides == 0)
        unhideNow();
}

Pointer& Pointer::current()
{
    static SystemPointer system;
    return g_pointer ? *g_pointer : system;
}

void Pointer::install(Pointer* pointer)
{
    g_pointer = pointer;
}

} // namespace platform::ui
