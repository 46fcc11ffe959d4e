// The program itself on a desktop with a tray: a drag from its icon creates a timer,
// the window under the icon takes its description, and both are in the store file; a
// click on the icon opens the list with the timer's row; the end of the program
// (SIGTERM) leaves the store as it was, and the next start shows the same timer.
#include "Program.h"

#include <iostream>

using namespace e2e;

namespace {
using MainRoadTest = ProgramTest;
} // namespace

TEST_F(MainRoadTest, ADragCreatesATimerThatKeepsItsDescription)
{
    QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    // The first launch opens the list by itself; a click elsewhere closes it.
    const QRect underIcon(icon.center().x() - 120, icon.bottom() + 14, 100, 30);
    const auto popoverShown = [&](const QImage& shot) { return countIn(shot, underIcon, isDark) > 1000; };
    EXPECT_TRUE(popoverShown(screenshotWhen(QStringLiteral("road-first-launch"), popoverShown)))
        << "no popover at the first launch";
    click(QPoint(600, 700));
    EXPECT_FALSE(popoverShown(
        screenshotWhen(QStringLiteral("road-first-launch-closed"), [&](const QImage& shot) { return !popoverShown(shot); })))
        << "the popover stayed open";

    // Press on the icon, drag down and to the left, release.
    const QPoint press = icon.center();
    const QPoint offset(-240, 320); // 400 px
    ASSERT_TRUE(pressAndHold(press)) << "the program did not take the press";
    for (int i = 1; i <= 8; ++i) {
        moveTo(press + offset * i / 8);
        pause(0.03);
    }
    const QRect underPointer(press + offset - QPoint(3, 3), QSize(7, 7));
    const auto ovalShown = [&](const QImage& shot) { return countIn(shot, underPointer, isDark) > 0; };
    EXPECT_TRUE(ovalShown(screenshotWhen(QStringLiteral("road-drag"), ovalShown))) << "no oval under the pointer";
    const QDateTime released = QDateTime::currentDateTimeUtc();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // The timer is in the store file at once, without a description yet.
    ASSERT_TRUE(e2e::waitFor([] { return readStore().size() == 1; }, 5)) << "no timer stored";
    const StoredTimer made = readStore().front();
    EXPECT_TRUE(made.description.isEmpty());
    EXPECT_LE(std::abs(made.created.msecsTo(released)), 1500);
    const double ahead = made.created.msecsTo(made.due) / 1000.0;
    std::cout << "400 px -> due " << ahead << " s after the release\n";
    EXPECT_NEAR(ahead, double(expectedSeconds(400) + 7), 2.0);

    // The window under the icon has the keyboard: what is typed is its description.
    ASSERT_TRUE(e2e::waitFor([&] { return focusedWindowName() == QLatin1String("quillory"); }, 3))
        << "the quick-description window did not get the keyboard: " << focusedWindowName().toStdString();
    const QRect windowBox(icon.center().x() - 200, icon.bottom() + 30, 200, 100);
    // Its clock face, full size once the window has popped in.
    const auto windowShown = [&](const QImage& shot) { return countIn(shot, windowBox, isDark) > 900; };
    const QImage window = screenshotWhen(QStringLiteral("road-quick-description"), windowShown);
    EXPECT_TRUE(windowShown(window)) << "no window under the icon: " << countIn(window, windowBox, isDark);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("buy milk")});
    desktop.screenshot(QStringLiteral("road-typed"));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(e2e::waitFor([] { return readStore().size() == 1 && readStore().front().description == "buy milk"; }, 5))
        << "the description did not reach the store";
    EXPECT_EQ(readStore().front().due, made.due) << "the description leaves the due date";

    // A click on the icon lists the timer, once the window under the icon has gone.
    ASSERT_TRUE(e2e::waitFor([&] { return focusedWindowName() != QLatin1String("quillory"); }, 5))
        << "the quick-description window stayed";
    const QRect rowBox(icon.center().x() - 250, icon.bottom() + 60, 200, 50);
    // The row's grey ground, where the root window is white.
    const auto rowShown = [&](const QImage& shot) { return countIn(shot, rowBox, isShaded) > 8000; };
    click(icon.center());
    const QImage list = screenshotWhen(QStringLiteral("road-list"), rowShown);
    EXPECT_TRUE(rowShown(list)) << "no row under the list's title bar: " << countIn(list, rowBox, isShaded);
    click(QPoint(600, 700));

    // SIGTERM ends it cleanly; the next start reads the same timer.
    stopProgram();
    ASSERT_EQ(readStore().size(), 1u);
    EXPECT_EQ(readStore().front().description, "buy milk");
    icon = startProgram();
    ASSERT_FALSE(icon.isEmpty());
    click(icon.center());
    const QImage again = screenshotWhen(QStringLiteral("road-list-after-restart"), rowShown);
    EXPECT_TRUE(rowShown(again)) << "the timer is not listed after a restart: " << countIn(again, rowBox, isShaded);
    stopProgram();
}
