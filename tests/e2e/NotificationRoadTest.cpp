// The program itself with dunst, the desktop's notification service on a private
// session bus: a stored timer falls due, dunst shows its notification with the timer's
// buttons, an action chosen from dunst's context menu postpones the timer from that
// moment, and after a restart the store and the schedule hold the new due date.
#include "Program.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <iostream>
#include <optional>

using namespace e2e;

namespace {

struct Road {
    const char* name;
    // The action's label in dunst's context menu.
    QString label;
    qint64 postponedBy; // seconds from the choice
    // Stored with its schedule, as the program adds a timer, or the store file alone (a
    // schedule that was lost).
    bool scheduled;
    // Fell due while the program was not running.
    bool dueBeforeStart;
};

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

// dunst shows the summary as plain text and reads markup in the body (with the markup
// setting dunst ships): the title must come out as the user typed it.
const QString description = QStringLiteral("Tea & <biscuits>");

class NotificationRoadTest : public ProgramTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        // dunst's context menu pipes one line per action to its dmenu program and invokes
        // the action of the line printed back; ours keeps a copy of the menu.
        const QString picker = m_dir.filePath(QStringLiteral("pick"));
        writeFile(picker, QStringLiteral("#!/bin/sh\ncat >'%1' && grep -m1 -F '#%2 (' '%1'\n").arg(menuPath(), GetParam().label));
        QFile::setPermissions(picker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config = m_dir.filePath(QStringLiteral("dunstrc"));
        writeFile(config, QStringLiteral("[global]\nmarkup = full\ndmenu = %1\n").arg(picker));
        ASSERT_TRUE(desktop.startNotificationServer(config)) << desktop.error().toStdString();
    }

    static void writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QString menuPath() const { return m_dir.filePath(QStringLiteral("menu")); }

    // A timer stored as the program stores it at the end of a drag.
    bool seed(int dueInSeconds, bool scheduled)
    {
        QStringList args{QStringLiteral("add")};
        if (!scheduled)
            args << QStringLiteral("--without-schedule");
        args << QString::number(dueInSeconds) << description;
        return desktop.run(QStringLiteral(QUILLORY_STORE_TOOL), args, 10).startsWith(QLatin1String("added "));
    }

    // The delivery dates in the program's schedule file.
    static std::vector<QDateTime> scheduledDates()
    {
        std::vector<QDateTime> dates;
        QFile file(stateDir() + QStringLiteral("/notifications.json"));
        if (!file.open(QIODevice::ReadOnly))
            return dates;
        const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
        for (const QJsonValue& n : state.value(QLatin1String("scheduled")).toArray())
            dates.push_back(QDateTime::fromString(n.toObject().value(QLatin1String("deliveryDate")).toString(),
                                                  Qt::ISODateWithMs));
        return dates;
    }

    QString dunstctl(const QStringList& args, double seconds = 5) { return desktop.run(QStringLiteral("dunstctl"), args, seconds); }

    // How many notifications dunst shows now; none when it did not answer.
    std::optional<int> displayed()
    {
        bool ok = false;
        const int n = dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }

    // The one notification in dunst's history: its summary and body as received.
    std::optional<std::pair<QString, QString>> onlyInHistory()
    {
        const QJsonDocument doc = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}).toUtf8());
        const QJsonArray groups = doc.object().value(QLatin1String("data")).toArray();
        if (groups.size() != 1 || groups.first().toArray().size() != 1)
            return std::nullopt;
        const QJsonObject n = groups.first().toArray().first().toObject();
        auto field = [&](const char* key) {
            return n.value(QLatin1String(key)).toObject().value(QLatin1String("data")).toString();
        };
        return std::pair(field("summary"), field("body"));
    }

    QString programOutput()
    {
        return program ? QString::fromUtf8(program->readAllStandardError() + program->readAllStandardOutput()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_P(NotificationRoadTest, ADueTimerIsShownByDunstAndItsActionPostponesIt)
{
    const Road& road = GetParam();
    ASSERT_TRUE(writeNotFirstLaunch());

    const int dueIn = road.dueBeforeStart ? 1 : 8;
    ASSERT_TRUE(seed(dueIn, road.scheduled)) << "seeding the store failed";
    ASSERT_EQ(readStore().size(), 1u);
    const QDateTime due = readStore().front().due;
    ASSERT_EQ(scheduledDates(), road.scheduled ? std::vector<QDateTime>{due} : std::vector<QDateTime>{});
    if (road.dueBeforeStart) {
        ASSERT_TRUE(e2e::waitFor([&] { return QDateTime::currentDateTimeUtc() > due.addSecs(1); }, 5));
    }

    ASSERT_FALSE(startProgram().isEmpty()) << "no icon in the tray\n" << programOutput().toStdString();
    const QDateTime started = QDateTime::currentDateTimeUtc();
    if (started < due.addMSecs(-1000)) {
        EXPECT_EQ(displayed(), 0) << "shown before it fell due";
    }

    // Shown at the due time, or at the start for one that fell due before.
    QDateTime shownAt;
    ASSERT_TRUE(e2e::waitFor(
        [&] {
            if (displayed().value_or(0) == 0)
                return false;
            shownAt = QDateTime::currentDateTimeUtc();
            return true;
        },
        dueIn + 20))
        << "dunst showed no notification; the program said:\n"
        << programOutput().toStdString();
    const QDateTime expected = std::max(due, started);
    std::cout << "shown " << expected.msecsTo(shownAt) << " ms after it was due or the program was up\n";
    EXPECT_GE(due.msecsTo(shownAt), -300) << "shown before it fell due";
    EXPECT_LE(expected.msecsTo(shownAt), 10000) << "shown late";
    pause(0.5);
    desktop.screenshot(QStringLiteral("notification-%1").arg(QString::fromLatin1(road.name)));
    EXPECT_EQ(displayed(), 1);

    // The context menu (in dunst's own order): the default action and our buttons, each
    // with the title as typed.
    const QDateTime chosen = QDateTime::currentDateTimeUtc();
    dunstctl({QStringLiteral("context")}, 10);
    ASSERT_TRUE(e2e::waitFor([&] { return displayed() == 0; }, 10)) << "the notification stayed after the action";
    QFile menuFile(menuPath());
    ASSERT_TRUE(menuFile.open(QIODevice::ReadOnly)) << "dunst ran no context menu";
    const QStringList menu = QString::fromUtf8(menuFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList labels;
    for (const QString& line : menu) {
        EXPECT_TRUE(line.contains(QStringLiteral(" (%1) [").arg(description))) << line.toStdString();
        labels << line.section(QStringLiteral(" ("), 0, 0);
    }
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("#"), QStringLiteral("#Ignore"), QStringLiteral("#Later"),
                                   QStringLiteral("#Remind Me Tomorrow"), QStringLiteral("#Remind Me in 5 Minutes"),
                                   QStringLiteral("#Remind Me in an Hour")}))
        << menu.join(QLatin1Char('\n')).toStdString();

    // What dunst received, as the user reads it.
    const auto shown = onlyInHistory();
    ASSERT_TRUE(shown.has_value()) << "not once in dunst's history";
    EXPECT_EQ(shown->first.toStdString(), description.toStdString());
    EXPECT_TRUE(shown->second.endsWith(QLatin1String(" timer"))) << shown->second.toStdString();

    // The postponement is saved at once, counted from the choice; the description stays.
    QDateTime postponed;
    ASSERT_TRUE(e2e::waitFor(
        [&] {
            const auto timers = readStore();
            if (timers.size() != 1 || timers.front().due == due)
                return false;
            postponed = timers.front().due;
            return true;
        },
        10))
        << "the store kept the old due date\n"
        << programOutput().toStdString();
    std::cout << "postponed to " << chosen.msecsTo(postponed) / 1000.0 << " s after the choice\n";
    const qint64 late = chosen.msecsTo(postponed) - road.postponedBy * 1000;
    EXPECT_GE(late, 0) << postponed.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LE(late, 10000) << postponed.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(readStore().front().description.toStdString(), description.toStdString());

    // Quit and start again: the store and the schedule keep the new date, and the timer
    // is not announced again before it.
    stopProgram();
    ASSERT_FALSE(startProgram().isEmpty());
    pause(1.5);
    const auto timers = readStore();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers.front().due, postponed);
    EXPECT_EQ(timers.front().description.toStdString(), description.toStdString());
    EXPECT_EQ(scheduledDates(), std::vector<QDateTime>{postponed});
    EXPECT_EQ(displayed(), 0) << "announced again at the start";
    stopProgram();
}

INSTANTIATE_TEST_SUITE_P(
    Dunst, NotificationRoadTest,
    ::testing::Values(Road{"Later", QStringLiteral("Later"), 300, true, false},
                      Road{"RemindMeInAnHourAfterALostSchedule", QStringLiteral("Remind Me in an Hour"), 3600, false, false},
                      Road{"LaterForATimerDueBeforeTheStart", QStringLiteral("Later"), 300, true, true}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });
