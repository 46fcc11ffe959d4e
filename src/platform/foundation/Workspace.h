#pragma once

#include "platform/foundation/Error.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QDBusMessage;
class QObject;

namespace platform::foundation {

// Starts a program in a session of its own, without a shell: each argument reaches the
// program exactly as given. The program is looked up on PATH at the time of the call.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual Status startDetached(const QString& program, const QStringList& arguments) = 0;

    // The production launcher, over QProcess's detached start.
    static ProgramLauncher& detached();
};

// Hands addresses and files to the desktop: the user's browser, mail program and file
// manager take over. Nothing here waits for them.
class Workspace {
public:
    static inline const QString errorDomain = QStringLiteral("io.tessaly.Quillory.Workspace");
    enum ErrorCode { UnsupportedAddress = 1, NoSuchFolder = 2, LaunchFailed = 3 };

    virtual ~Workspace() = default;

    // http, https and mailto only; anything else is an Error and nothing is started.
    virtual Status openURL(const QUrl& url) = 0;
    // Shows the file selected in its folder; a missing file shows its folder instead.
    // A missing folder is an Error (logged).
    virtual Status reveal(const QString& filePath) = 0;

    // The workspace the application uses. Tests put a double in its place;
    // setShared(nullptr) restores the desktop's. Returns the previous one (nullptr when
    // that was the desktop's).
    static Workspace& shared();
    static Workspace* setShared(Workspace* workspace);
};

// The desktop's workspace: the OpenURI portal and org.freedesktop.FileManager1 on the
// given bus, else xdg-open through the launcher.
class DesktopWorkspace : public Workspace {
public:
    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

    explicit DesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus(),
                              ProgramLauncher& launcher = ProgramLauncher::detached());
    ~DesktopWorkspace() override;

    Status openURL(const QUrl& url) override;
    Status reveal(const QString& filePath) override;

private:
    Status openWithOpener(const QString& argument);
    // Sends `call`; an error reply logs `failure` (unless nobody serves the name) and
    // hands `openerArgument` to the opener.
    void askThenOpen(const QDBusMessage& call, const QString& failure, const QString& openerArgument);

    QDBusConnection m_bus;
    ProgramLauncher& m_launcher;
    // Parent of the pending replies' watchers: a reply that arrives after this workspace
    // is gone is dropped with it.
    std::unique_ptr<QObject> m_replies;
};

} // namespace platform::foundation
