// The tutorial on a real desktop: a click on the icon opens the list, a click on its add
// button closes it and plays the gesture. The drawn pointer and the oval travel 400
// points down with the line and the time popover; the screen dims where a compositor
// blends and is left alone where none does; the real pointer comes back where the drag
// ended, also after Escape; a killed program leaves it shown and no window behind; no
// timer is stored.
#include "Program.h"

#include "support/PointerHides.h"

#include <QElapsedTimer>

#include <iostream>

using namespace e2e;

namespace {

class TutorialRunTest : public ProgramTest {
protected:
    QPoint mouse()
    {
        const QString out = xdotool({QStringLiteral("getmouselocation")});
        static const QRegularExpression xy(QStringLiteral(R"(x:(-?\d+) y:(-?\d+))"));
        const auto m = xy.match(out);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    }
    int hides() { return testsupport::cursorHideCount(desktop.display()); }
    // Our windows of the screen's size that show.
    int fullScreenWindows()
    {
        int n = 0;
        const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                     QStringLiteral("quillory")});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), id});
            n += geometry.contains(QStringLiteral("%1x%2").arg(Desktop::width).arg(Desktop::height)) ? 1 : 0;
        }
        return n;
    }
    // Clicks the icon, then the list's add button; true once the run has begun.
    bool startTutorial(QRect icon)
    {
        click(icon.center());
        // The list's dark title bar under the icon; its add button sits at its left end.
        // Above the buttons' glyphs.
        const int row = icon.bottom() + 22;
        QImage shot = screenshotWhen(QStringLiteral("tutorial-list"), [&](const QImage& s) {
            return countIn(s, QRect(icon.center().x() - 100, row, 100, 1), isDark) > 80;
        });
        pause(0.4); // faded in
        shot = desktop.screenshot(QStringLiteral("tutorial-list"));
        int left = icon.center().x();
        while (left > 0 && isDark(shot.pixel(left - 1, row)))
            --left;
        click(QPoint(left + 22, icon.bottom() + 33));
        clock.start();
        return waitFor([&] { return hides() == 1; }, 3);
    }
    void waitUntil(double seconds) { pause(std::max(0.0, seconds - clock.elapsed() / 1000.0)); }
    // The lowest dark pixel near the icon's column: the drawn pointer under the oval.
    static int lowestDark(const QImage& shot, QRect icon)
    {
        for (int y = shot.height() - 1; y > icon.bottom() + 40; --y)
            if (countIn(shot, QRect(icon.center().x() - 20, y, 40, 1), isDark) > 0)
                return y;
        return -1;
    }
    // Runs to the end; checks the pointer, the windows and the store.
    void expectEndedAtTheDragsEnd(QRect icon)
    {
        const QPoint end = icon.center() + QPoint(-10, 400);
        EXPECT_TRUE(waitFor([&] { return hides() == 0; }, 10)) << "the pointer stayed hidden";
        EXPECT_LE((mouse() - end).manhattanLength(), 3) << "pointer at " << mouse().x() << "," << mouse().y();
        EXPECT_TRUE(waitFor([&] { return fullScreenWindows() == 0; }, 3)) << "a full-screen window stayed";
        EXPECT_TRUE(readStore().empty()) << "the tutorial stored a timer";
        std::cout << "run ended after " << clock.elapsed() / 1000.0 << " s\n";
    }

    QElapsedTimer clock;
};

TEST_F(TutorialRunTest, WithoutACompositorThePointerComesBackAfterARunAndAfterEscape)
{
    ASSERT_TRUE(writeNotFirstLaunch());
    const QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    const QPoint away(300, 700);
    const QRgb before = desktop.screenshot(QStringLiteral("tutorial-before")).pixel(away);
    ASSERT_EQ(hides(), 0);

    ASSERT_TRUE(startTutorial(icon)) << "the pointer was not hidden";
    waitUntil(2.3);
    const QImage dim = desktop.screenshot(QStringLiteral("tutorial-plain-hint"));
    EXPECT_LT(countIn(dim, QRect(icon.center().x() - 100, icon.bottom() + 22, 100, 1), isDark), 30)
        << "the list stayed open";
    EXPECT_EQ(dim.pixel(away), before) << "the backdrop is painted without a compositor";
    EXPECT_GT(countIn(dim, QRect(icon.center().x() - 500, icon.bottom(), 300, 150), isDark), 200) << "no hint";
    // Three moments of the simulated drag (3.0 to 4.5 s): the oval lower in each.
    int lowest[3];
    for (int i = 0; i < 3; ++i) {
        waitUntil(3.3 + 0.55 * i);
        const QImage shot = desktop.screenshot(QStringLiteral("tutorial-plain-drag-%1").arg(i + 1));
        lowest[i] = lowestDark(shot, icon);
        EXPECT_NE(qGray(shot.pixel(away)), 0) << "black where nothing was drawn";
    }
    EXPECT_LT(lowest[0], lowest[1]);
    EXPECT_LT(lowest[1], lowest[2]);
    waitUntil(4.9);
    const QImage last = desktop.screenshot(QStringLiteral("tutorial-plain-end"));
    const QPoint oval = icon.center() + QPoint(-10, 400);
    EXPECT_GT(countIn(last, QRect(oval - QPoint(11, 11), QSize(22, 22)), isDark), 150) << "no oval at the drag's end";
    EXPECT_GT(countIn(last, QRect(oval.x() - 200, oval.y() - 20, 170, 40), isDark), 2000) << "no time popover";
    EXPECT_GT(countIn(last, QRect(icon.center().x() - 14, icon.bottom() + 100, 12, 200), isDark), 150) << "no line";
    EXPECT_EQ(hides(), 1);
    expectEndedAtTheDragsEnd(icon);

    // Escape cancels nothing: the run ends on time.
    moveTo(QPoint(900, 600));
    ASSERT_TRUE(startTutorial(icon));
    waitUntil(3.5);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    waitUntil(4.9);
    const QImage escaped = desktop.screenshot(QStringLiteral("tutorial-plain-escape"));
    EXPECT_GT(countIn(escaped, QRect(oval - QPoint(11, 11), QSize(22, 22)), isDark), 150) << "Escape stopped the drag";
    expectEndedAtTheDragsEnd(icon);
    EXPECT_GT(clock.elapsed(), 6000);
    stopProgram();
}

TEST_F(TutorialRunTest, WithACompositorTheScreenDimsAndAKilledRunLeavesNothingBehind)
{
    ASSERT_TRUE(desktop.startCompositor()) << desktop.error().toStdString();
    ASSERT_TRUE(writeNotFirstLaunch());
    QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    const QPoint away(300, 700);
    const QRgb before = desktop.screenshot(QStringLiteral("tutorial-composited-before")).pixel(away);

    ASSERT_TRUE(startTutorial(icon));
    waitUntil(2.3);
    const QRgb dimmed = desktop.screenshot(QStringLiteral("tutorial-composited-hint")).pixel(away);
    // 80 % of the way to the light theme's white.
    for (const auto [was, is] : {std::pair{qRed(before), qRed(dimmed)}, std::pair{qGreen(before), qGreen(dimmed)},
                                 std::pair{qBlue(before), qBlue(dimmed)}})
        EXPECT_NEAR(is, was + 0.8 * (255 - was), 4) << "from " << was;
    for (int i = 0; i < 3; ++i) {
        waitUntil(3.3 + 0.55 * i);
        desktop.screenshot(QStringLiteral("tutorial-composited-drag-%1").arg(i + 1));
    }
    expectEndedAtTheDragsEnd(icon);
    EXPECT_EQ(desktop.screenshot(QStringLiteral("tutorial-composited-after")).pixel(away), before);

    // Killed mid-run: the server gives the pointer back and takes the windows away.
    ASSERT_TRUE(startTutorial(icon));
    waitUntil(3.5);
    ASSERT_TRUE(signalProgram(SIGKILL));
    program->waitForFinished(3000);
    program = nullptr;
    EXPECT_TRUE(waitFor([&] { return hides() == 0; }, 3)) << "the pointer stayed hidden after the kill";
    EXPECT_EQ(fullScreenWindows(), 0);
    icon = startProgram();
    EXPECT_FALSE(icon.isEmpty()) << "no icon after a restart";
    EXPECT_EQ(hides(), 0);
    stopProgram();
}

} // namespace
