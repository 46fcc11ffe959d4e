/*
 * Opens web and mail addresses and shows files in their folder by asking desktop services over
 * D-Bus, with xdg-open as the fallback. openURL() and reveal() check their input, build a method
 * call and pass it to askThenOpen(), which returns without waiting and starts the opener only if
 * an error reply arrives. Without a bus connection they go to the opener directly. A success
 * Status after a bus call therefore means only that the request was issued; a later failure can
 * reach the log but not the caller.
 */
#include "platform/foundation/Workspace.h"

#include "platform/foundation/SystemLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace platform::foundation {

namespace {

const QString opener = QStringLiteral("xdg-open");

Error workspaceError(Workspace::ErrorCode code, const QString& description, const QString& reason = {})
{
    return Error::make(Workspace::errorDomain, code, description, reason);
}

class QProcessLauncher final : public ProgramLauncher {
public:
    Status startDetached(const QString& program, const QStringList& arguments) override
    {
        // Looked up here, so that a missing program is an Error rather than a silent no-op.
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return workspaceError(Workspace::LaunchFailed, QStringLiteral("“%1” was not found.").arg(program),
                                  QStringLiteral("not on PATH"));
        QProcess process;
        process.setProgram(path);
        process.setArguments(arguments);
        // The null device keeps the started program from reading this process's standard input.
        process.setStandardInputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid))
            return workspaceError(Workspace::LaunchFailed, QStringLiteral("“%1” could not be started.").arg(program),
                                  process.errorString());
        return Status::success();
    }
};

// Null means that the desktop's workspace is in use. The object is never deleted here, so whoever
// installs one must keep it alive until it is replaced.
Workspace* installed = nullptr;

// Nobody serves the name: the ordinary case on a desktop without the service.
bool isMissingPeer(const QDBusError& error)
{
    // QDBusError has no enumerator for NameHasNoOwner, so that error is recognised by its name.
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

QString encodedUri(const QUrl& url)
{
    // Percent-encoding yields a plain ASCII URI: a space in a path becomes %20, and non-ASCII
    // letters become their encoded UTF-8 bytes.
    return QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded));
}

} // namespace

ProgramLauncher& ProgramLauncher::detached()
{
    static QProcessLauncher launcher;
    return launcher;
}

Workspace& Workspace::shared()
{
    if (installed)
        return *installed;
    // Built on the first call that finds nothing installed, so the session bus is not opened here
    // while a replacement is in place.
    static DesktopWorkspace desktop;
    return desktop;
}

Workspace* Workspace::setShared(Workspace* workspace)
{
    Workspace* previous = installed;
    installed = workspace;
    return previous;
}

// The launcher is held by reference and must outlive this object, since an error reply can need it
// long after the call.
DesktopWorkspace::DesktopWorkspace(QDBusConnection bus, ProgramLauncher& launcher)
    : m_bus(std::move(bus)), m_launcher(launcher), m_replies(std::make_unique<QObject>())
{
}

DesktopWorkspace::~DesktopWorkspace() = default;

Status DesktopWorkspace::openWithOpener(const QString& argument)
{
    Status status = m_launcher.startDetached(opener, {argument});
    if (!status)
        SystemLog::write(QStringLiteral("Workspace: %1").arg(status.error().toString()));
    return status;
}

void DesktopWorkspace::askThenOpen(const QDBusMessage& call, const QString& failure, const QString& openerArgument)
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), m_replies.get());
    // With m_replies as the context object, the connection ends when that object is destroyed, so
    // the lambda does not run with a dangling `this`.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_replies.get(),
                     [this, failure, openerArgument](QDBusPendingCallWatcher* reply) {
                         // The watcher is still emitting its signal here, so its deletion has to
                         // wait for the event loop.
                         reply->deleteLater();
                         if (!reply->isError())
                             return;
                         const QDBusError error = reply->error();
                         if (!isMissingPeer(error))
                             SystemLog::write(QStringLiteral("Workspace: %1 (%2: %3)").arg(failure, error.name(), error.message()));
                         (void)openWithOpener(openerArgument);
                     });
}

Status DesktopWorkspace::openURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == u"http" || scheme == u"https";
    if (!url.isValid() || !(web || scheme == u"mailto") || (web && url.host().isEmpty())) {
        Error error = workspaceError(UnsupportedAddress, QStringLiteral("The address cannot be opened."),
                                     QStringLiteral("only http, https and mailto addresses are opened"));
        error.userInfo.insert(QStringLiteral("URL"), url.toString());
        SystemLog::write(QStringLiteral("Workspace: %1").arg(error.toString()));
        return error;
    }
    const QString address = encodedUri(url);
    if (!m_bus.isConnected())
        return openWithOpener(address);

    // Not started on demand: only a portal that already runs is asked; with no owner the
    // bus answers at once with an error, and the opener takes over.
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                       QStringLiteral("OpenURI"));
    call.setAutoStartService(false);
    // Order and types must match the portal's signature: a parent window identifier, the URI and a
    // map of options.
    call << QString() << address << QVariantMap();
    askThenOpen(call, QStringLiteral("the portal could not open an address"), address);
    return Status::success();
}

Status DesktopWorkspace::reveal(const QString& filePath)
{
    if (filePath.isEmpty()) {
        Error error = workspaceError(NoSuchFolder, QStringLiteral("No file was given to show."));
        SystemLog::write(QStringLiteral("Workspace: %1").arg(error.toString()));
        return error;
    }
    // Cleaning drops a trailing slash, which matters for the parent: “/tmp/dir/” becomes
    // “/tmp/dir” and its folder “/tmp”. Uncleaned, QFileInfo would take “/tmp/dir” itself as the
    // folder.
    const QFileInfo file(QDir::cleanPath(QFileInfo(filePath).absoluteFilePath()));
    const QFileInfo folder(file.absolutePath());
    const bool fileExists = file.exists();
    // A missing file alone is no error; the call fails only when there is no folder to show
    // either.
    if (!fileExists && !folder.isDir()) {
        Error error = workspaceError(NoSuchFolder, QStringLiteral("The folder “%1” does not exist.").arg(folder.filePath()));
        error.userInfo.insert(QStringLiteral("NSFilePath"), file.filePath());
        SystemLog::write(QStringLiteral("Workspace: %1").arg(error.toString()));
        return error;
    }
    const QString folderPath = folder.absoluteFilePath();
    if (!m_bus.isConnected())
        return openWithOpener(folderPath);

    // An existing file is selected in its folder; for a missing one the folder itself opens.
    // A file manager that is only activatable is started by the bus; without one, the bus's
    // error reply hands over to the opener.
    const QString method = fileExists ? QStringLiteral("ShowItems") : QStringLiteral("ShowFolders");
    const QString uri = encodedUri(QUrl::fromLocalFile(fileExists ? file.absoluteFilePath() : folderPath));
    QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    // ShowItems and ShowFolders take the same arguments, a list of URIs and a startup identifier,
    // so only the method name and the URI depend on whether the file exists.
    call << QStringList{uri} << QString();
    // The opener would open the file itself in some program, so the fallback gets the folder's
    // path instead.
    askThenOpen(call, QStringLiteral("the file manager could not show a file"), folderPath);
    return Status::success();
}

} // namespace platform::foundation
