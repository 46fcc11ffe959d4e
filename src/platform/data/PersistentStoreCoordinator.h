#pragma once

#include "platform/data/ObjectModel.h"
#include "platform/data/XmlStore.h"
#include "platform/foundation/Error.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::data {

// Joins the model to one XML store file. Adding the store reads the file (a missing
// file is an empty store); a file that cannot be read fails the add and is never
// written to afterwards.
class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(std::shared_ptr<const ObjectModel> model);

    const ObjectModel& managedObjectModel() const { return *m_model; }
    std::shared_ptr<const ObjectModel> model() const { return m_model; }

    Status addXmlStore(const QString& path);
    bool hasStore() const { return m_open; }
    const QString& storePath() const { return m_path; }

    // The objects read when the store was added; handed over once, to the context.
    std::vector<StoredObject> takeLoadedObjects();

    Status write(const std::vector<StoredObject>& objects);

private:
    std::shared_ptr<const ObjectModel> m_model;
    QString m_path;
    bool m_open = false;
    std::vector<StoredObject> m_loaded;
};

} // namespace platform::data
