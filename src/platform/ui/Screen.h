#pragma once
// Screens in y-up screen space: the origin is the lower left of the first screen
// (the primary), y grows upwards. This module is the one place that turns Qt's
// y-down global coordinates into screen space and back.
#include "platform/graphics/Geometry.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform::ui {

// The screen edge a bar stands on, and so the side windows hanging from its items
// open away from.
enum class ScreenEdge { Top, Bottom, Left, Right };

struct Screen {
    // y-up screen space, logical pixels.
    graphics::Rect frame;
    double devicePixelRatio = 1.0;
    QString name;
    // The work area: the frame less the panels' struts (_NET_WORKAREA), else the frame.
    graphics::Rect visibleFrame;
    bool operator==(const Screen&) const = default;
};

// Where the screens come from: Qt's in the program, a list in tests.
class ScreenSource {
public:
    struct Entry {
        QRect qtGeometry; // Qt's global, y-down, logical pixels
        double devicePixelRatio = 1.0;
        QString name;
        // Qt's global work area; empty = the whole screen.
        QRect qtWorkArea = {};
    };
    virtual ~ScreenSource() = default;
    // The primary screen first.
    virtual std::vector<Entry> entries() const = 0;
};

class FakeScreenSource final : public ScreenSource {
public:
    std::vector<Entry> entries() const override { return screens; }
    std::vector<Entry> screens;
};

namespace Screens {

// Installs a source (not owned); nullptr restores Qt's screens.
void install(ScreenSource* source);

std::vector<Screen> list();
// The screen whose lower left is the origin of screen space; none when there is no
// screen or it has no height.
std::optional<Screen> first();
// The screen that holds the status item, else the primary; none when that screen has
// no height (a height of zero or less counts as no screen at all).
std::optional<Screen> main();
// Where the status item is, for main(); set by the status bar.
void setStatusItemLocator(std::function<std::optional<graphics::Rect>()> locator);
// The edge the status item's bar stands on; set by the status bar.
void setStatusItemEdgeLocator(std::function<ScreenEdge()> locator);

// The screen holding the centre of `rect` (y-up), else the first; none without screens.
std::optional<Screen> holding(const graphics::Rect& rect);
// The edge of `screen` that `rect` touches or lies nearest to; in a corner, within its
// own height of the top or bottom, the top or bottom.
ScreenEdge nearestEdge(const graphics::Rect& rect, const graphics::Rect& screen);
// The edge a window anchored at `anchor` (y-up) hangs away from: the status item's bar's
// edge when the anchor lies on the item, else the edge nearest to the anchor.
ScreenEdge edgeFor(const graphics::Rect& anchor);

// Conversions against the first screen: x = x_qt - x0, y = y0 + h - y_qt.
graphics::Point fromQtGlobal(QPointF point);
QPointF toQtGlobal(graphics::Point point);
graphics::Rect fromQtGlobal(const QRectF& rect);
QRectF toQtGlobal(const graphics::Rect& rect);

// A window of `size` hung from `anchor` (y-up) toward the inside of the screen, away from
// the bar at `edge`: below the anchor at the top, above it at the bottom, beside it at the
// sides, centred on it along the bar, and kept inside `area` (the work area). At the top
// it may reach up to the anchor, as a window under a bar always has.
graphics::Rect placeAwayFromEdge(const graphics::Rect& anchor, graphics::Size size, ScreenEdge edge,
                                 const graphics::Rect& area);

} // namespace Screens

// Installs a screen source for a scope (tests).
class ScopedScreenSource {
public:
    explicit ScopedScreenSource(ScreenSource& source) { Screens::install(&source); }
    ~ScopedScreenSource() { Screens::install(nullptr); }
    ScopedScreenSource(const ScopedScreenSource&) = delete;
    ScopedScreenSource& operator=(const ScopedScreenSource&) = delete;
};

} // namespace platform::ui
