// The program keeping its timers in the reminder lists, beside another to-do program:
// the first start asks for access and "Allow" is chosen; a drag makes a reminder that
// todoman lists; an item another program writes shows in the list within a second; one
// todoman completes leaves it. "Don't Allow" in a fresh home ends on the program's own
// store, and the next start falls back without asking.
#include "Program.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <iostream>

using namespace e2e;

namespace {

QString calendarsRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/calendars");
}

bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RemindersRoadTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        QDir(calendarsRoot()).removeRecursively();
        // With its trace on, the log of a failed case tells what the program made of each step.
        ASSERT_TRUE(writeText(configDir() + QStringLiteral("/defaults.json"),
                              "{\"io.tessaly.Quillory.FirstLaunch\": false,"
                              " \"io.tessaly.Quillory.enableLogging\": true,"
                              " \"io.tessaly.Quillory.ModelStorageType\": \"Reminders\"}\n"));
        const QString todoConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                   + QStringLiteral("/todoman/config.py");
        ASSERT_TRUE(writeText(todoConfig, "path = \"" + calendarsRoot().toUtf8() + "/*\"\n"
                                          "date_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"));
    }

    // todoman's view of the lists, as JSON.
    QJsonArray todoList(const QStringList& extra = {})
    {
        QProcess todo;
        todo.setProcessEnvironment(todoEnvironment());
        todo.start(QStringLiteral("todoman"), QStringList{QStringLiteral("--porcelain"), QStringLiteral("list")} + extra);
        if (!todo.waitForFinished(20000))
            return {};
        lastTodoError = QString::fromUtf8(todo.readAllStandardError());
        return QJsonDocument::fromJson(todo.readAllStandardOutput()).array();
    }
    // todoman caches what it read by the files' times, to the second: each call starts
    // with an empty cache, so that two writes within a second are both seen.
    // todoman's numbers hold within one cache: a command on an item uses the cache of
    // the listing that numbered it.
    QProcessEnvironment todoEnvironment(bool freshCache = true)
    {
        QProcessEnvironment e = desktop.environment();
        if (freshCache)
            ++m_calls;
        e.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache.path() + QStringLiteral("/") + QString::number(m_calls));
        return e;
    }
    bool todo(const QStringList& args)
    {
        QProcess todo;
        todo.setProcessEnvironment(todoEnvironment(false));
        todo.start(QStringLiteral("todoman"), args);
        return todo.waitForFinished(20000) && todo.exitCode() == 0;
    }

    QString promptWindow()
    {
        return desktop.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                        QStringLiteral("^Reminders access$")})
            .trimmed()
            .section(QLatin1Char('\n'), 0, 0);
    }
    // Answers the access prompt: the first button ("Don't Allow") has the focus.
    void answerPrompt(bool allow)
    {
        QString window;
        ASSERT_TRUE(e2e::waitFor([&] { return !(window = promptWindow()).isEmpty(); }, 10)) << "no access prompt";
        desktop.screenshot(QStringLiteral("reminders-prompt"));
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        pause(0.3);
        if (allow)
            xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        xdotool({QStringLiteral("key"), QStringLiteral("space")});
    }
    QString lastTodoError;
    QTemporaryDir m_cache;
    int m_calls = 0;

    QString answerFile() const { return configDir() + QStringLiteral("/reminders-access"); }
    QString listFolder() const
    {
        for (const QFileInfo& dir : QDir(calendarsRoot()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (readText(dir.filePath() + QStringLiteral("/displayname")).trimmed() == "Quillory")
                return dir.filePath();
        return {};
    }
};

} // namespace

TEST_F(RemindersRoadTest, AllowedTimersLiveInTheListsOtherProgramsRead)
{
    const QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    answerPrompt(true);
    ASSERT_TRUE(e2e::waitFor([&] { return readText(answerFile()) == "granted\n"; }, 5)) << "the answer was not kept";

    // A drag makes a reminder in the list "Quillory" that todoman reads. Made once the
    // program has taken the reminders store (its list is there), and moved once it has
    // taken the press: while it is busy, it reads the press where the pointer is by the
    // time it gets to it, and the drag becomes a click that opens the list.
    ASSERT_TRUE(e2e::waitFor([&] { return !listFolder().isEmpty(); }, 10)) << "the program made no list";
    note("drag");
    const QPoint press = icon.center();
    ASSERT_TRUE(pressAndHold(press)) << "the program did not take the press";
    for (int i = 1; i <= 8; ++i) {
        moveTo(press + QPoint(-240, 320) * i / 8);
        pause(0.03);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(e2e::waitFor([&] { return focusedWindowName() == QLatin1String("quillory"); }, 3));
    const QRect windowBox(icon.center().x() - 200, icon.bottom() + 30, 200, 100);
    // The list's header reaches further left than the description window.
    const QRect listHeader(icon.center().x() - 300, icon.bottom() + 12, 80, 30);
    const auto windowShown = [&](const QImage& shot) {
        return countIn(shot, windowBox, isDark) > 900 && countIn(shot, listHeader, isDark) < 1200;
    };
    ASSERT_TRUE(windowShown(screenshotWhen(QStringLiteral("reminders-quick-description"), windowShown)))
        << "no description window: the drag was taken as a click";
    note("description");
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("buy milk")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // Closed, it gives the keyboard back; a click before that opens a list that its
    // closing takes the keyboard from, which closes the list.
    ASSERT_TRUE(e2e::waitFor([&] { return focusedWindowName() != QLatin1String("quillory"); }, 5))
        << "the description window stayed";
    QJsonArray listed;
    ASSERT_TRUE(e2e::waitFor(
        [&] {
            listed = todoList();
            return listed.size() == 1 && listed[0].toObject()[QStringLiteral("summary")].toString() == "buy milk";
        },
        10))
        << "todoman does not list the timer: " << QJsonDocument(listed).toJson().constData()
        << lastTodoError.toStdString()
        << readText(listFolder() + "/" + QDir(listFolder()).entryList({"*.ics"}).value(0)).constData();
    const QString folder = listFolder();
    ASSERT_FALSE(folder.isEmpty());

    // An item another program writes shows in the list within a second.
    const QString due = QDateTime::currentDateTimeUtc().addSecs(3 * 3600).toString("yyyyMMdd'T'HHmmss'Z'");
    const QByteArray foreign = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VTODO\r\n"
                               "UID:walk-1@phone.example\r\nSUMMARY:walk the dog\r\nDTSTAMP:20260101T000000Z\r\n"
                               "DUE:" + due.toLatin1() + "\r\nX-PHONE-COLOUR:green\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    click(icon.center());
    // The clock faces of the first and the second row.
    const QRect secondRow(icon.center().x() - 300, icon.bottom() + 135, 60, 50);
    const QRect firstRow = secondRow.translated(0, -71);
    const auto rowShown = [](QRect row) {
        return [row](const QImage& shot) { return countIn(shot, row, isDark) > 300; };
    };
    const auto secondRowShown = rowShown(secondRow);
    // The list is open, with ours in it, before the other program writes.
    ASSERT_TRUE(rowShown(firstRow)(screenshotWhen(QStringLiteral("reminders-list-one"), rowShown(firstRow))))
        << "the list did not open";
    note("outside item");
    ASSERT_TRUE(writeText(folder + QStringLiteral("/walk-1@phone.example.ics"), foreign));
    QElapsedTimer seen;
    seen.start();
    const QImage two = screenshotWhen(QStringLiteral("reminders-list-foreign"), secondRowShown, 3);
    std::cout << "an outside item was listed after " << seen.elapsed() << " ms\n";
    EXPECT_TRUE(secondRowShown(two)) << "the outside item is not listed";
    EXPECT_LE(seen.elapsed(), 1500);

    // todoman completes ours: its row leaves the list.
    int ours = -1;
    for (const QJsonValue& item : todoList())
        if (item.toObject()[QStringLiteral("summary")].toString() == "buy milk")
            ours = item.toObject()[QStringLiteral("id")].toInt();
    note("todoman done");
    ASSERT_TRUE(todo({QStringLiteral("done"), QString::number(ours)}));
    seen.restart();
    const QImage after = screenshotWhen(QStringLiteral("reminders-list-done"),
                                        [&](const QImage& shot) { return !secondRowShown(shot); }, 3);
    std::cout << "a completed item left the list after " << seen.elapsed() << " ms\n";
    EXPECT_FALSE(secondRowShown(after)) << "the completed item is still listed";
    click(QPoint(600, 700));
    // The outside item is as it was written: nothing of ours touched it.
    EXPECT_EQ(readText(folder + QStringLiteral("/walk-1@phone.example.ics")), foreign);
    stopProgram();
}

TEST_F(RemindersRoadTest, DontAllowEndsOnTheOwnStoreAndIsNotAskedAgain)
{
    QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty());
    answerPrompt(false);
    const auto storedChoice = [&] {
        return QJsonDocument::fromJson(readText(configDir() + QStringLiteral("/defaults.json")))
            .object()[QStringLiteral("io.tessaly.Quillory.ModelStorageType")]
            .toString();
    };
    ASSERT_TRUE(e2e::waitFor([&] { return readText(answerFile()) == "refused\n"; }, 5));
    EXPECT_TRUE(e2e::waitFor([&] { return storedChoice() == QLatin1String("LocalCoreData"); }, 5)) << storedChoice().toStdString();
    stopProgram();

    // Chosen again by hand: the next start falls back without a prompt.
    QJsonObject defaults = QJsonDocument::fromJson(readText(configDir() + QStringLiteral("/defaults.json"))).object();
    defaults[QStringLiteral("io.tessaly.Quillory.ModelStorageType")] = QStringLiteral("Reminders");
    ASSERT_TRUE(writeText(configDir() + QStringLiteral("/defaults.json"), QJsonDocument(defaults).toJson()));
    icon = startProgram();
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_TRUE(e2e::waitFor([&] { return storedChoice() == QLatin1String("LocalCoreData"); }, 5));
    EXPECT_TRUE(promptWindow().isEmpty()) << "asked again";
    stopProgram();
}

// The alarm of a reminder in the program's list is shown by dunst once, at its time,
// also with a restart in between and after it; completing the reminder withdraws it.
TEST_F(RemindersRoadTest, ItsListsAlarmsAreShownOnceAndWithdrawnWhenDone)
{
    QTemporaryDir dunstDir;
    ASSERT_TRUE(writeText(dunstDir.filePath(QStringLiteral("dunstrc")), "[global]\nmarkup = full\n"));
    ASSERT_TRUE(desktop.startNotificationServer(dunstDir.filePath(QStringLiteral("dunstrc")))) << desktop.error().toStdString();
    const auto dunstctl = [&](const QStringList& args) { return desktop.run(QStringLiteral("dunstctl"), args); };
    const auto displayed = [&] { return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt(); };
    const auto everShown = [&] {
        return displayed() + dunstctl({QStringLiteral("count"), QStringLiteral("history")}).trimmed().toInt();
    };
    ASSERT_TRUE(writeText(answerFile(), "granted\n"));
    const QString folder = calendarsRoot() + QStringLiteral("/quillory-list");
    ASSERT_TRUE(writeText(folder + QStringLiteral("/displayname"), "Quillory"));
    const QString at = QDateTime::currentDateTimeUtc().addSecs(8).toString("yyyyMMdd'T'HHmmss'Z'");
    const QByteArray item = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VTODO\r\nUID:tea@host\r\n"
                            "SUMMARY:Tea is ready\r\nDTSTAMP:20260101T000000Z\r\nDUE:" + at.toLatin1() + "\r\n"
                            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Tea is ready\r\nTRIGGER;VALUE=DATE-TIME:"
                            + at.toLatin1() + "\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(writeText(folder + QStringLiteral("/tea@host.ics"), item));

    // Started, stopped and started again before it falls due.
    ASSERT_FALSE(startProgram().isEmpty());
    stopProgram();
    ASSERT_FALSE(startProgram().isEmpty());
    EXPECT_EQ(everShown(), 0) << "shown before it fell due";
    ASSERT_TRUE(e2e::waitFor([&] { return displayed() == 1; }, 15)) << "the alarm was not shown";
    desktop.screenshot(QStringLiteral("reminders-alarm"));
    stopProgram();
    ASSERT_FALSE(startProgram().isEmpty());
    pause(2);
    EXPECT_EQ(everShown(), 1) << "shown again after a restart";

    // Completed by another program: the notification goes.
    QByteArray done = item;
    done.replace("DTSTAMP:", "STATUS:COMPLETED\r\nDTSTAMP:");
    ASSERT_TRUE(writeText(folder + QStringLiteral("/tea@host.ics"), done));
    EXPECT_TRUE(e2e::waitFor([&] { return displayed() == 0; }, 5)) << "the alarm stayed after its reminder was done";
    stopProgram();
}
