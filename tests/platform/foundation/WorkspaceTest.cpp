/*
 * Checks which addresses and files a desktop workspace agrees to open and by which route. Requests
 * go over the session bus to a portal or file manager, played here by fake services, and fall back
 * to launching xdg-open when the service is absent or answers with an error. Bus replies arrive
 * through the Qt event loop, so the tests poll with processUntil() before looking at a result. A
 * recording launcher stands in for real processes except in the last test, which runs a script.
 * Tests that use the bus need a running session bus.
 */
#include "FakeDesktopServices.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Workspace.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Status;
using platform::foundation::DesktopWorkspace;
using platform::foundation::ProgramLauncher;
namespace SystemLog = platform::foundation::SystemLog;
using platform::foundation::Workspace;
using testsupport::FakeFileManager;
using testsupport::FakeOpenURI;
using testsupport::FakeService;

namespace {

// Turns the event loop in slices of at most 20 ms until the predicate holds or the time is up. The
// predicate is asked once more at the end, so a result that arrived in the last slice still
// counts.
template <typename Predicate>
bool processUntil(Predicate predicate, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return predicate();
}

// Lets queued replies arrive, for checks that nothing more happens.
void settle()
{
    // A blocking round trip to the bus daemon, made before the event loop is turned for another
    // 200 ms to deliver what has come in.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    processUntil([] { return false; }, 200);
}

struct RecordingLauncher : ProgramLauncher {
    Status startDetached(const QString& program, const QStringList& arguments) override
    {
        // Records the program and its arguments as one list, program first, and reports success,
        // so a test can compare the whole command.
        starts << (QStringList{program} + arguments);
        return Status::success();
    }
    QList<QStringList> starts;
};

class WorkspaceTest : public ::testing::Test {
protected:
    // The sink is shared by the whole process and captures this, so the destructor has to put the
    // former one back before log goes away.
    WorkspaceTest() { m_previous = SystemLog::setSink([this](const QString& line) { log << line; }); }
    ~WorkspaceTest() override { SystemLog::setSink(m_previous); }

    QStringList log;
    RecordingLauncher launcher;
    QTemporaryDir dir;

private:
    SystemLog::Sink m_previous;
};

QDBusConnection nowhere()
{
    // A QDBusConnection made from a name that was never registered is not connected, which forces
    // the route that does without the bus.
    return QDBusConnection(QStringLiteral("no such connection"));
}

} // namespace

TEST_F(WorkspaceTest, OnlyWebAndMailAddressesAreOpened)
{
    struct Case { const char* address; bool opened; };
    // The cases cover upper-case schemes, a mail address without a recipient, a web address
    // without a host, a bare path and the empty string.
    for (const Case& c : {Case{"https://example.org/a?b=c", true}, Case{"http://example.org", true},
                          Case{"HTTPS://example.org", true}, Case{"mailto:someone@example.org?subject=Hi", true},
                          Case{"mailto:?subject=Hi", true}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"ftp://example.org", false},
                          Case{"https:nohost", false}, Case{"/usr/bin/xterm", false}, Case{"", false}}) {
        // Both records are emptied for each case, so the counts below belong to one address.
        launcher.starts.clear();
        log.clear();
        DesktopWorkspace workspace(nowhere(), launcher);
        const Status status = workspace.openURL(QUrl(QString::fromUtf8(c.address)));
        EXPECT_EQ(status.ok(), c.opened) << c.address;
        // Checked without turning the event loop: with no bus the opener has to be started inside
        // openURL() itself.
        EXPECT_EQ(launcher.starts.size(), c.opened ? 1 : 0) << c.address;
        if (!c.opened) {
            // A refusal has three visible parts: an error in the workspace's domain, its code, and
            // exactly one log line.
            EXPECT_EQ(status.error().domain, Workspace::errorDomain);
            EXPECT_EQ(status.error().code, Workspace::UnsupportedAddress);
            EXPECT_EQ(log.size(), 1) << c.address;
        }
    }
}

TEST_F(WorkspaceTest, TheRunningPortalOpensTheAddress)
{
    FakeOpenURI portal;
    FakeService service(QStringLiteral("fake portal"), DesktopWorkspace::portalService,
                        QStringLiteral("/org/freedesktop/portal/desktop"), portal);
    ASSERT_TRUE(service.ok());
    DesktopWorkspace workspace(QDBusConnection::sessionBus(), launcher);

    // Holds an escaped space and a second query item. The portal must receive the text exactly so,
    // with %20 neither decoded nor escaped again.
    const QUrl url(QStringLiteral("https://example.org/search?q=a%20b&x=1"));
    ASSERT_TRUE(workspace.openURL(url).ok());
    ASSERT_TRUE(processUntil([&] { return !portal.requests.isEmpty(); }));
    EXPECT_EQ(portal.requests[0].parentWindow, QString());
    EXPECT_EQ(portal.requests[0].uri, QStringLiteral("https://example.org/search?q=a%20b&x=1"));
    EXPECT_TRUE(portal.requests[0].options.isEmpty());
    // The opener is a fallback for a failed call, so after a successful one a late launch or a
    // second request would be an error. Settling gives either the chance to show up.
    settle();
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_EQ(portal.requests.size(), 1);
}

TEST_F(WorkspaceTest, WithoutPortalOrWhenItFailsTheOpenerTakesOver)
{
    DesktopWorkspace workspace(QDBusConnection::sessionBus(), launcher);
    const QString address = QStringLiteral("mailto:?subject=Quillory%20for%20Linux&body=%0A");
    // A precondition of the first half: a real portal on this bus would take the request, and the
    // opener would never start.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(DesktopWorkspace::portalService));
    ASSERT_TRUE(workspace.openURL(QUrl(address)).ok());
    ASSERT_TRUE(processUntil([&] { return !launcher.starts.isEmpty(); }));
    EXPECT_EQ(launcher.starts[0], (QStringList{QStringLiteral("xdg-open"), address}));
    EXPECT_TRUE(log.isEmpty()) << "a missing portal is the ordinary case: " << log.join(u'\n').toStdString();

    FakeOpenURI portal;
    // The portal is now present but answers with an error, which is a different case from a
    // missing one: the opener still takes over, and this time a line is logged.
    portal.failWith = QStringLiteral("org.freedesktop.portal.Error.Failed");
    FakeService service(QStringLiteral("failing portal"), DesktopWorkspace::portalService,
                        QStringLiteral("/org/freedesktop/portal/desktop"), portal);
    ASSERT_TRUE(service.ok());
    launcher.starts.clear();
    ASSERT_TRUE(workspace.openURL(QUrl(address)).ok());
    ASSERT_TRUE(processUntil([&] { return !launcher.starts.isEmpty(); }));
    // One request shows that the portal was tried first and was not asked again after its error.
    EXPECT_EQ(portal.requests.size(), 1);
    EXPECT_EQ(launcher.starts[0].last(), address);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(WorkspaceTest, TheFileManagerSelectsTheFileOrOpensTheFolderOfAMissingOne)
{
    FakeFileManager fileManager;
    FakeService service(QStringLiteral("fake file manager"), DesktopWorkspace::fileManagerService,
                        QStringLiteral("/org/freedesktop/FileManager1"), fileManager);
    ASSERT_TRUE(service.ok());
    DesktopWorkspace workspace(QDBusConnection::sessionBus(), launcher);

    // The space here and the # in the file name have to be escaped in a URI. An unescaped # would
    // start a fragment and cut the name short.
    const QString folder = dir.filePath(QStringLiteral("My Documents"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/QuilloryLogs #1.txt");
    // The file must exist, since reveal() selects an existing file but opens the folder for a
    // missing one. Its content does not matter.
    QFile(file).open(QIODevice::WriteOnly);
    const QString folderUri = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);

    ASSERT_TRUE(workspace.reveal(file).ok());
    ASSERT_TRUE(processUntil([&] { return fileManager.calls.size() == 1; }));
    EXPECT_EQ(fileManager.calls[0], QStringLiteral("ShowItems ") + folderUri + QStringLiteral("/QuilloryLogs%20%231.txt"));

    ASSERT_TRUE(workspace.reveal(folder + QStringLiteral("/missing.txt")).ok());
    ASSERT_TRUE(processUntil([&] { return fileManager.calls.size() == 2; }));
    // The request names the folder and leaves out the missing file.
    EXPECT_EQ(fileManager.calls[1], QStringLiteral("ShowFolders ") + folderUri);

    // Here the parent folder is missing too, so there is nothing to show, and reveal() fails at
    // once with an error and a log line.
    const Status missing = workspace.reveal(dir.filePath(QStringLiteral("gone/QuilloryLogs.txt")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, Workspace::NoSuchFolder);
    EXPECT_EQ(log.size(), 1);
    EXPECT_FALSE(workspace.reveal(QString()).ok());
    settle();
    // Still the two calls from before: neither failed reveal() may reach the file manager or start
    // the opener.
    EXPECT_EQ(fileManager.calls.size(), 2);
    EXPECT_TRUE(launcher.starts.isEmpty());

    // A file manager that answers with an error: the folder opens instead.
    fileManager.failWith = QStringLiteral("org.freedesktop.DBus.Error.Failed");
    ASSERT_TRUE(workspace.reveal(file).ok());
    ASSERT_TRUE(processUntil([&] { return !launcher.starts.isEmpty(); }));
    // The opener gets the folder as a plain path, unescaped, whereas the file manager was sent
    // URIs.
    EXPECT_EQ(launcher.starts[0], (QStringList{QStringLiteral("xdg-open"), folder}));
}

TEST_F(WorkspaceTest, WithoutFileManagerTheOpenerShowsTheFolder)
{
    DesktopWorkspace workspace(QDBusConnection::sessionBus(), launcher);
    const QString file = dir.filePath(QStringLiteral("QuilloryLogs.txt"));
    // The file is never created; its folder exists, and that is enough for reveal() to succeed.
    ASSERT_TRUE(workspace.reveal(file).ok());
    ASSERT_TRUE(processUntil([&] { return !launcher.starts.isEmpty(); }));
    EXPECT_EQ(launcher.starts[0], (QStringList{QStringLiteral("xdg-open"), dir.path()}));

    DesktopWorkspace offline(nowhere(), launcher);
    launcher.starts.clear();
    // The folder "a" does not exist. The path has to be reduced to dir/file before its parent is
    // taken, which gives dir.path().
    ASSERT_TRUE(offline.reveal(dir.filePath(QStringLiteral("a/../QuilloryLogs.txt"))).ok());
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].last(), dir.path());
}

// The real launcher with a fake opener first on PATH: the address arrives as one
// argument, untouched by any shell.
TEST_F(WorkspaceTest, TheDetachedOpenerGetsTheAddressWhole)
{
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString record = dir.filePath(QStringLiteral("record"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes the argument count and then each argument on a line of its own. Writing to a
    // temporary name and moving it afterwards means that the record is complete as soon as it
    // exists, which the wait below relies on.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + record.toUtf8() + "\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front of PATH, not in its place, because the script itself still needs mv.
    qputenv("PATH", bin.toUtf8() + ':' + path);

    const QString marker = dir.filePath(QStringLiteral("ran"));
    // The semicolon, $( ) and backquotes would each mean something to a shell. If one read the
    // address, touch could create the marker file.
    const QString address = QStringLiteral("https://example.org/a;touch%20x?q=$(touch%20") + marker + QStringLiteral(")&r=`id`");
    DesktopWorkspace workspace(nowhere(), ProgramLauncher::detached());
    const Status status = workspace.openURL(QUrl(address));
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // pass the changed PATH on to later tests.
    qputenv("PATH", path);
    ASSERT_TRUE(status.ok());
    ASSERT_TRUE(processUntil([&] { return QFile::exists(record); }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Two lines mean a count and one argument; an address split at some character would give more.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("1"));
    // Compared as URLs, because equal addresses may differ in how they are escaped as text. The
    // next check makes sure that the part after the semicolon arrived.
    EXPECT_EQ(QUrl(lines[1]), QUrl(address));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";touch")));
    EXPECT_FALSE(QFile::exists(marker));

    // No opener anywhere: an Error, logged.
    qputenv("PATH", dir.filePath(QStringLiteral("empty")).toUtf8());
    // The same workspace is used again, so the opener is looked up on PATH at each call. The
    // failure reaches the caller through the returned status.
    const Status none = workspace.openURL(QUrl(address));
    qputenv("PATH", path);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().code, Workspace::LaunchFailed);
    EXPECT_EQ(log.size(), 1);
}
