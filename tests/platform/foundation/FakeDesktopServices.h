#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace testsupport {

// The OpenURI interface of the desktop portal; records each request.
class FakeOpenURI : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    struct Request {
        QString parentWindow;
        QString uri;
        QVariantMap options;
    };
    QList<Request> requests;
    std::optional<QString> failWith;  // an error name to answer with

public slots:
    QDBusObjectPath OpenURI(const QString& parentWindow, const QString& uri, const QVariantMap& options);
};

// org.freedesktop.FileManager1; records each call as "Method uri…".
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList calls;
    std::optional<QString> failWith;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowFolders(const QStringList& uris, const QString& startupId);

private:
    void record(const QString& method, const QStringList& uris);
};

// A connection of its own that owns `service` and serves `object` at `path`.
class FakeService {
public:
    FakeService(const QString& connectionName, const QString& service, const QString& path, QObject& object);
    ~FakeService();
    bool ok() const { return m_ok; }

private:
    QString m_name;
    QString m_service;
    QDBusConnection m_bus;
    bool m_ok = false;
};

} // namespace testsupport
