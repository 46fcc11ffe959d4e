#include "statusitem/MainScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillory::MainScreen {

namespace {
Source& source()
{
    static Source s;
    return s;
}

std::optional<platform::graphics::Rect> desktopFrame()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return std::nullopt;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    // Screen space starts at the primary screen's lower left.
    const QRect g = primary->geometry();
    return platform::graphics::Rect(0, 0, g.width(), g.height());
}
} // namespace

std::optional<platform::graphics::Rect> frame()
{
    std::optional<platform::graphics::Rect> f = source() ? source()() : desktopFrame();
    if (!f || f->height() <= 0)
        return std::nullopt;
    return f;
}

void setSource(Source s) { source() = std::move(s); }

} // namespace quillory::MainScreen
