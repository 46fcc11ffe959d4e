// The settings window on the desktop: opened from the action menu's "About Quillory",
// fixed at 398 points wide with a close button only, the same picture under a light and a
// dark desktop theme; its login box writes and removes the autostart entry, and its links
// reach the desktop's opener (a fake xdg-open first on PATH) with whole addresses.
#include "Program.h"

#include "../platform/services/FakePortal.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Defaults.h"
#include "platform/services/LoginItems.h"
#include "platform/ui/Popover.h"
#include "settings/QLRSettingsWindowController.h"
#include "timerlist/TableViewController.h"

#include <QFileInfo>
#include <QUrlQuery>

using namespace e2e;

namespace {

// Name of the autostart file. entryPath() joins it to the user's autostart folder, and the login
// checks look for exactly this file.
const QString loginEntryName = QStringLiteral("io.tessaly.Quillory-Helper.desktop");

// Sets up a session bus and a fake opener, then drives the program by clicks at root pixels.
// Windows are found with xwininfo and xdotool; results are read from what the program leaves
// behind: the autostart entry, defaults.json and the opener's log.
class SettingsWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(desktop.startSessionBus()) << desktop.error().toStdString();
        ASSERT_TRUE(QDir().mkpath(m_files.filePath(QStringLiteral("bin"))));
        QFile opener(m_files.filePath(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // Each call appends its arguments, joined by spaces, as one line, so opened() holds one
        // entry per call in the order of the calls.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + openedPath().toUtf8() + "\"\n");
        opener.close();
        // Without the execute permission the PATH search would pass over this file and go on to a
        // real xdg-open.
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        desktop.setVariable(QStringLiteral("PATH"), m_files.filePath(QStringLiteral("bin")) + u':' + qEnvironmentVariable("PATH"));
        // A leftover entry would satisfy the wait after the first login click at once, whatever
        // that click did.
        QFile::remove(entryPath());
        ASSERT_TRUE(writeNotFirstLaunch());
    }

    QString openedPath() const { return m_files.filePath(QStringLiteral("opened")); }
    // Reads the log anew on each call, so waitFor can poll it. A log that does not exist yet means
    // nothing was opened and gives an empty list.
    QStringList opened() const
    {
        QFile file(openedPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    static QString entryPath() { return platform::services::LoginItems::userAutostartFolder() + u'/' + loginEntryName; }

    // The popover under the icon, its action button, the menu's first item.
    QRect openSettings(QRect icon)
    {
        QRect popover;
        // A click that brings up no popover is repeated, up to three clicks in all. The loop ends
        // as soon as a window is found, since another click could close it.
        for (int attempt = 0; attempt < 3 && popover.isEmpty(); ++attempt) {
            click(icon.center());
            e2e::waitFor(
                [&] {
                    popover = windowOfWidth(int(quillory::TableViewController::width), icon.bottom());
                    return !popover.isEmpty();
                },
                4);
        }
        if (popover.isEmpty()) {
            desktop.screenshot(QStringLiteral("settings-no-popover"));
            return {};
        }
        pause(0.4);
        // The list's title bar holds the action button, 36 points in from its right edge.
        const QPoint action(popover.x() + int(quillory::TableViewController::width) - 36 + 14,
                            popover.y() + int(platform::ui::Popover::arrowLength) + 6 + 14);
        click(action);
        pause(0.6);
        // The keyboard picks the item, so the menu's place on the screen need not be known.
        xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        QRect window;
        e2e::waitFor(
            [&] {
                window = settingsWindow();
                return !window.isEmpty();
            },
            5);
        if (window.isEmpty())
            desktop.screenshot(QStringLiteral("settings-no-window"));
        moveTo(QPoint(5, Desktop::height - 5)); // away, so no link is hovered
        // The light and dark pictures are later compared pixel for pixel, so a box caught halfway
        // through its animation would make them differ.
        pause(0.8);                             // the boxes' animations settle
        return window;
    }

    // Gives the first id found, or an empty string. Because only visible windows are searched, a
    // closed window counts as gone, which the wait after Alt+F4 relies on.
    QString settingsWindowId()
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Preferences$")})
            .section(u'\n', 0, 0)
            .trimmed();
    }
    // The client area of the settings window, in root pixels.
    QRect settingsWindow()
    {
        const QString id = settingsWindowId();
        if (id.isEmpty())
            return {};
        const QString info = desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        // A label that is not found yields 0. A window that vanishes between the search and
        // xwininfo therefore gives an empty rectangle, and a polling caller tries again.
        auto number = [&](const char* label) {
            const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    }
    QRect windowOfWidth(int width, int below)
    {
        // Each tree line holds a size, an offset within the parent and an absolute position; the
        // middle one is matched but not captured. For example "300x400+0+0  +1600+22" becomes
        // QRect(1600, 22, 300, 400).
        static const QRegularExpression line(QStringLiteral(R"("quillory": \("quillory" "quillory"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
        auto it = line.globalMatch(desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        while (it.hasNext()) {
            const auto m = it.next();
            const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
            if (r.width() == width && r.y() >= below)
                return r;
        }
        return {};
    }

    // Where a view of the settings window lies on the screen: its frame read by
    // identifier from the same window built here.
    QRect frameOf(const QRect& window, const QString& identifier)
    {
        // This controller lives in the test's own process and serves only for measuring. The
        // result holds as long as the program lays out its window the same way.
        quillory::QLRSettingsWindowController layout;
        platform::ui::View& content = *layout.window()->contentView();
        platform::ui::View* view = content.findViewByAccessibilityIdentifier(identifier);
        if (!view)
            return {};
        const auto frame = view->convertRectToView(view->bounds(), &content);
        // View coordinates grow upwards and screen pixels downwards, so the view's top edge is its
        // maxY. In a content view 500 high, a view with y 400 and height 20 has maxY 420 and
        // starts 80 pixels below the window's top.
        return QRect(window.x() + int(frame.x()), window.y() + int(content.frame().height() - frame.maxY()),
                     int(frame.width()), int(frame.height()));
    }
    // An unknown identifier gives an empty rectangle, whose centre is (0, 0), the point that
    // isNull() detects.
    QPoint centreOf(const QRect& window, const QString& identifier) { return frameOf(window, identifier).center(); }

    // Opens the program's stored settings afresh on every call, so that polling can see a change
    // made by the other process.
    bool storedOpenAtLogin()
    {
        platform::foundation::Defaults stored(configDir() + QStringLiteral("/defaults.json"));
        return stored.boolForKey(QStringLiteral("io.tessaly.Quillory.OpenAtLogin"));
    }

    QTemporaryDir m_files;
};

QImage contentOf(const QImage& shot, const QRect& window) { return shot.copy(window); }

} // namespace

TEST_F(SettingsWindowTest, ThePreferencesWindowLooksTheSameInBothThemesAndItsControlsReachTheDesktop)
{
    QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    QRect window = openSettings(icon);
    ASSERT_FALSE(window.isEmpty()) << "no Preferences window";
    EXPECT_EQ(window.width(), 398);
    const QString id = settingsWindowId();
    const QString hints = desktop.run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NORMAL_HINTS"),
                                                                QStringLiteral("_NET_WM_ALLOWED_ACTIONS"), QStringLiteral("_MOTIF_WM_HINTS")});
    const QString size = QStringLiteral("398 by %1").arg(window.height());
    // Equal minimum and maximum sizes, both matching the present one, are what keeps the window
    // from being resized.
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: ") + size)) << hints.toStdString();
    EXPECT_TRUE(hints.contains(QStringLiteral("maximum size: ") + size)) << hints.toStdString();
    EXPECT_TRUE(hints.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
    EXPECT_TRUE(hints.contains(QStringLiteral("_NET_WM_ACTION_MOVE")));
    EXPECT_FALSE(hints.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")));
    EXPECT_FALSE(hints.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")));
    // Functions: move (4) and close (32) only.
    EXPECT_TRUE(hints.contains(QStringLiteral("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24,"))) << hints.toStdString();
    // Taken before any click, with the login box empty. It serves both as the picture of an empty
    // box and as the reference for the dark theme.
    const QImage light = contentOf(desktop.screenshot(QStringLiteral("settings-light")), window);

    // The login box writes the autostart entry and the setting, and a second click takes both back.
    const QPoint login = centreOf(window, QStringLiteral("openAtLoginCheckBox"));
    ASSERT_FALSE(login.isNull());
    click(login);
    ASSERT_TRUE(e2e::waitFor([] { return QFile::exists(entryPath()); }, 5)) << "no autostart entry";
    const QString validated = desktop.run(QStringLiteral("desktop-file-validate"), {entryPath()});
    EXPECT_TRUE(validated.isEmpty()) << validated.toStdString();
    QFile entry(entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    const auto exec = platform::services::LoginItems::execValue(QFileInfo(QStringLiteral(QUILLORY_BINARY)).canonicalFilePath());
    ASSERT_TRUE(exec);
    // The line breaks on both sides make this match a whole line, so extra arguments or a TryExec
    // line would not pass.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + *exec + u'\n')) << text.toStdString();
    EXPECT_TRUE(e2e::waitFor([&] { return storedOpenAtLogin(); }, 3));

    // Closed and opened again, the box reads the setting afresh.
    xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    // The old window has to be gone first, or openSettings() could take it for the new one.
    ASSERT_TRUE(e2e::waitFor([&] { return settingsWindow().isEmpty(); }, 5)) << "Alt+F4 left the window";
    window = openSettings(icon);
    ASSERT_FALSE(window.isEmpty());
    // The ticked box is filled dark at its leading edge; an empty one is white inside.
    const QRect loginBox = frameOf(window, QStringLiteral("openAtLoginCheckBox"));
    // A square of 64 pixels within the box, of which more than 20 must be dark.
    const QRect inside(loginBox.x() + 3, loginBox.center().y() - 3, 8, 8);
    const QImage reopened = desktop.screenshot(QStringLiteral("settings-reopened"));
    EXPECT_GT(countIn(reopened, inside, isDark), 20) << "the login box is not ticked after reopening";
    // The light picture was cropped to the window, so the square is moved from screen to window
    // coordinates: with the window at x 700, screen x 720 becomes 20.
    EXPECT_EQ(countIn(light, inside.translated(-window.topLeft()), isDark), 0) << "the box was empty at first";
    click(login);
    EXPECT_TRUE(e2e::waitFor([] { return !QFile::exists(entryPath()); }, 5)) << "the entry stayed";
    EXPECT_TRUE(e2e::waitFor([&] { return !storedOpenAtLogin(); }, 3));

    // The links reach the opener with their whole addresses.
    click(centreOf(window, QStringLiteral("websiteButton")));
    // Waiting for the first address before the next click fixes the order: entry 0 is the website,
    // entry 1 the mail.
    EXPECT_TRUE(e2e::waitFor([&] { return opened().size() == 1; }, 5));
    click(centreOf(window, QStringLiteral("emailButton")));
    ASSERT_TRUE(e2e::waitFor([&] { return opened().size() == 2; }, 5)) << opened().join(u' ').toStdString();
    EXPECT_EQ(opened()[0], QStringLiteral("https://www.tessaly.io"));
    const QUrl mail(opened()[1], QUrl::StrictMode);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    // The query is split while still encoded, so an escaped "&" or "=" inside the subject or body
    // cannot cut it short; each value is decoded afterwards.
    const QUrlQuery query(mail.query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Quillory for Linux"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).endsWith(u'\n' + platform::foundation::Bundle::operatingSystemName()))
        << opened()[1].toStdString();
    stopProgram();

    // A dark desktop: the portal answers colour scheme 1, and the window looks the same.
    qputenv("DBUS_SESSION_BUS_ADDRESS", desktop.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toUtf8());
    testsupport::FakePortal portal(QStringLiteral("e2e dark portal"), true);
    portal.settings().setValue(QStringLiteral("color-scheme"), 1u);
    icon = startProgram();
    ASSERT_FALSE(icon.isEmpty());
    // Without this check the comparison below could pass merely because the program never learned
    // of the dark theme.
    EXPECT_GT(portal.settings().readCount(), 0) << "the program did not ask the portal for its theme";
    window = openSettings(icon);
    ASSERT_FALSE(window.isEmpty());
    const QImage dark = contentOf(desktop.screenshot(QStringLiteral("settings-dark")), window);
    EXPECT_EQ(dark.size(), light.size());
    // The login box must be empty here as it was in the light picture; the second login click
    // above saw to that.
    EXPECT_TRUE(dark == light) << "the look is fixed: the dark theme changes nothing";
    stopProgram();
}
