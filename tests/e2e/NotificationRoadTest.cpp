// The program itself with dunst as the desktop's notification server: a timer stored
// before the start falls due a few seconds later, dunst shows its notification with
// the timer's buttons, an action chosen through dunst's context menu postpones the
// timer, and after a restart the store and the schedule hold the new due date.
#include "Desktop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <optional>

using e2e::Desktop;

namespace {

struct StoredTimer {
    QDateTime due;
    QDateTime start;
    QString description;
};

struct Road {
    const char* name;
    // The action's label as dunst lists it in its context menu.
    QString label;
    qint64 postponedBy; // seconds from the choice
};

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

// dunst shows the title as plain text and reads markup in the body: both must come out
// as the user typed them.
const QString description = QStringLiteral("Tea & <biscuits>");
constexpr int dueIn = 8; // seconds after the seed

class NotificationRoadTest : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // A home of this case's own for the program, the tool and dunst.
        const QString root = home.path();
        desktop.setVariable(QStringLiteral("HOME"), root);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            desktop.setVariable(QString::fromLatin1(name), root + QLatin1Char('/') + QString::fromLatin1(name));

        // dunst's context menu pipes one line per action to its dmenu program and invokes
        // the action of the line it prints back; ours keeps a copy of the menu.
        const QString picker = root + QStringLiteral("/pick");
        writeFile(picker, QStringLiteral("#!/bin/sh\ncat >'%1' && grep -m1 -F '#%2 (' '%1'\n").arg(menuPath(), GetParam().label));
        QFile::setPermissions(picker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config = root + QStringLiteral("/dunstrc");
        // Markup on, as in the configuration dunst ships.
        writeFile(config, QStringLiteral("[global]\nmarkup = full\ndmenu = %1\n").arg(picker));

        ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startNotificationServer(config)) << desktop.error().toStdString();
    }

    static void writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QString menuPath() const { return home.path() + QStringLiteral("/menu"); }
    QString schedulePath() const
    {
        return home.path() + QStringLiteral("/XDG_STATE_HOME/io.tessaly.Quillory/notifications.json");
    }

    QString tool(const QStringList& args) { return desktop.run(QStringLiteral(QUILLORY_STORE_TOOL), args, 10); }

    std::vector<StoredTimer> readStore()
    {
        std::vector<StoredTimer> timers;
        static const QRegularExpression line(QStringLiteral(R"(^timer (-?\d+) (-?\d+) (.*)$)"));
        for (const QString& l : tool({QStringLiteral("list")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = line.match(l);
            if (m.hasMatch())
                timers.push_back({QDateTime::fromMSecsSinceEpoch(m.captured(1).toLongLong(), Qt::UTC),
                                  QDateTime::fromMSecsSinceEpoch(m.captured(2).toLongLong(), Qt::UTC),
                                  m.captured(3)});
        }
        return timers;
    }

    // The delivery dates in the program's schedule file.
    std::vector<QDateTime> scheduledDates() const
    {
        std::vector<QDateTime> dates;
        QFile file(schedulePath());
        if (!file.open(QIODevice::ReadOnly))
            return dates;
        const QJsonArray scheduled = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("scheduled")).toArray();
        for (const QJsonValue& n : scheduled)
            dates.push_back(QDateTime::fromString(n.toObject().value(QLatin1String("deliveryDate")).toString(), Qt::ISODateWithMs));
        return dates;
    }

    // How many notifications dunst shows now; none when it did not answer.
    std::optional<int> displayed()
    {
        bool ok = false;
        const int n = desktop.run(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }

    // The one notification in dunst's history: its summary and body as received.
    std::optional<std::pair<QString, QString>> lastInHistory()
    {
        const QJsonDocument doc = QJsonDocument::fromJson(desktop.run(QStringLiteral("dunstctl"), {QStringLiteral("history")}).toUtf8());
        const QJsonArray groups = doc.object().value(QLatin1String("data")).toArray();
        if (groups.isEmpty() || groups.first().toArray().size() != 1)
            return std::nullopt;
        const QJsonObject n = groups.first().toArray().first().toObject();
        auto field = [&](const char* key) { return n.value(QLatin1String(key)).toObject().value(QLatin1String("data")).toString(); };
        return std::pair(field("summary"), field("body"));
    }

    void startProgram()
    {
        program = desktop.launch(QStringLiteral(QUILLORY_BINARY), {});
        ASSERT_NE(program, nullptr) << desktop.error().toStdString();
    }

    void stopProgram()
    {
        ASSERT_NE(program, nullptr);
        ::kill(pid_t(program->processId()), SIGTERM);
        EXPECT_TRUE(program->waitForFinished(10000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        program = nullptr;
    }

    static void pause(double seconds)
    {
        e2e::waitFor([] { return false; }, seconds);
    }

    QTemporaryDir home{QDir::tempPath() + QStringLiteral("/quillory-road-XXXXXX")};
    Desktop desktop;
    QProcess* program = nullptr;
};

} // namespace

TEST_P(NotificationRoadTest, ADueTimerIsShownByTheServerAndAnActionPostponesIt)
{
    const Road& road = GetParam();

    // A timer as the program stores it at the end of a drag, before the program starts.
    const QString added = tool({QStringLiteral("add"), QString::number(dueIn), description});
    ASSERT_TRUE(added.startsWith(QLatin1String("added "))) << "seeding the store failed";
    ASSERT_EQ(readStore().size(), 1u);
    const QDateTime due = readStore().front().due;
    ASSERT_EQ(scheduledDates(), std::vector<QDateTime>{due});

    startProgram();
    pause(1.0);
    ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
    EXPECT_EQ(displayed(), 0) << "shown before it is due";

    // Shown at the due time, not before, and only once.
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
        << program->readAllStandardError().toStdString();
    EXPECT_GE(shownAt.msecsTo(due), -10000) << "shown late";
    EXPECT_LE(shownAt.msecsTo(due), 300) << "shown " << shownAt.msecsTo(due) << " ms before it was due";
    pause(0.5);
    desktop.screenshot(QStringLiteral("notification-shown-%1").arg(QString::fromLatin1(road.name).replace(QLatin1Char(' '), QLatin1Char('-'))));
    EXPECT_EQ(displayed(), 1);

    // The context menu (in dunst's own order): the default action and our buttons, each
    // labelled with the title as typed.
    const QDateTime chosen = QDateTime::currentDateTimeUtc();
    desktop.run(QStringLiteral("dunstctl"), {QStringLiteral("context")}, 10);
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
    const auto shown = lastInHistory();
    ASSERT_TRUE(shown.has_value()) << "not in dunst's history";
    EXPECT_EQ(shown->first, description);
    EXPECT_EQ(shown->second, QStringLiteral("%1 seconds timer").arg(dueIn));

    // The postponement is saved at once, counted from the choice.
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
        << "the store kept the old due date";
    const qint64 after = chosen.msecsTo(postponed) - road.postponedBy * 1000;
    EXPECT_GE(after, 0) << "postponed to " << postponed.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LE(after, 10000) << "postponed to " << postponed.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(readStore().front().description, description);

    // Quit and start again: the store and the schedule keep the new date, and nothing
    // is shown before it.
    stopProgram();
    startProgram();
    pause(2.0);
    ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
    const auto timers = readStore();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers.front().due, postponed);
    EXPECT_EQ(timers.front().description, description);
    EXPECT_EQ(scheduledDates(), std::vector<QDateTime>{postponed});
    EXPECT_EQ(displayed(), 0) << "a postponed timer was shown again at the start";
    stopProgram();
}

INSTANTIATE_TEST_SUITE_P(Actions, NotificationRoadTest,
                         ::testing::Values(Road{"the action button", QStringLiteral("Later"), 300},
                                           Road{"an extra action", QStringLiteral("Remind Me in an Hour"), 3600}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return info.index == 0 ? std::string("Later") : std::string("RemindMeInAnHour");
                         });
