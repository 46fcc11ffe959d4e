// The product's own status item and drag panel on a real desktop: xdotool presses on
// the icon in the tray (or in the strip when no tray runs), drags to a distance with or
// without Shift and releases. The panel shows the oval under the pointer, the line back
// to the icon and the time popover beside the oval, never blacking out the screen; the
// due date reported at the release follows the distance by the mapping's rules.
#include "Desktop.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using e2e::Desktop;
using e2e::Probe;

namespace {

// The panel's mapping on this 1080-point-high screen: six hours over the height, less
// a 50-point dead zone, in whole minutes; Shift snaps to five-minute steps; never less
// than a minute ahead.
qint64 expectedSeconds(double distance, bool shift)
{
    const double raw = std::round(21600.0 / Desktop::height * (distance - 50));
    double duration = raw - std::fmod(raw, 60.0);
    if (shift) {
        duration = std::round(duration / 300) * 300;
        duration = std::max(duration, 300.0);
    }
    return qint64(std::max(duration, 60.0));
}

QRect parseRect(const QString& line)
{
    static const QRegularExpression re(QStringLiteral(R"(qtrect=(-?\d+),(-?\d+),(\d+),(\d+))"));
    const auto m = re.match(line);
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt())
                        : QRect();
}

bool onScreen(const QString& line)
{
    const QRect r = parseRect(line);
    return r.x() > Desktop::width / 2 && r.y() >= 0 && r.width() > 0 && r.right() < Desktop::width;
}

qint64 field(const QString& line, const QString& name)
{
    return line.section(name + QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0).toLongLong();
}

bool isDark(QRgb c) { return qGray(c) < 110; }

// Some pixel within `radius` of `p` passes.
bool near(const QImage& image, QPoint p, bool (*test)(QRgb), int radius = 2)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (image.valid(p + QPoint(dx, dy)) && test(image.pixel(p + QPoint(dx, dy))))
                return true;
        }
    }
    return false;
}

// Dark pixels (the popover's background) in a box left of the oval.
int darkPixelsIn(const QImage& image, const QRect& box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.valid(x, y) && isDark(image.pixel(x, y)) ? 1 : 0;
    return n;
}

struct Drag {
    QPoint offset; // from the press point, Qt's y-down pixels
    bool shift;
};

class DragGestureTest : public ::testing::Test {
protected:
    QString xdotool(const QStringList& args) { return desktop.run(QStringLiteral("xdotool"), args); }
    void moveTo(QPoint p) { xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}); }

    QRect startHost(const QString& where)
    {
        host = std::make_unique<Probe>(desktop, QStringLiteral(QUILLORY_DRAG_HOST));
        const QString placed = host->waitForLine(QStringLiteral("placed ") + where, 10, onScreen);
        EXPECT_FALSE(placed.isEmpty()) << host->transcript().toStdString();
        host->waitForLine(QStringLiteral("granted "), 1);
        const QRect rect = parseRect(placed);
        const double wanted = field(placed, QStringLiteral("wanted"));
        std::cout << where.toStdString() << ": asked for " << wanted << " x 22, gave " << rect.width() << " x "
                  << rect.height() << " at (" << rect.x() << ", " << rect.y() << ")\n";
        EXPECT_EQ(rect.width(), wanted);
        return rect;
    }

    // Presses on the icon, drags there in steps, takes a screenshot, releases; checks
    // the picture and the reported due date.
    void dragAndCheck(QPoint press, const Drag& drag, const QString& name, const QImage& before)
    {
        SCOPED_TRACE(name.toStdString());
        moveTo(press);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        if (drag.shift)
            xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
        const QPoint end = press + drag.offset;
        QString lastDrag;
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = press + drag.offset * i / steps;
            moveTo(p);
            // The first drag past the icon's threshold shows the panel at once.
            if (i == 1) {
                EXPECT_FALSE(host->waitForLine(QStringLiteral("panel shown"), 5).isEmpty());
            }
            lastDrag = host->waitForLine(QStringLiteral("drag %1 %2 ").arg(p.x()).arg(p.y()), 5);
            ASSERT_FALSE(lastDrag.isEmpty()) << "motion lost\n" << host->transcript().toStdString();
        }
        // Let the springs settle and the panel paint.
        e2e::waitFor([] { return false; }, 0.8);
        const QImage during = desktop.screenshot(name);
        ASSERT_FALSE(during.isNull());

        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (drag.shift)
            xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});
        const QString outcome = host->waitForLine(QStringLiteral("outcome "), 5);
        ASSERT_FALSE(outcome.isEmpty()) << host->transcript().toStdString();
        EXPECT_TRUE(outcome.contains(QStringLiteral("cancel=0"))) << outcome.toStdString();

        const double distance = std::hypot(drag.offset.x(), drag.offset.y());
        const qint64 seconds = expectedSeconds(distance, drag.shift);
        const qint64 ahead = field(outcome, QStringLiteral("date")) - field(lastDrag, QStringLiteral("now"));
        std::cout << name.toStdString() << ": " << distance << " px -> " << ahead / 1000.0 << " s (expected "
                  << seconds << " s)\n";
        EXPECT_NEAR(double(ahead), double(seconds * 1000), 50.0);

        // The oval under the pointer, the line half way back to the icon, the popover
        // left of the oval; elsewhere the screen shows what lay beneath.
        EXPECT_TRUE(near(during, end, isDark)) << "no oval under the pointer";
        const QPoint middle = (press + end) / 2;
        EXPECT_TRUE(near(during, middle, isDark)) << "no line back to the icon";
        EXPECT_GT(darkPixelsIn(during, QRect(end.x() - 140, end.y() - 25, 110, 50)), 1500) << "no popover";
        for (const QPoint far : {QPoint(100, 900), QPoint(960, 200), QPoint(1800, 1000), QPoint(10, 10)})
            EXPECT_EQ(during.pixel(far), before.pixel(far)) << far.x() << "," << far.y();

        // The program's own trace log saw the gesture end in the panel.
        EXPECT_NE(host->transcript().indexOf(QStringLiteral("PanelViewController")), -1);
        // The panel is gone once the oval is home.
        e2e::waitFor([] { return false; }, 0.8);
        const QImage after = desktop.screenshot(name + QStringLiteral("-after"));
        EXPECT_EQ(after.pixel(end), before.pixel(end)) << "the oval stayed on screen";
        EXPECT_EQ(after.pixel(middle), before.pixel(middle)) << "the line stayed on screen";
    }

    Desktop desktop;
    std::unique_ptr<Probe> host;
};

class DragGestureInTray : public DragGestureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DragGestureInTray, DueDateFollowsTheDistanceWithAndWithoutShift)
{
    const bool compositing = GetParam();
    const QString mode = compositing ? QStringLiteral("compositor") : QStringLiteral("no-compositor");
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    if (compositing) {
        ASSERT_TRUE(desktop.startCompositor()) << desktop.error().toStdString();
    }
    const QRect icon = startHost(QStringLiteral("tray"));
    ASSERT_FALSE(icon.isEmpty());
    const QImage before = desktop.screenshot(QStringLiteral("gesture-before-") + mode);
    ASSERT_FALSE(before.isNull());
    // The icon shows in the tray: its dark glyph on a lighter ground, not a black box.
    const int dark = darkPixelsIn(before, icon);
    EXPECT_GT(dark, 10);
    EXPECT_LT(dark, icon.width() * icon.height() / 2);

    const QPoint press = icon.center();
    const Drag drags[] = {
        {QPoint(-240, 320), false}, // 400 px
        {QPoint(-420, 560), false}, // 700 px
        {QPoint(-240, 320), true},
        {QPoint(-420, 560), true},
    };
    for (const Drag& drag : drags) {
        const int distance = int(std::lround(std::hypot(drag.offset.x(), drag.offset.y())));
        dragAndCheck(press, drag,
                     QStringLiteral("gesture-%1-%2px%3").arg(mode).arg(distance).arg(drag.shift ? "-shift" : ""),
                     before);
    }
    EXPECT_TRUE(host->isRunning());
}

INSTANTIATE_TEST_SUITE_P(Desktop, DragGestureInTray, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

TEST_F(DragGestureTest, WithoutATrayTheStripTakesTheGesture)
{
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    const QRect icon = startHost(QStringLiteral("strip"));
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_EQ(icon.y(), 0);
    const QImage before = desktop.screenshot(QStringLiteral("gesture-strip-before"));
    dragAndCheck(icon.center(), {QPoint(-240, 320), false}, QStringLiteral("gesture-strip-400px"), before);
}

} // namespace
