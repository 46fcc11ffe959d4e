// The program itself on a real desktop: xdotool presses on its icon in the tray (or in
// the strip when no tray runs), drags to a distance with or without Shift and releases.
// The panel shows the oval under the pointer, the line back to the icon and the time
// popover beside the oval, never blacking out the screen; the timer the program stores
// is due after the distance's duration by the mapping's rules. Escape cancels.
#include "Program.h"

#include <algorithm>
#include <iostream>

using e2e::Desktop;
using e2e::expectedSeconds;
using e2e::isDark;

namespace {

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

struct Drag {
    QPoint offset; // from the press point, Qt's y-down pixels
    bool shift;
};

class DragGestureTest : public e2e::ProgramOnDesktop {
protected:
    void clickAway()
    {
        click(QPoint(600, 700));
        pause(0.4);
    }

    // The timers in the program's store, oldest first.
    std::vector<e2e::StoredTimer> stored()
    {
        auto timers = e2e::readStore();
        std::sort(timers.begin(), timers.end(), [](const auto& a, const auto& b) { return a.created < b.created; });
        return timers;
    }

    // The program started, and the list that its first launch opens closed again.
    QRect startProgramAndCloseTheList()
    {
        const QRect icon = startProgram();
        clickAway();
        return icon;
    }

    // Presses on the icon, drags there in steps (Shift held if asked), takes a
    // screenshot, releases; checks the picture and the timer the program stored.
    void dragAndCheck(QPoint press, const Drag& drag, const QString& name, const QImage& before)
    {
        SCOPED_TRACE(name.toStdString());
        const std::size_t count = stored().size();
        moveTo(press);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        if (drag.shift)
            xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
        const QPoint end = press + drag.offset;
        for (int i = 1; i <= 8; ++i) {
            moveTo(press + drag.offset * i / 8);
            pause(0.03);
        }
        // The panel has caught up with the last motion once the oval is under the pointer
        // and the popover beside it: the springs have settled.
        const QRect popover(end.x() - 140, end.y() - 25, 110, 50);
        const QImage during = screenshotWhen(name, [&](const QImage& shot) {
            return near(shot, end, isDark) && e2e::countIn(shot, popover, isDark) > 1500;
        });
        ASSERT_FALSE(during.isNull());
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (drag.shift)
            xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});

        ASSERT_TRUE(e2e::waitFor([&] { return stored().size() == count + 1; }, 5)) << "no timer stored";
        const e2e::StoredTimer made = stored().back();
        // Due 7 s after the panel's date, which was mapped at the last motion, a moment
        // before the release that is the start date.
        const qint64 seconds = expectedSeconds(std::hypot(drag.offset.x(), drag.offset.y()), drag.shift);
        const double ahead = made.created.msecsTo(made.due) / 1000.0 - 7;
        std::cout << name.toStdString() << ": " << std::hypot(drag.offset.x(), drag.offset.y()) << " px -> due "
                  << ahead << " s after the release, 7 s added (mapping: " << seconds << " s)\n";
        EXPECT_LE(ahead, double(seconds) + 0.2);
        EXPECT_GE(ahead, double(seconds) - 3.0);

        // The oval under the pointer, the line half way back to the icon, the popover
        // left of the oval; elsewhere the screen shows what lay beneath.
        EXPECT_TRUE(near(during, end, isDark)) << "no oval under the pointer";
        const QPoint middle = (press + end) / 2;
        EXPECT_TRUE(near(during, middle, isDark)) << "no line back to the icon";
        EXPECT_GT(e2e::countIn(during, popover, isDark), 1500) << "no popover";
        for (const QPoint far : {QPoint(100, 900), QPoint(960, 200), QPoint(1800, 1000), QPoint(10, 10)})
            EXPECT_EQ(during.pixel(far), before.pixel(far)) << far.x() << "," << far.y();

        // The panel is gone once the oval is home; the window under the icon closes
        // when something else is clicked, keeping the timer.
        // (The line checked below the window that now opens under the icon.)
        const QPoint onLine = press + drag.offset * 3 / 4;
        const QImage after = screenshotWhen(name + QStringLiteral("-after"), [&](const QImage& shot) {
            return shot.pixel(end) == before.pixel(end) && shot.pixel(onLine) == before.pixel(onLine);
        });
        EXPECT_EQ(after.pixel(end), before.pixel(end)) << "the oval stayed on screen";
        EXPECT_EQ(after.pixel(onLine), before.pixel(onLine)) << "the line stayed on screen";
        clickAway();
        EXPECT_EQ(stored().size(), count + 1);
    }

};

class DragGestureInTray : public DragGestureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DragGestureInTray, DueDateFollowsTheDistanceWithAndWithoutShiftAndEscapeCancels)
{
    const bool compositing = GetParam();
    const QString mode = compositing ? QStringLiteral("compositor") : QStringLiteral("no-compositor");
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    if (compositing) {
        ASSERT_TRUE(desktop.startCompositor()) << desktop.error().toStdString();
    }
    const QRect icon = startProgramAndCloseTheList();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    // The item asks for its 21-point width; trayer gives it.
    std::cout << "tray: asked for 21 x 22, gave " << icon.width() << " x " << icon.height() << " at (" << icon.x()
              << ", " << icon.y() << ")\n";
    EXPECT_EQ(icon.width(), 21);
    const QImage before = desktop.screenshot(QStringLiteral("gesture-before-") + mode);
    ASSERT_FALSE(before.isNull());
    // The icon shows in the tray: its dark glyph on a lighter ground, not a black box.
    const int dark = e2e::countIn(before, icon, isDark);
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

    // Escape during a drag: the panel goes at once and the release creates nothing.
    const std::size_t count = stored().size();
    moveTo(press);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 8; ++i) {
        moveTo(press + QPoint(-240, 320) * i / 8);
        pause(0.03);
    }
    pause(0.3);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    pause(0.8);
    const QImage cancelled = desktop.screenshot(QStringLiteral("gesture-%1-escape").arg(mode));
    EXPECT_EQ(cancelled.pixel(press + QPoint(-240, 320)), before.pixel(press + QPoint(-240, 320)))
        << "the oval stayed after Escape";
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    pause(1.0);
    EXPECT_EQ(stored().size(), count) << "Escape still created a timer";
    stopProgram();
}

INSTANTIATE_TEST_SUITE_P(Desktop, DragGestureInTray, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

TEST_F(DragGestureTest, WithoutATrayTheStripTakesTheGesture)
{
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    const QRect icon = startProgramAndCloseTheList();
    ASSERT_FALSE(icon.isEmpty()) << "no strip at the top";
    EXPECT_EQ(icon.y(), 0);
    EXPECT_EQ(icon.height(), 22);
    const QImage before = desktop.screenshot(QStringLiteral("gesture-strip-before"));
    dragAndCheck(icon.center(), {QPoint(-240, 320), false}, QStringLiteral("gesture-strip-400px"), before);
    stopProgram();
}

} // namespace
