// The program in the light and the dark theme, the dark one named by GTK_THEME and by
// the desktop portal's colour scheme: on the screen, every row of the list and every
// part of the description window shows its text at least 3:1 against its ground.
#include "Program.h"

#include "platform/services/FakePortal.h"
#include "support/Contrast.h"

#include <QProcess>

#include <algorithm>
#include <iterator>

using namespace e2e;

namespace {

enum class Theme { Light, GtkDark, PortalDark };

class ThemeTest : public ProgramTest, public ::testing::WithParamInterface<Theme> {
protected:
    std::unique_ptr<testsupport::FakePortal> portal;
    // The portal's bus becomes this process's session bus for the case only.
    QByteArray previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    void TearDown() override
    {
        stopProgram();
        portal.reset();
        if (previousBus.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
        ProgramTest::TearDown();
    }
    QString name() const
    {
        switch (GetParam()) {
        case Theme::Light: return QStringLiteral("light");
        case Theme::GtkDark: return QStringLiteral("gtk-dark");
        case Theme::PortalDark: return QStringLiteral("portal-dark");
        }
        return {};
    }
};

bool addStoredTimer(double seconds, const QString& description)
{
    QProcess tool;
    tool.start(QStringLiteral(QUILLORY_STORE_TOOL), {QStringLiteral("add"), QString::number(seconds), description});
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

TEST_P(ThemeTest, EveryTextOfTheListAndTheDescriptionWindowStandsOut)
{
    // A row with a description, one with the placeholder, one overdue.
    ASSERT_TRUE(addStoredTimer(3600, QStringLiteral("tea")));
    ASSERT_TRUE(addStoredTimer(7200, QString()));
    ASSERT_TRUE(addStoredTimer(-600, QStringLiteral("overdue")));
    ASSERT_TRUE(writeNotFirstLaunch(true));
    desktop.setVariable(QStringLiteral("GTK_THEME"),
                        GetParam() == Theme::GtkDark ? QStringLiteral("Adwaita:dark") : QStringLiteral("Adwaita"));
    if (GetParam() == Theme::PortalDark) {
        ASSERT_TRUE(desktop.startSessionBus()) << desktop.error().toStdString();
        qputenv("DBUS_SESSION_BUS_ADDRESS", desktop.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toUtf8());
        portal = std::make_unique<testsupport::FakePortal>(QStringLiteral("e2e-portal"), true);
        portal->settings().setValue(QStringLiteral("color-scheme"), QVariant::fromValue(uint(1)));
    }

    const QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    click(icon.center());
    // The popover ends at the screen's right edge; its rows, 71 points each, lie below the
    // title bar. The band right of each row's clock holds its times and its description.
    const int rowsTop = icon.bottom() + 52;
    const auto band = [&](int row, bool description) {
        return description ? QRect(Desktop::width - 255, rowsTop + row * 71 + 38, 200, 26)
                           : QRect(Desktop::width - 255, rowsTop + row * 71 + 8, 245, 26);
    };
    const auto rowsStandOut = [&](const QImage& shot) {
        for (int row = 0; row < 3; ++row)
            if (testsupport::textContrast(shot, band(row, false)) < 3.0 || testsupport::textContrast(shot, band(row, true)) < 3.0)
                return false;
        return true;
    };
    // Looked at once the list is open and still.
    const QImage list = screenshotSettled(QStringLiteral("theme-%1-list").arg(name()),
                                          QRect(Desktop::width - 330, 0, 330, rowsTop + 3 * 71), rowsStandOut);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GE(testsupport::textContrast(list, band(row, false)), 3.0);
        EXPECT_GE(testsupport::textContrast(list, band(row, true)), 3.0);
    }
    click(QPoint(600, 700));
    pause(0.5);

    // A drag makes a timer; its description window hangs under the icon.
    ASSERT_TRUE(pressAndHold(icon.center())) << "the program did not take the press";
    for (int i = 1; i <= 8; ++i) {
        moveTo(icon.center() + QPoint(-30, 40) * i);
        pause(0.03);
    }
    pause(0.3);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The window's white panel, 248 points wide at the right edge: the timer display,
    // the field with its placeholder and the button, top to bottom.
    const int top = icon.bottom() + 13;
    const struct {
        const char* part;
        QRect box;
    } parts[] = {
        {"the remaining time", QRect(Desktop::width - 180, top + 30, 160, 22)},
        {"the due time", QRect(Desktop::width - 180, top + 52, 120, 18)},
        {"the placeholder", QRect(Desktop::width - 230, top + 98, 170, 24)}, // not the caret
        {"the button", QRect(Desktop::width - 200, top + 134, 130, 30)},
    };
    const auto partsStandOut = [&](const QImage& shot) {
        return std::all_of(std::begin(parts), std::end(parts),
                           [&](const auto& p) { return testsupport::textContrast(shot, p.box) >= 3.0; });
    };
    // Looked at once it has popped in, within the seconds it stays up by itself. The
    // button counts those down and the field's caret blinks: the timer display above
    // them is what is to be still.
    const QImage window = screenshotSettled(QStringLiteral("theme-%1-description").arg(name()),
                                            QRect(Desktop::width - 250, top, 250, 75), partsStandOut, 3);
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        EXPECT_GE(testsupport::textContrast(window, p.box), 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeTest, ::testing::Values(Theme::Light, Theme::GtkDark, Theme::PortalDark),
                         [](const auto& info) {
                             switch (info.param) {
                             case Theme::Light: return "Light";
                             case Theme::GtkDark: return "GtkDark";
                             case Theme::PortalDark: return "PortalDark";
                             }
                             return "";
                         });
