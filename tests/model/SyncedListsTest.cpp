// The reminder lists kept in step with a CalDAV server by vdirsyncer, as a user sets it
// up: radicale on this machine only, vdirsyncer's configuration pairing the lists' root
// with it. Our reminder reaches the server; one put on the server reaches our list.
#include "model/RemindersDataModel.h"

#include "support/ManualClockFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quillory;

namespace {

// A port nobody listens on now, or whether someone does.
quint16 freePort()
{
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads back which one.
    // The socket is closed again so that the server can bind the port itself. A result of 0 means
    // that no port was found.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool listening(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    // A connection that succeeds proves that someone accepts on the port; on the loopback address
    // a closed port is refused at once.
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return up;
}

bool writeText(const QString& path, const QByteArray& text)
{
    // QFile does not create missing folders, so the parent is made first. If that fails, the open
    // below fails too and the caller gets false.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Gives the test a server of its own on the loopback address, a vdirsyncer configuration and a
// granted reminders access. The model is not made here but in the test, once all of that is in
// place.
class SyncedListsTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves out the test body, but TearDown still runs and so has to cope
        // with a server that was never started.
        if (QStandardPaths::findExecutable("radicale").isEmpty() || QStandardPaths::findExecutable("vdirsyncer").isEmpty())
            GTEST_SKIP() << "radicale or vdirsyncer is not installed (scripts/setup installs them)";
        port = freePort();
        ASSERT_NE(port, 0);
        // With both channels merged, the failure message below also shows what the server wrote to
        // standard error.
        radicale.setProcessChannelMode(QProcess::MergedChannels);
        radicale.start("radicale", {"--config", "", "--server-hosts", QString("127.0.0.1:%1").arg(port), "--auth-type",
                                    "none", "--rights-type", "authenticated", "--storage-filesystem-folder",
                                    m_dir.filePath("server")});
        ASSERT_TRUE(radicale.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        bool up = false;
        // waitForStarted says that the process runs, not that it accepts connections yet. The port
        // is therefore tried every 100 ms for up to 15 seconds.
        while (!up && waited.elapsed() < 15000) {
            up = listening(port);
            if (!up)
                QThread::msleep(100);
        }
        ASSERT_TRUE(up) << "radicale did not start: " << radicale.readAll().constData();

        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/calendars";
        // This folder lies outside m_dir, so lists from an earlier run could still be in it and
        // would be synced along.
        QDir(root).removeRecursively();
        config = m_dir.filePath("vdirsyncer/config");
        // The pair joins the lists' folder with the server. Naming both "from a" and "from b"
        // takes in collections found on either side, so a list that exists only locally is
        // included.
        ASSERT_TRUE(writeText(config, "[general]\nstatus_path = \"" + m_dir.filePath("status").toUtf8() + "\"\n\n"
                                      "[pair tasks]\na = \"tasks_local\"\nb = \"tasks_remote\"\n"
                                      "collections = [\"from a\", \"from b\"]\n\n"
                                      "[storage tasks_local]\ntype = \"filesystem\"\npath = \"" + root.toUtf8() + "\"\n"
                                      "fileext = \".ics\"\n\n"
                                      "[storage tasks_remote]\ntype = \"caldav\"\nurl = \"http://127.0.0.1:"
                                      + QByteArray::number(port) + "/\"\nusername = \"me\"\npassword = \"x\"\n"));
        // Child processes inherit the variable, so vdirsyncer runs with this configuration instead
        // of the user's own.
        qputenv("VDIRSYNCER_CONFIG", config.toUtf8());
        ASSERT_TRUE(writeText(qEnvironmentVariable("XDG_CONFIG_HOME") + "/io.tessaly.Quillory/reminders-access",
                              "granted\n"));
    }
    void TearDown() override
    {
        // The model goes first, while its configuration and access file are still there.
        model.reset();
        qunsetenv("VDIRSYNCER_CONFIG");
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/io.tessaly.Quillory/reminders-access");
        // The server is asked to end and gets 5 seconds for it; after that it is killed, and the
        // last wait collects the process.
        if (radicale.state() != QProcess::NotRunning) {
            radicale.terminate();
            if (!radicale.waitForFinished(5000))
                radicale.kill();
            radicale.waitForFinished(2000);
        }
    }
    // Returns the output with the exit code appended. Callers put it into their failure messages,
    // so a failed sync explains a missing reminder.
    QString vdirsyncer(const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("vdirsyncer", args);
        p.write(input);
        // Closing the input gives a prompt beyond the prepared answers an end of file, where it
        // would otherwise wait until the 60 seconds are over.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAll()) + QString(" (exit %1)").arg(p.exitCode());
    }
    void settle()
    {
        // One round waits for the store's worker, gives the file watcher 50 ms of real time, then
        // runs the posted work. The manual clock moves 0.1 seconds so that short delays run out,
        // and what they post is run as well. Several rounds let one change set off the next.
        for (int i = 0; i < 4; ++i) {
            std::promise<void> done;
            model->remindersManager().eventStore().barrier([&] { done.set_value(); });
            done.get_future().wait();
            QThread::msleep(50); // the file watcher's thread
            clock.runPosted();
            clock.advance(0.1);
            clock.runPosted();
        }
    }
    QStringList titles()
    {
        QStringList out;
        for (const auto& r : model->remindersManager().remindersArray())
            out << r.title;
        return out;
    }

    // Declared before the process and so destroyed after it: the server is gone when its storage
    // folder is deleted.
    QTemporaryDir m_dir;
    QProcess radicale;
    quint16 port = 0;
    QString root, config;
    std::unique_ptr<RemindersDataModel> model;
};

} // namespace

TEST_F(SyncedListsTest, OurReminderReachesTheServerAndTheServersReachesUs)
{
    model = std::make_unique<RemindersDataModel>();
    settle();
    ASSERT_TRUE(model->remindersManager().eventStore().hasAccess());
    const auto sources = model->remindersManager().eventStore().sources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].type, platform::reminders::Source::Type::Synced) << "the root is the one vdirsyncer keeps";
    model->addTimer("sync me", clock.now(), clock.now().addSecs(3600));
    settle();
    // Checked before the sync, so that a failure further down points to the sync and not to the
    // saving of the timer.
    ASSERT_EQ(titles(), QStringList{"sync me"});

    // discover asks before it creates a collection that one side lacks; the prepared lines answer
    // yes.
    const QString discovered = vdirsyncer({"discover"}, "y\ny\ny\n");
    const QString synced = vdirsyncer({"sync"});
    QString onServer;
    // The server's storage folder is read directly, which shows what it really keeps without
    // another request.
    QDirIterator it(m_dir.filePath("server"), {"*.ics"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            onServer += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(onServer.contains("SUMMARY:sync me")) << discovered.toStdString() << synced.toStdString();

    // An item put on the server with curl comes down with the next sync.
    const QString list = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    // iCalendar wants UTC in its compact form, so 10:00 on 1 January 2026 becomes
    // 20260101T100000Z. T and Z are quoted because they are literal letters in the format.
    const QString due = clock.now().addSecs(7200).toUTC().toString("yyyyMMdd'T'HHmmss'Z'");
    QProcess curl;
    // With -f curl exits with an error when the server answers with an HTTP error, so the exit
    // code checked below also covers a refused upload.
    curl.start("curl", {"-s", "-f", "-u", "me:x", "-X", "PUT", "-H", "Content-Type: text/calendar",
                        "--data-binary",
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//curl//EN\r\nBEGIN:VTODO\r\nUID:from-server@host\r\n"
                        "DTSTAMP:20260101T000000Z\r\nSUMMARY:from the server\r\nDUE:" + due + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
                        QString("http://127.0.0.1:%1/me/%2/from-server.ics").arg(port).arg(list)});
    ASSERT_TRUE(curl.waitForFinished(20000));
    EXPECT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().constData();
    // No second discover is needed, as the item went into a collection that is already paired.
    const QString again = vdirsyncer({"sync"});
    settle();

    EXPECT_EQ(titles(), (QStringList{"sync me", "from the server"})) << again.toStdString();
}
