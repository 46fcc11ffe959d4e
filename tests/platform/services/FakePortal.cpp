/*
 * Stands in for the desktop portal's settings service on a real session bus. The test's thread
 * changes values through FakePortal, while Read answers bus calls on the portal's own thread; both
 * reach the same map under one mutex. A change is stored first and then announced as a signal, and
 * flushTo lets a test wait until a client has received it.
 */
#include "FakePortal.h"

#include "platform/services/DesktopAppearance.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace testsupport {

using platform::services::DesktopAppearance;

void FakeSettings::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, value);
}

void FakeSettings::removeValue(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
}

QDBusVariant FakeSettings::Read(const QString& nameSpace, const QString& key)
{
    QMutexLocker lock(&m_mutex);
    // Counted before the check, so refused reads show up in readCount() too.
    ++m_reads;
    if (nameSpace != DesktopAppearance::appearanceNamespace || !m_values.contains(key)) {
        // The error reply replaces the normal one, so the empty value returned next is not sent.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return {};
    }
    // The portal wraps its values in a second variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(m_values.value(key))));
}

FakePortal::FakePortal(const QString& connectionName, bool ownsPortalName)
    : m_name(connectionName)
    , m_settings(std::make_unique<FakeSettings>())
    // By the address in force now: libdbus keeps the first session address a process used, and
    // desktop tests give each case a bus of its own.
    , m_bus(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), connectionName))
{
    EXPECT_TRUE(m_bus.isConnected()) << "no session bus";
    m_thread.start();
    // Moved before it is registered, so calls from the bus run Read on m_thread from the first one
    // on.
    m_settings->moveToThread(&m_thread);
    m_bus.registerObject(DesktopAppearance::portalPath, m_settings.get(), QDBusConnection::ExportAllSlots);
    if (ownsPortalName) {
        EXPECT_TRUE(m_bus.registerService(DesktopAppearance::portalService));
    }
}

FakePortal::~FakePortal()
{
    m_bus.unregisterObject(DesktopAppearance::portalPath);
    m_bus.unregisterService(DesktopAppearance::portalService);
    m_thread.quit();
    // The thread must have ended before the members go, or Read could still be running on a
    // destroyed FakeSettings.
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_name);
}

void FakePortal::emitChange(const QString& key, const QVariant& value)
{
    auto signal = QDBusMessage::createSignal(DesktopAppearance::portalPath, DesktopAppearance::settingsInterface,
                                             QStringLiteral("SettingChanged"));
    // Stored before the signal goes out: a client that answers the signal with a Read gets the new
    // value.
    m_settings->setValue(key, value);
    signal << DesktopAppearance::appearanceNamespace << key << QVariant::fromValue(QDBusVariant(value));
    EXPECT_TRUE(m_bus.send(signal));
}

void FakePortal::flushTo(QDBusConnection caller)
{
    auto call = QDBusMessage::createMethodCall(uniqueName(), DesktopAppearance::portalPath,
                                               DesktopAppearance::settingsInterface, QStringLiteral("Read"));
    // Read refuses this namespace, but the error reply is enough, since it arrives behind the
    // signals sent earlier. The call also raises readCount() by one.
    call << QStringLiteral("none") << QStringLiteral("none");
    caller.call(call, QDBus::Block, 5000);
}

void FakePortal::releasePortalName()
{
    // The object stays registered, so the connection still answers under its unique name.
    m_bus.unregisterService(DesktopAppearance::portalService);
}

QVariant FakePortal::accent(double red, double green, double blue)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << red << green << blue;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

} // namespace testsupport
