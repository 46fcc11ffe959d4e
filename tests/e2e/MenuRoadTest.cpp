// The countdown beside the icon, the action menu, the list's keys, the delete-all alert,
// quitting, and the alert of a store that cannot be opened, on a real desktop.
#include "Program.h"

#include "platform/ui/Popover.h"
#include "timerlist/TableCellView.h"
#include "timerlist/TableViewController.h"

#include <QFile>

using namespace e2e;

namespace {

using quillory::TableCellView;
using quillory::TableViewController;

QString storePath()
{
    return dataDir() + QStringLiteral("/Quillory.storedata");
}

class MenuRoadTest : public ProgramOnDesktop {
protected:
    bool seed(const std::vector<std::pair<double, QString>>& timers, bool countdown)
    {
        for (const auto& [seconds, description] : timers) {
            QProcess tool;
            tool.start(QStringLiteral(QUILLORY_STORE_TOOL),
                       {QStringLiteral("add"), QString::number(seconds), description});
            if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
                return false;
        }
        QDir().mkpath(configDir());
        QFile file(configDir() + QStringLiteral("/defaults.json"));
        const QByteArray json = QByteArrayLiteral("{\"io.tessaly.Quillory.FirstLaunch\": false, "
                                                  "\"io.tessaly.Quillory.ShowCountdownInMenuBar\": ")
                                + (countdown ? "true" : "false") + "}\n";
        return file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
    }

    // Our mapped windows that `accept` takes.
    std::vector<QRect> ourWindows(const std::function<bool(const QRect&)>& accept)
    {
        std::vector<QRect> found;
        for (const auto& [id, r] : ourWindowIds(accept))
            found.push_back(r);
        return found;
    }
    std::vector<std::pair<QString, QRect>> ourWindowIds(const std::function<bool(const QRect&)>& accept)
    {
        std::vector<std::pair<QString, QRect>> found;
        static const QRegularExpression line(
            QStringLiteral(R"(^\s+(0x[0-9a-f]+) "quillory".*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
        const QString tree = desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        for (const QString& l : tree.split(QLatin1Char('\n'))) {
            const auto m = line.match(l);
            if (!m.hasMatch())
                continue;
            const QRect r(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            if (!accept(r))
                continue;
            const QString info = desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m.captured(1)});
            if (info.contains(QStringLiteral("IsViewable")))
                found.emplace_back(m.captured(1), r);
        }
        return found;
    }
    std::vector<QRect> windowsOfWidth(int width)
    {
        return ourWindows([width](const QRect& r) { return r.width() == width; });
    }
    QRect popover()
    {
        QRect shown;
        e2e::waitFor(
            [&] {
                for (const QRect& r : windowsOfWidth(int(TableViewController::width)))
                    if (r.height() > 100)
                        shown = r;
                return !shown.isEmpty();
            },
            5);
        return shown;
    }
    bool popoverGone()
    {
        return e2e::waitFor(
            [&] {
                for (const QRect& r : windowsOfWidth(int(TableViewController::width)))
                    if (r.height() > 100)
                        return false;
                return true;
            },
            5);
    }

    // Clicks the popover's action button, found from the list's geometry, and waits
    // until the menu shows beside the click (its light rows over the dark title bar).
    bool openActionMenu(const QRect& list, const QString& shot)
    {
        const QPoint button(list.right() + 1 - int(TableViewController::titleBarButtonMargin + TableViewController::titleBarButtonSize / 2),
                            list.top() + int(platform::ui::Popover::arrowLength + TableViewController::titleBarHeight / 2));
        click(button);
        // Left of the button, just below it: the title bar's dark until the menu covers it.
        const QRect beside(button.x() - 60, button.y() + 2, 40, 8);
        const QImage image = screenshotWhen(shot, [&](const QImage& i) { return countIn(i, beside, isLight) > 200; });
        pause(0.3); // the menu takes the keyboard once shown
        if (countIn(image, beside, isLight) <= 200)
            return false;
        // The window under the click is a popup menu to the window manager.
        const auto menus = ourWindowIds([&](const QRect& r) { return r.adjusted(-2, -2, 2, 2).contains(button) && r.width() != list.width(); });
        for (const auto& [id, r] : menus) {
            const QString type = desktop.run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
            if (type.contains(QStringLiteral("= _NET_WM_WINDOW_TYPE_POPUP_MENU")))
                return true;
            ADD_FAILURE() << "the menu's window type: " << type.toStdString();
        }
        if (menus.empty())
            ADD_FAILURE() << "no menu window under the click";
        return false;
    }
    void keys(const QStringList& names)
    {
        for (const QString& k : names) {
            xdotool({QStringLiteral("key"), k});
            pause(0.05);
        }
    }
    std::size_t storedCount(std::size_t wanted, double seconds = 5)
    {
        std::size_t n = 0;
        e2e::waitFor(
            [&] {
                n = readStore().size();
                return n == wanted;
            },
            seconds);
        return n;
    }
    // The item: small, at the top right, as wide as the icon and its countdown.
    // Starts the program and waits for its item, whatever its width.
    QRect start()
    {
        program = launchProgram();
        if (!program)
            return {};
        e2e::waitFor([&] { return !item().isEmpty(); }, 10);
        pause(0.5);
        return item();
    }
    QRect item()
    {
        const auto items = ourWindows([](const QRect& r) {
            return r.height() <= 48 && r.width() <= 200 && r.x() > Desktop::width / 2 && r.y() >= 0 && r.y() < 40;
        });
        return items.empty() ? QRect() : items.front();
    }
    int itemWidthWhen(const std::function<bool(int)>& holds, double seconds)
    {
        int width = -1;
        e2e::waitFor(
            [&] {
                width = item().width();
                return holds(width);
            },
            seconds);
        return width;
    }
};

// One icon's width: the item without the countdown.
constexpr int iconOnlyAtMost = 24;
// What a countdown adds at least ("8s").
constexpr int countdownAtLeast = 12;

TEST_F(MenuRoadTest, TheCountdownTheActionMenuTheKeysAndTheAlert)
{
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(seed({{-3600, QStringLiteral("an hour ago")}, {3900, QStringLiteral("soon")}}, true));
    ASSERT_FALSE(start().isEmpty()) << "no item in the tray";

    // 1. The countdown widens the docked window beyond the icon.
    const int wide = itemWidthWhen([](int w) { return w > iconOnlyAtMost + countdownAtLeast; }, 5);
    EXPECT_GT(wide, iconOnlyAtMost + countdownAtLeast) << "no countdown beside the icon";
    const QImage withText = desktop.screenshot(QStringLiteral("menus-countdown"));
    const int darkWithText = countIn(withText, item(), isDark);

    // 2. A right-click toggles the popover.
    moveTo(item().center());
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QRect list = popover();
    ASSERT_FALSE(list.isEmpty()) << "a right-click opened no popover";
    desktop.screenshot(QStringLiteral("menus-popover"));
    // Another closes it, and a third opens it again with the keyboard (the keys below).
    moveTo(item().center());
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(popoverGone()) << "a second right-click left the popover open";
    pause(0.3);
    moveTo(item().center());
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    list = popover();
    ASSERT_FALSE(list.isEmpty()) << "a third right-click opened no popover";

    // 3. The action button opens the menu at the click point.
    ASSERT_TRUE(openActionMenu(list, QStringLiteral("menus-action-menu"))) << "no menu at the action button";

    // 4. Keys choose "Delete Old Reminders" (About, Preferences, Delete All, Delete Old).
    keys({"Down", "Down", "Down", "Down", "Return"});
    EXPECT_EQ(storedCount(1), 1u) << "the overdue timer is not the one that went";
    list = popover();
    ASSERT_FALSE(list.isEmpty()) << "the popover closed under its menu";

    // 5. The row's remove button empties the store; Ctrl+Z and Ctrl+Shift+Z.
    const int rowTop = list.top() + int(platform::ui::Popover::arrowLength + TableViewController::titleBarHeight);
    const QPoint remove(list.left() + int(TableViewController::width - TableCellView::rightMargin - TableCellView::removeSize / 2),
                        rowTop + int(TableCellView::height - TableCellView::removeBottom - TableCellView::removeSize / 2));
    moveTo(QPoint(list.center().x(), rowTop + 20));
    pause(0.3);
    moveTo(remove);
    pause(0.3);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_EQ(storedCount(0), 0u) << "the remove button left the timer";
    keys({"ctrl+z"});
    EXPECT_EQ(storedCount(1), 1u) << "Ctrl+Z did not bring it back";
    keys({"ctrl+shift+z"});
    EXPECT_EQ(storedCount(0), 0u) << "Ctrl+Shift+Z did not remove it again";
    keys({"ctrl+z"});
    ASSERT_EQ(storedCount(1), 1u) << "the second Ctrl+Z did not bring it back";

    // 6. "Delete All Reminders" asks; Escape keeps the store and the popover goes.
    list = popover();
    ASSERT_FALSE(list.isEmpty());
    ASSERT_TRUE(openActionMenu(list, QStringLiteral("menus-action-menu-again")));
    keys({"Down", "Down", "Down", "Return"});
    pause(1.0);
    desktop.screenshot(QStringLiteral("menus-alert"));
    keys({"Escape"});
    pause(0.5);
    EXPECT_EQ(storedCount(1), 1u) << "Escape deleted";
    EXPECT_TRUE(popoverGone()) << "the application did not hide";
    moveTo(item().center());
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    list = popover();
    ASSERT_FALSE(list.isEmpty()) << "the popover did not open again";
    ASSERT_TRUE(openActionMenu(list, QStringLiteral("menus-action-menu-again")));
    keys({"Down", "Down", "Down", "Return"});
    pause(1.0);
    keys({"Return"});
    EXPECT_EQ(storedCount(0), 0u) << "Return did not delete all";
    // The countdown goes within 2 s: the docked window narrows to the icon's glyph alone.
    EXPECT_LE(itemWidthWhen([](int w) { return w > 0 && w <= iconOnlyAtMost; }, 2), iconOnlyAtMost)
        << "the tray kept the countdown's room";
    const auto textGone = [&](const QImage& i) { return countIn(i, item(), isDark) < darkWithText - 40; };
    EXPECT_TRUE(textGone(screenshotWhen(QStringLiteral("menus-countdown-gone"), textGone, 2))) << "the countdown stayed";

    // 7. "Quit Quillory" ends the program with status 0.
    moveTo(item().center());
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    list = popover();
    ASSERT_FALSE(list.isEmpty());
    ASSERT_TRUE(openActionMenu(list, QStringLiteral("menus-action-menu-again")));
    // Both delete items are disabled now and the keys pass them by.
    keys({"Down", "Down", "Down"});
    desktop.screenshot(QStringLiteral("menus-quit-chosen"));
    keys({"Return"});
    if (program->state() != QProcess::NotRunning)
        ASSERT_TRUE(program->waitForFinished(5000)) << "Quit did not end the program";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(storePath()));
    EXPECT_EQ(readStore().size(), 0u);
    program = nullptr;
}

TEST_F(MenuRoadTest, WithoutATrayTheStripWidensAndNarrowsWithTheCountdown)
{
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    ASSERT_TRUE(seed({{8, QStringLiteral("soon")}}, true));
    ASSERT_FALSE(start().isEmpty()) << "no strip";
    EXPECT_GT(itemWidthWhen([](int w) { return w > iconOnlyAtMost + countdownAtLeast; }, 5), iconOnlyAtMost + countdownAtLeast);
    desktop.screenshot(QStringLiteral("menus-strip-countdown"));
    EXPECT_LE(itemWidthWhen([](int w) { return w > 0 && w <= iconOnlyAtMost; }, 15), iconOnlyAtMost)
        << "the strip kept the countdown's room after the timer fell due";
    stopProgram();
}

TEST_F(MenuRoadTest, ADamagedStoreIsShownInAnAlertAndLeftAsItWas)
{
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(writeNotFirstLaunch());
    QDir().mkpath(dataDir());
    const QByteArray damaged = "<?xml version=\"1.0\"?><store format=\"2\" model=\"Quillory\"><object entity=\"Tim";
    {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    program = launchProgram();
    ASSERT_NE(program, nullptr);
    // The alert takes the keyboard: its window has the focus.
    const bool alertUp = e2e::waitFor(
        [&] { return program->state() == QProcess::Running && !focusedWindowName().isEmpty(); }, 10);
    ASSERT_TRUE(alertUp) << "the program ended without an alert";
    pause(1.0);
    desktop.screenshot(QStringLiteral("menus-store-alert"));
    EXPECT_EQ(program->state(), QProcess::Running) << "stopped before the alert was answered";
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(program->waitForFinished(5000)) << "the answer did not stop the program";
    EXPECT_NE(program->exitCode(), 0);
    const QString errors = QString::fromUtf8(program->readAllStandardError());
    EXPECT_TRUE(errors.contains(storePath())) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("was left as it was"))) << errors.toStdString();
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    program = nullptr;
}

} // namespace
