// The program with more timers than the list shows: the wheel over the list brings the
// last row into view and back.
#include "Program.h"

#include <QProcess>

using namespace e2e;

namespace {

using ListScrollTest = ProgramTest;

bool addStoredTimer(double seconds, const QString& description)
{
    QProcess tool;
    tool.start(QStringLiteral(QUILLORY_STORE_TOOL), {QStringLiteral("add"), QString::number(seconds), description});
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

TEST_F(ListScrollTest, TheWheelReachesTheLastOfFiveRows)
{
    // Four short descriptions, and a long dark one on the row due last.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(addStoredTimer(3600 + i * 600, QStringLiteral("a")));
    ASSERT_TRUE(addStoredTimer(3600 + 4 * 600, QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM")));
    ASSERT_EQ(readStore().size(), 5u);
    ASSERT_TRUE(writeNotFirstLaunch());

    const QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    click(icon.center());
    // The rows, below the list's title bar; the popover ends at the screen's right edge.
    const QRect rows(Desktop::width - 330, icon.bottom() + 55, 330, 200);
    const auto darkInRows = [&](const QString& name) { return countIn(desktop.screenshot(name), rows, isDark); };
    ASSERT_TRUE(e2e::waitFor([&] { return countIn(desktop.screenshot(QStringLiteral("scroll-top")), rows, isLight) > 20000; }, 5))
        << "no list under the icon";
    const int atTop = darkInRows(QStringLiteral("scroll-top"));

    moveTo(rows.center());
    for (int i = 0; i < 6; ++i)
        xdotool({QStringLiteral("click"), QStringLiteral("5")});
    int atEnd = 0;
    EXPECT_TRUE(e2e::waitFor([&] { return (atEnd = darkInRows(QStringLiteral("scroll-end"))) > atTop + 300; }, 3))
        << "the last row did not come into view: " << atTop << " dark pixels at the top, " << atEnd << " after";

    for (int i = 0; i < 6; ++i)
        xdotool({QStringLiteral("click"), QStringLiteral("4")});
    int back = 0;
    EXPECT_TRUE(e2e::waitFor([&] { return std::abs((back = darkInRows(QStringLiteral("scroll-back"))) - atTop) < 150; }, 3))
        << "the wheel did not bring the first rows back: " << atTop << " at the top, " << back << " after";
    stopProgram();
}
