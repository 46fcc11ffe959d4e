#include "platform/ui/Screen.h"

#include "platform/graphics/QtCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform::ui {

namespace {

class QtScreenSource final : public ScreenSource {
public:
    std::vector<Entry> entries() const override
    {
        // Qt lists the primary screen first; windows use the same first screen.
        std::vector<Entry> out;
        for (QScreen* screen : QGuiApplication::screens())
            out.push_back({screen->geometry(), screen->devicePixelRatio(), screen->name()});
        return out;
    }
};

ScreenSource* g_source = nullptr;
std::function<std::optional<graphics::Rect>()> g_statusItemLocator;

ScreenSource& source()
{
    static QtScreenSource qt;
    return g_source ? *g_source : qt;
}

// The first screen's Qt geometry, the origin of screen space; empty when none.
QRectF origin()
{
    const auto entries = source().entries();
    return entries.empty() ? QRectF() : QRectF(entries.front().qtGeometry);
}

std::optional<Screen> usable(const Screen& screen)
{
    if (screen.frame.height() <= 0)
        return std::nullopt;
    return screen;
}

} // namespace

void Screens::install(ScreenSource* s)
{
    g_source = s;
}

void Screens::setStatusItemLocator(std::function<std::optional<graphics::Rect>()> locator)
{
    g_statusItemLocator = std::move(locator);
}

graphics::Point Screens::fromQtGlobal(QPointF p)
{
    return graphics::QtCoordinates(origin()).fromQt(p);
}

QPointF Screens::toQtGlobal(graphics::Point p)
{
    return graphics::QtCoordinates(origin()).toQt(p);
}

graphics::Rect Screens::fromQtGlobal(const QRectF& r)
{
    return graphics::QtCoordinates(origin()).fromQt(r);
}

QRectF Screens::toQtGlobal(const graphics::Rect& r)
{
    return graphics::QtCoordinates(origin()).toQt(r.standardized());
}

std::vector<Screen> Screens::list()
{
    std::vector<Screen> out;
    for (const auto& entry : source().entries()) {
        // Sizes as reported, so a screen with a negative height stays unusable.
        const QRect& g = entry.qtGeometry;
        const graphics::Point lowerLeft = fromQtGlobal(QPointF(g.x(), g.y() + g.height()));
        out.push_back({graphics::Rect(lowerLeft.x, lowerLeft.y, g.width(), g.height()), entry.devicePixelRatio,
                       entry.name});
    }
    return out;
}

std::optional<Screen> Screens::first()
{
    const auto screens = list();
    if (screens.empty())
        return std::nullopt;
    return usable(screens.front());
}

std::optional<Screen> Screens::main()
{
    const auto screens = list();
    if (screens.empty())
        return std::nullopt;
    if (g_statusItemLocator) {
        if (const auto item = g_statusItemLocator()) {
            const graphics::Point centre = item->center();
            for (const Screen& screen : screens) {
                if (screen.frame.contains(centre))
                    return usable(screen);
            }
        }
    }
    return usable(screens.front());
}

} // namespace platform::ui
