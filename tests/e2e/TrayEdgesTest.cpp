// The program in the trays of other desktops, with their bars at the top and at the
// bottom of the screen: the icon docks at the size the tray gives with its glyph in the
// middle of the slot, a drag away from the bar stores the timer the mapping gives, and
// the list and the window after a drag open inside the screen, the list's arrow at the icon.
#include "Program.h"

#include <QTextStream>

#include <iostream>

namespace {

using e2e::Desktop;

struct TrayCase {
    const char* name;
    bool bottom;    // the bar stands at the bottom of the screen
    int slotHeight; // the icon's height the tray gives
    std::function<bool(Desktop&, const QString& files)> start;
};

// Writes `text` to `path`, making its folder.
bool writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool trayer(Desktop& desktop, const QString& edge)
{
    return desktop.startTray(QStringLiteral("trayer"),
                             {QStringLiteral("--edge"), edge, QStringLiteral("--align"), QStringLiteral("right"),
                              QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                              QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
                              QStringLiteral("--SetPartialStrut"), QStringLiteral("true")});
}

void PrintTo(const TrayCase& tray, std::ostream* os) { *os << tray.name; }

const TrayCase kTrays[] = {
    {"TrayerTop", false, 22, [](Desktop& d, const QString&) { return trayer(d, QStringLiteral("top")); }},
    {"TrayerBottom", true, 22, [](Desktop& d, const QString&) { return trayer(d, QStringLiteral("bottom")); }},
    // Debian's own configuration: a black bar at the bottom, no alpha visual.
    {"Tint2DefaultBottom", true, 22,
     [](Desktop& d, const QString&) {
         return d.startTray(QStringLiteral("tint2"), {QStringLiteral("-c"), QStringLiteral("/etc/xdg/tint2/tint2rc")});
     }},
    // The same bar at the top, thick, with 48-pixel icons.
    {"Tint2Top48", false, 48,
     [](Desktop& d, const QString& files) {
         QString rc = readFile(QStringLiteral("/etc/xdg/tint2/tint2rc"));
         rc.replace(QStringLiteral("panel_position = bottom center horizontal"),
                    QStringLiteral("panel_position = top center horizontal"));
         rc.replace(QStringLiteral("panel_size = 100% 30"), QStringLiteral("panel_size = 100% 56"));
         rc.replace(QStringLiteral("systray_icon_size = 24"), QStringLiteral("systray_icon_size = 48"));
         const QString path = files + QStringLiteral("/tint2-top-48.rc");
         return writeFile(path, rc) && d.startTray(QStringLiteral("tint2"), {QStringLiteral("-c"), path});
     }},
    // Its default profile: a bottom bar.
    {"LxpanelDefaultBottom", true, 24,
     [](Desktop& d, const QString&) { return d.startTray(QStringLiteral("lxpanel"), {}); }},
    // Its default panels (the tray in the top one, with an alpha visual), its settings
    // daemon on a private session bus.
    {"XfcePanelDefault", false, 22,
     [](Desktop& d, const QString&) {
         const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml");
         QDir(QFileInfo(config).absolutePath()).removeRecursively();
         if (!writeFile(config, readFile(QStringLiteral("/etc/xdg/xfce4/panel/default.xml"))) || !d.startSessionBus())
             return false;
         if (!d.launch(QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"), {}))
             return false;
         return d.startTray(QStringLiteral("xfce4-panel"), {});
     }},
};

// Visible top-level windows of the program (not the icon), Qt's y-down pixels.
std::vector<QRect> programWindows(Desktop& desktop)
{
    std::vector<QRect> windows;
    const QString ids = desktop.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                               QStringLiteral("--class"), QStringLiteral("quillory")});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString shell = desktop.run(QStringLiteral("xdotool"),
                                          {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : shell.split(QLatin1Char('\n'))) {
            const auto parts = line.split(QLatin1Char('='));
            if (parts.size() != 2)
                continue;
            const int value = parts[1].toInt();
            if (parts[0] == QLatin1String("X"))
                x = value;
            else if (parts[0] == QLatin1String("Y"))
                y = value;
            else if (parts[0] == QLatin1String("WIDTH"))
                w = value;
            else if (parts[0] == QLatin1String("HEIGHT"))
                h = value;
        }
        // Not the icon, nor the drag's full-screen panel.
        if (w > 100 && h > 60 && w < Desktop::width)
            windows.emplace_back(x, y, w, h);
    }
    return windows;
}

int luminance(QRgb c) { return (qRed(c) * 2126 + qGreen(c) * 7152 + qBlue(c) * 722) / 10000; }

class TrayEdgesTest : public e2e::ProgramOnDesktop, public ::testing::WithParamInterface<TrayCase> {
protected:
    // The program's icon in the tray, anywhere along the top or bottom edge.
    QRect findIcon()
    {
        program = launchProgram();
        if (!program)
            return {};
        static const QRegularExpression line(QStringLiteral(
            R"("quillory": \("quillory" "quillory"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
        QRect icon;
        e2e::waitFor(
            [&] {
                const QString tree =
                    desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
                for (auto it = line.globalMatch(tree); it.hasNext();) {
                    const auto m = it.next();
                    const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                                  m.captured(2).toInt());
                    const bool atEdge = GetParam().bottom ? r.bottom() >= Desktop::height - 80 : r.top() < 80;
                    if (r.width() >= 12 && r.width() <= 72 && r.height() >= 12 && r.height() <= 72 && atEdge) {
                        icon = r;
                        return true;
                    }
                }
                return false;
            },
            15);
        // The tray lays its icons out in steps and we ask for its slot size: let it settle.
        QRect settled = icon;
        for (int i = 0; i < 10 && !icon.isEmpty(); ++i) {
            pause(0.3);
            const QRect now = findIconOnce(line);
            if (now == settled && i >= 2)
                break;
            settled = now;
        }
        return settled;
    }

    QRect findIconOnce(const QRegularExpression& line)
    {
        const QString tree = desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        for (auto it = line.globalMatch(tree); it.hasNext();) {
            const auto m = it.next();
            const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
            if (r.width() >= 12 && r.width() <= 72 && r.height() >= 12 && r.height() <= 72)
                return r;
        }
        return {};
    }
};

TEST_P(TrayEdgesTest, IconFitsItsSlotAndTheGestureAndWindowsWorkFromItsEdge)
{
    const TrayCase& tray = GetParam();
    const QString name = QString::fromLatin1(tray.name);
    ASSERT_TRUE(e2e::writeNotFirstLaunch());
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    QTemporaryDir files;
    ASSERT_TRUE(tray.start(desktop, files.path())) << desktop.error().toStdString();
    const QRect icon = findIcon();
    ASSERT_FALSE(icon.isEmpty()) << "no icon docked";
    std::cout << tray.name << ": icon " << icon.width() << " x " << icon.height() << " at (" << icon.x() << ", "
              << icon.y() << ")\n";

    // Docked at the size the tray gives, the glyph in the middle of it.
    EXPECT_EQ(icon.height(), tray.slotHeight);
    EXPECT_GE(icon.width(), tray.slotHeight - 2);
    const QImage docked = desktop.screenshot(QStringLiteral("edges-%1-docked").arg(name));
    ASSERT_FALSE(docked.isNull());
    // The bar's own ground, row by row (some bars have a gradient), at the slot's edge.
    QRect glyph;
    for (int y = icon.top(); y <= icon.bottom(); ++y) {
        const int ground = luminance(docked.pixel(icon.left(), y));
        for (int x = icon.left(); x <= icon.right(); ++x)
            if (std::abs(luminance(docked.pixel(x, y)) - ground) > 90)
                glyph |= QRect(x, y, 1, 1);
    }
    ASSERT_FALSE(glyph.isEmpty()) << "no glyph that stands out from the bar";
    const double dial = icon.height() * 16.0 / 22.0;
    EXPECT_NEAR(glyph.width(), dial, 3.0) << "the glyph is scaled to the slot";
    EXPECT_NEAR(glyph.height(), dial, 3.0);
    EXPECT_LE(std::abs(glyph.center().x() - icon.center().x()), 2) << "centred across the slot";
    EXPECT_LE(std::abs(glyph.center().y() - icon.center().y()), 2) << "centred up and down";

    // A drag of 300 px away from the bar, from the slot's centre.
    const QPoint press = icon.center();
    const QPoint away(0, tray.bottom ? -300 : 300);
    moveTo(press);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 8; ++i) {
        moveTo(press + away * i / 8);
        pause(0.03);
    }
    const QPoint end = press + away;
    // The panel has caught up with the last motion once the oval is under the pointer and
    // the time beside it.
    const QImage during = screenshotWhen(QStringLiteral("edges-%1-drag").arg(name), [&](const QImage& shot) {
        return e2e::countIn(shot, QRect(end.x() - 3, end.y() - 3, 7, 7), e2e::isDark) > 0
               && e2e::countIn(shot, QRect(end.x() - 140, end.y() - 25, 110, 50), e2e::isDark) > 1500;
    });
    EXPECT_GT(e2e::countIn(during, QRect(end.x() - 140, end.y() - 25, 110, 50), e2e::isDark), 1500)
        << "no time beside the oval";
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(e2e::waitFor([] { return e2e::readStore().size() == 1; }, 5)) << "no timer stored";
    const e2e::StoredTimer made = e2e::readStore().front();
    const double ahead = made.created.msecsTo(made.due) / 1000.0;
    std::cout << tray.name << ": 300 px -> due " << ahead << " s after the release\n";
    EXPECT_NEAR(ahead, double(e2e::expectedSeconds(300) + 7), 1.1);

    // The window that takes the description: wholly inside the screen.
    std::vector<QRect> windows;
    ASSERT_TRUE(e2e::waitFor([&] { return !(windows = programWindows(desktop)).empty(); }, 3)) << "no window after the drag";
    pause(0.6);
    desktop.screenshot(QStringLiteral("edges-%1-quick-description").arg(name));
    windows = programWindows(desktop);
    ASSERT_FALSE(windows.empty());
    const QRect screen(0, 0, Desktop::width, Desktop::height);
    for (const QRect& w : windows) {
        EXPECT_TRUE(screen.contains(w)) << "the window after the drag leaves the screen: " << w.x() << "," << w.y()
                                        << " " << w.width() << "x" << w.height();
        EXPECT_FALSE(w.intersects(icon)) << "the window covers the icon";
    }
    click(QPoint(960, 540));
    ASSERT_TRUE(e2e::waitFor([&] { return programWindows(desktop).empty(); }, 3)) << "the window did not close";
    pause(0.5);

    // A click opens the list inside the screen, its arrow at the icon.
    click(press);
    ASSERT_TRUE(e2e::waitFor([&] { return !(windows = programWindows(desktop)).empty(); }, 3)) << "no list";
    pause(0.5);
    const QImage list = desktop.screenshot(QStringLiteral("edges-%1-list").arg(name));
    windows = programWindows(desktop);
    ASSERT_EQ(windows.size(), 1u);
    const QRect popover = windows.front();
    EXPECT_TRUE(screen.contains(popover)) << "the list leaves the screen: " << popover.y() << " " << popover.height();
    EXPECT_TRUE(popover.left() <= press.x() && press.x() <= popover.right()) << "the list is not over the icon";
    // The arrow's tip between the list and the icon, in the popover's colour.
    const QPoint tip(press.x(), tray.bottom ? popover.bottom() - 3 : popover.top() + 3);
    EXPECT_TRUE(e2e::isDark(list.pixel(tip))) << "no arrow at the icon";
    const QPoint beside(std::min(press.x() + 30, popover.right() - 1), tip.y());
    EXPECT_EQ(list.pixel(beside), docked.pixel(beside)) << "the arrow is not a point at the icon";
    if (tray.bottom)
        EXPECT_LE(popover.bottom(), icon.top()) << "the list stands above the icon";
    else
        EXPECT_GE(popover.top(), icon.bottom() - 2) << "the list hangs under the icon";
    click(QPoint(960, 540));
    stopProgram();
}

INSTANTIATE_TEST_SUITE_P(Desktop, TrayEdgesTest, ::testing::ValuesIn(kTrays),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
