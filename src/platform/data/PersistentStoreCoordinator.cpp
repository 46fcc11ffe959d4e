/*
 * Binds one model to one store path and passes rows between the file and the context. Adding a
 * store must succeed before anything can be written, and the rows it read wait here until the
 * context takes them.
 */
#include "platform/data/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFileInfo>

namespace platform::data {

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ObjectModel> model)
    : m_model(std::move(model))
{
}

Status PersistentStoreCoordinator::addXmlStore(const QString& path)
{
    if (m_open)
        return Error::make(XmlStore::errorDomain, XmlStore::FileWriteUnknown,
                           QStringLiteral("A store is already open."));
    QFileInfo info(path);
    if (info.exists()) {
        auto objects = XmlStore::read(path, *m_model);
        // Returning before the path and open flag are set means write() keeps refusing, so an
        // unreadable file isn't overwritten.
        if (!objects.ok())
            return objects.error();
        // A missing file is accepted as an empty store, but its folder must exist.
        m_loaded = std::move(objects.value());
    } else if (!info.dir().exists()) {
        Error error = Error::make(XmlStore::errorDomain, XmlStore::FileReadNoSuchFile,
                                  QStringLiteral("The folder “%1” doesn’t exist.").arg(info.dir().path()));
        error.userInfo.insert(QStringLiteral("path"), info.dir().path());
        return error;
    }
    m_path = path;
    m_open = true;
    return Status::success();
}

std::vector<StoredObject> PersistentStoreCoordinator::takeLoadedObjects()
{
    // Leaves an empty list behind, so a second call yields no rows.
    return std::exchange(m_loaded, {});
}

Status PersistentStoreCoordinator::write(const std::vector<StoredObject>& objects)
{
    if (!m_open)
        return Error::make(XmlStore::errorDomain, XmlStore::StoreNotOpen,
                           QStringLiteral("The store is not open."));
    return XmlStore::write(m_path, *m_model, objects);
}

} // namespace platform::data
