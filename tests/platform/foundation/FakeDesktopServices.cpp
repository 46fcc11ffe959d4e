/*
 * Stands in for the desktop's URI portal and file manager on the session bus, so tests can see
 * which calls were made and make them fail. A FakeService opens a connection of its own and
 * exports one of the fake objects on it; incoming calls reach the slots, which record them first
 * and then answer with an error if failWith is set.
 */
#include "FakeDesktopServices.h"

#include <QDBusObjectPath>

namespace testsupport {

QDBusObjectPath FakeOpenURI::OpenURI(const QString& parentWindow, const QString& uri, const QVariantMap& options)
{
    requests.append({parentWindow, uri, options});
    if (failWith) {
        // The error is sent as the reply, so the empty path returned next does not reach the
        // caller.
        sendErrorReply(*failWith, QStringLiteral("refused by the test"));
        return {};
    }
    return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t"));
}

void FakeFileManager::record(const QString& method, const QStringList& uris)
{
    calls << (QStringList{method} + uris).join(u' ');
    if (failWith)
        sendErrorReply(*failWith, QStringLiteral("refused by the test"));
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&)
{
    record(QStringLiteral("ShowItems"), uris);
}

void FakeFileManager::ShowFolders(const QStringList& uris, const QString&)
{
    record(QStringLiteral("ShowFolders"), uris);
}

FakeService::FakeService(const QString& connectionName, const QString& service, const QString& path, QObject& object)
    : m_name(connectionName),
      m_service(service),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    // The object is registered before the name, so a client that finds the service also finds the
    // object. A failed step skips the rest and leaves ok() false.
    m_ok = m_bus.isConnected() && m_bus.registerObject(path, &object, QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(service);
}

FakeService::~FakeService()
{
    m_bus.unregisterService(m_service);
    QDBusConnection::disconnectFromBus(m_name);
}

} // namespace testsupport
