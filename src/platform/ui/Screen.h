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

struct Screen {
    // y-up screen space, logical pixels.
    graphics::Rect frame;
    double devicePixelRatio = 1.0;
    QString name;
    bool operator==(const Screen&) const = default;
};

// Where the screens come from: Qt's in the program, a list in tests.
class ScreenSource {
public:
    struct Entry {
        QRect qtGeometry; // Qt's global, y-down, logical pixels
        double devicePixelRatio = 1.0;
        QString name;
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

// Conversions against the first screen: x = x_qt - x0, y = y0 + h - y_qt.
graphics::Point fromQtGlobal(QPointF point);
QPointF toQtGlobal(graphics::Point point);
graphics::Rect fromQtGlobal(const QRectF& rect);
QRectF toQtGlobal(const graphics::Rect& rect);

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
