#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

namespace testsupport {

// The settings interface of the desktop portal, answering from its own thread (so the
// program's blocking reads do not wait on the test's thread).
class FakeSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    void setValue(const QString& key, const QVariant& value);
    void removeValue(const QString& key);
    // How many reads reached it, answered or not.
    int readCount() const { return m_reads.load(); }

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key);

private:
    QMutex m_mutex;
    QMap<QString, QVariant> m_values;
    std::atomic<int> m_reads{0};
};

// A bus connection of its own serving FakeSettings; `ownsPortalName` claims the
// portal's well-known name, otherwise it is an impostor on the same path.
class FakePortal {
public:
    FakePortal(const QString& connectionName, bool ownsPortalName);
    ~FakePortal();

    FakeSettings& settings() { return *m_settings; }
    QString uniqueName() const { return m_bus.baseService(); }
    // Stores the value and emits SettingChanged in the appearance namespace from this connection.
    void emitChange(const QString& key, const QVariant& value);
    // A blocking round trip from `caller` to this connection: every signal this
    // connection sent before has reached `caller` by the time it returns.
    void flushTo(QDBusConnection caller);
    void releasePortalName();

    static QVariant accent(double red, double green, double blue);

private:
    QString m_name;
    QThread m_thread;
    std::unique_ptr<FakeSettings> m_settings;
    QDBusConnection m_bus;
};

} // namespace testsupport
