#include "platform/ui/Screen.h"

#include "platform/graphics/QtCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform::ui {

namespace {

// Weston's and GNOME's top bars, in logical pixels.
constexpr int kXWaylandTopBar = 32;

class QtScreenSource final : public ScreenSource {
public:
    std::vector<Entry> entries() const override
    {
        // Qt lists the primary screen first; windows use the same first screen.
        std::vector<Entry> out;
        for (QScreen* screen : QGuiApplication::screens()) {
            // On X11 Qt's available geometry is the screen cut by _NET_WORKAREA.
            QRect area = screen->availableGeometry();
            // XWayland names its outputs so and tells X clients nothing of the compositor's
            // own bars: keep clear of a top bar as thick as the common ones.
            if (area == screen->geometry() && screen->name().startsWith(QLatin1String("XWAYLAND"), Qt::CaseInsensitive))
                area.setTop(area.top() + kXWaylandTopBar);
            out.push_back({screen->geometry(), screen->devicePixelRatio(), screen->name(), area});
        }
        return out;
    }
};

ScreenSource* g_source = nullptr;
std::function<std::optional<graphics::Rect>()> g_statusItemLocator;
std::function<ScreenEdge()> g_statusItemEdgeLocator;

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

void Screens::setStatusItemEdgeLocator(std::function<ScreenEdge()> locator)
{
    g_statusItemEdgeLocator = std::move(locator);
}

std::optional<Screen> Screens::holding(const graphics::Rect& rect)
{
    const auto screens = list();
    if (screens.empty())
        return std::nullopt;
    const graphics::Point centre = rect.center();
    for (const Screen& screen : screens) {
        if (screen.frame.contains(centre))
            return screen;
    }
    return screens.front();
}

ScreenEdge Screens::nearestEdge(const graphics::Rect& rect, const graphics::Rect& screen)
{
    const double top = std::abs(screen.maxY() - rect.maxY());
    const double bottom = std::abs(rect.minY() - screen.minY());
    const double left = std::abs(rect.minX() - screen.minX());
    const double right = std::abs(screen.maxX() - rect.maxX());
    // Bars across the screen are the common case: an item in a corner, within its own
    // height of the top or bottom, stands on that edge rather than on the side.
    if (std::min(top, bottom) <= std::min(left, right) + rect.height())
        return top <= bottom ? ScreenEdge::Top : ScreenEdge::Bottom;
    return left < right ? ScreenEdge::Left : ScreenEdge::Right;
}

ScreenEdge Screens::edgeFor(const graphics::Rect& anchor)
{
    if (g_statusItemLocator && g_statusItemEdgeLocator) {
        if (const auto item = g_statusItemLocator(); item && item->insetBy(-1, -1).contains(anchor.center()))
            return g_statusItemEdgeLocator();
    }
    const auto screen = holding(anchor);
    return screen ? nearestEdge(anchor, screen->frame) : ScreenEdge::Top;
}

graphics::Rect Screens::placeAwayFromEdge(const graphics::Rect& anchor, graphics::Size size, ScreenEdge edge,
                                          const graphics::Rect& area)
{
    graphics::Point origin;
    switch (edge) {
    case ScreenEdge::Top:
        origin = {anchor.midX() - size.width / 2, anchor.minY() - size.height};
        break;
    case ScreenEdge::Bottom:
        origin = {anchor.midX() - size.width / 2, anchor.maxY()};
        break;
    case ScreenEdge::Left:
        origin = {anchor.maxX(), anchor.midY() - size.height / 2};
        break;
    case ScreenEdge::Right:
        origin = {anchor.minX() - size.width, anchor.midY() - size.height / 2};
        break;
    }
    if (area.isEmpty())
        return {origin, size};
    graphics::Rect inside = area;
    if (edge == ScreenEdge::Top && anchor.minY() > inside.maxY())
        inside.size.height = anchor.minY() - inside.minY();
    // Too large for the area: its top left stays in, as a window's title would.
    origin.x = std::max(std::min(origin.x, inside.maxX() - size.width), inside.minX());
    origin.y = std::min(std::max(origin.y, inside.minY()), inside.maxY() - size.height);
    return {origin, size};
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
    // One reading of the source for the screens and the origin they are measured from.
    const auto entries = source().entries();
    if (entries.empty())
        return out;
    out.reserve(entries.size());
    const graphics::QtCoordinates coordinates{QRectF(entries.front().qtGeometry)};
    for (const auto& entry : entries) {
        // Sizes as reported, so a screen with a negative height stays unusable.
        const QRect& g = entry.qtGeometry;
        const graphics::Point lowerLeft = coordinates.fromQt(QPointF(g.x(), g.y() + g.height()));
        const graphics::Rect frame(lowerLeft.x, lowerLeft.y, g.width(), g.height());
        graphics::Rect visible = frame;
        if (const QRect area = entry.qtWorkArea.intersected(g); !area.isEmpty())
            visible = coordinates.fromQt(QRectF(area));
        out.push_back({frame, entry.devicePixelRatio, entry.name, visible});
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
