// Our icon docked in a real tray (trayer), pressed and dragged with xdotool: the
// press, each motion and the release reach the icon through X's implicit grab while a
// full-screen shielding window shows the drag without taking the pointer, and without
// blacking out the screen whether a compositor runs or not.
#include "Desktop.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using e2e::Desktop;
using e2e::Probe;

namespace {

struct Placement {
    QString where;
    double granted = 0;
    QRect qt;
};

Placement parsePlaced(const QString& line)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^placed (\w+) wanted=\S+ granted=(\S+) thickness=\S+ qtrect=(-?\d+),(-?\d+),(\d+),(\d+))"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return {};
    return {m.captured(1), m.captured(2).toDouble(),
            QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())};
}

// Placed where a tray or the strip puts it: at the top right (a window not yet taken
// by the tray reports its creation place, the top left).
bool onScreen(const QString& line)
{
    const QRect r = parsePlaced(line).qt;
    return r.x() > Desktop::width / 2 && r.y() >= 0 && r.width() > 0 && r.right() < Desktop::width;
}

QPoint parsePoint(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char(' '));
    return parts.size() >= 3 ? QPoint(parts[1].toInt(), parts[2].toInt()) : QPoint(-1, -1);
}

bool isDark(QRgb c)
{
    return qRed(c) < 70 && qGreen(c) < 70 && qBlue(c) < 70;
}

bool isRed(QRgb c)
{
    return qRed(c) > 120 && qGreen(c) < 110 && qBlue(c) < 110;
}

// Some pixel within one pixel of `p` passes.
bool near(const QImage& image, QPoint p, bool (*test)(QRgb))
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.valid(p + QPoint(dx, dy)) && test(image.pixel(p + QPoint(dx, dy))))
                return true;
        }
    }
    return false;
}

class DesktopTest : public ::testing::Test {
protected:
    QString xdotool(const QStringList& args) { return desktop.run(QStringLiteral("xdotool"), args); }
    void moveTo(QPoint p) { xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}); }

    // Presses on the icon's centre and drags 600 px down and to the left in `steps`
    // moves, checking that the icon hears the press and every single motion.
    QPoint pressAndDrag(Probe& probe, QPoint centre, int steps, QString* shieldShown = nullptr)
    {
        moveTo(centre);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        const QString press = probe.waitForLine(QStringLiteral("press "));
        EXPECT_FALSE(press.isEmpty()) << probe.transcript().toStdString();
        EXPECT_EQ(parsePoint(press), centre);
        const QString shown = probe.waitForLine(QStringLiteral("shield shown"));
        EXPECT_FALSE(shown.isEmpty()) << probe.transcript().toStdString();
        if (shieldShown)
            *shieldShown = shown;
        QPoint p = centre;
        int heard = 0;
        for (int i = 1; i <= steps; ++i) {
            p = centre + QPoint(-int(std::lround(i * 600.0 / steps / std::sqrt(2.0))),
                                int(std::lround(i * 600.0 / steps / std::sqrt(2.0))));
            moveTo(p);
            const QString wanted = QStringLiteral("motion %1 %2 ").arg(p.x()).arg(p.y());
            if (!probe.waitForLine(wanted, 5).isEmpty())
                ++heard;
        }
        EXPECT_EQ(heard, steps) << "motions lost after the press";
        EXPECT_NEAR(std::hypot(p.x() - centre.x(), p.y() - centre.y()), 600, 2);
        return p;
    }

    Desktop desktop;
};

class TrayDragTest : public DesktopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TrayDragTest, IconHearsTheWholeDragAndTheShieldNeverTakesThePointer)
{
    const bool compositing = GetParam();
    const QString mode = compositing ? QStringLiteral("compositor") : QStringLiteral("no-compositor");
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    if (compositing) {
        ASSERT_TRUE(desktop.startCompositor()) << desktop.error().toStdString();
    }

    Probe probe(desktop);
    const QString placedLine = probe.waitForLine(QStringLiteral("placed tray"), 10, onScreen);
    ASSERT_FALSE(placedLine.isEmpty()) << probe.transcript().toStdString();
    // The tray reads the size hints of the window it maps and gives the width asked for.
    probe.waitForLine(QStringLiteral("granted "), 1);
    const Placement placed = parsePlaced(placedLine);
    std::cout << "trayer: asked for 24 x 22, gave " << placed.qt.width() << " x " << placed.qt.height() << " at ("
              << placed.qt.x() << ", " << placed.qt.y() << ")\n";
    EXPECT_EQ(placed.qt.width(), 24);
    EXPECT_EQ(placed.granted, 24);
    EXPECT_GT(placed.qt.x(), Desktop::width - 100); // trayer sits at the top right
    EXPECT_LT(placed.qt.y(), 10);

    const QImage before = desktop.screenshot(QStringLiteral("before-drag-") + mode);
    ASSERT_FALSE(before.isNull());

    const QPoint iconCentre(placed.qt.x() + placed.qt.width() / 2, placed.qt.y() + placed.qt.height() / 2);
    QString shown;
    QPoint end = pressAndDrag(probe, iconCentre, 12, &shown);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("translucent=%1").arg(compositing ? 1 : 0))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("grab=1"))) << shown.toStdString();
    const QString shieldId = shown.section(QStringLiteral("window="), 1).section(QLatin1Char(' '), 0, 0);

    // Shift held during the drag: read from the keyboard's state at the next motion.
    xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
    end += QPoint(-3, 3);
    moveTo(end);
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("motion %1 %2 shift=1").arg(end.x()).arg(end.y())).isEmpty())
        << probe.transcript().toStdString();

    const QImage during = desktop.screenshot(QStringLiteral("during-drag-") + mode);
    ASSERT_FALSE(during.isNull());
    EXPECT_TRUE(near(during, end, isDark)) << "the oval is not under the pointer";
    const QPoint middle = (iconCentre + end) / 2;
    EXPECT_TRUE(near(during, middle, isRed)) << "no line back to the icon";
    // Away from the oval and the line the screen shows what lay beneath: never black.
    for (const QPoint far : {QPoint(100, 900), QPoint(960, 540), QPoint(1800, 1000), QPoint(10, 10)}) {
        EXPECT_EQ(during.pixel(far), before.pixel(far)) << far.x() << "," << far.y();
        EXPECT_FALSE(isDark(during.pixel(far)));
    }

    // The pointer is over the shield, yet the server finds no input there.
    const QString location = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    ASSERT_TRUE(location.contains(QLatin1String("WINDOW="))) << location.toStdString();
    EXPECT_FALSE(location.contains(QStringLiteral("WINDOW=%1\n").arg(shieldId))) << location.toStdString();

    // Keys reach the shield through its keyboard grab while the motion stays with the icon.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("key escape")).isEmpty()) << probe.transcript().toStdString();
    xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});

    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_FALSE(probe.waitForLine(QStringLiteral("shield hidden")).isEmpty());
    const QString release = probe.waitForLine(QStringLiteral("release "));
    ASSERT_FALSE(release.isEmpty()) << probe.transcript().toStdString();
    EXPECT_EQ(parsePoint(release), end);

    const QImage after = desktop.screenshot(QStringLiteral("after-drag-") + mode);
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(after.pixel(end), before.pixel(end)) << "the oval stayed on screen";
    EXPECT_EQ(after.pixel(middle), before.pixel(middle)) << "the line stayed on screen";
    EXPECT_TRUE(probe.isRunning());
}

INSTANTIATE_TEST_SUITE_P(Desktop, TrayDragTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

TEST_F(DesktopTest, WithoutATrayTheStripAtTheTopTakesTheDrag)
{
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    Probe probe(desktop);
    const QString placedLine = probe.waitForLine(QStringLiteral("placed strip"), 10, onScreen);
    ASSERT_FALSE(placedLine.isEmpty()) << probe.transcript().toStdString();
    const Placement placed = parsePlaced(placedLine);
    EXPECT_EQ(placed.qt.y(), 0);
    EXPECT_GT(placed.qt.right(), Desktop::width - 40);
    EXPECT_EQ(placed.qt.height(), 22);

    const QPoint iconCentre(placed.qt.x() + placed.qt.width() / 2, placed.qt.y() + placed.qt.height() / 2);
    const QPoint end = pressAndDrag(probe, iconCentre, 8);
    desktop.screenshot(QStringLiteral("strip-drag"));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    const QString release = probe.waitForLine(QStringLiteral("release "));
    ASSERT_FALSE(release.isEmpty()) << probe.transcript().toStdString();
    EXPECT_EQ(parsePoint(release), end);
}

TEST_F(DesktopTest, IconDocksAgainWhenTheTrayRestarts)
{
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    Probe probe(desktop);
    ASSERT_FALSE(probe.waitForLine(QStringLiteral("placed tray"), 10, onScreen).isEmpty())
        << probe.transcript().toStdString();

    desktop.stopTray();
    const QString strip = probe.waitForLine(QStringLiteral("placed strip"), 10, onScreen);
    ASSERT_FALSE(strip.isEmpty()) << probe.transcript().toStdString();
    desktop.screenshot(QStringLiteral("tray-gone"));

    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    const QString again = probe.waitForLine(
        QStringLiteral("placed tray"), 10, [](const QString& line) { return onScreen(line) && parsePlaced(line).qt.width() == 24; });
    ASSERT_FALSE(again.isEmpty()) << probe.transcript().toStdString()
                                  << desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).toStdString();
    desktop.screenshot(QStringLiteral("tray-back"));
}

} // namespace
