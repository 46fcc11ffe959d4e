#pragma once

#include "platform/data/ManagedObjectContext.h"
#include "platform/data/ObjectModel.h"
#include "platform/data/PersistentStoreCoordinator.h"

#include <QString>

#include <memory>

namespace quillory {

// Finds the store's folder, loads the data model, opens "Quillory.storedata" and hands
// out the one main-queue context. Each piece is made on first use; creating a stack
// opens nothing. A store that cannot be opened is shown to the user and stops the
// program, leaving the file as it is.
class CoreDataStack {
public:
    static const QString storeFileName;
    static const QString errorDomain;
    static constexpr int errorCode = 9999;

    CoreDataStack();
    ~CoreDataStack();
    CoreDataStack(const CoreDataStack&) = delete;
    CoreDataStack& operator=(const CoreDataStack&) = delete;

    // $XDG_DATA_HOME/<bundle identifier or io.tessaly.Quillory>
    const QString& applicationDocumentsDirectory();
    // The store file in the standard folder.
    static QString standardStorePath();
    // The lock every writer of the standard store holds (one instance per store).
    static QString standardStoreLockPath();
    void setApplicationDocumentsDirectory(const QString& directory);
    std::shared_ptr<const platform::data::ObjectModel> managedObjectModel();
    void setManagedObjectModel(std::shared_ptr<const platform::data::ObjectModel> model);
    platform::data::PersistentStoreCoordinator& persistentStoreCoordinator();
    void setPersistentStoreCoordinator(std::unique_ptr<platform::data::PersistentStoreCoordinator> coordinator);
    platform::data::ManagedObjectContext& managedObjectContext();
    void setManagedObjectContext(std::unique_ptr<platform::data::ManagedObjectContext> context);

    bool hasContext() const { return m_context != nullptr; }

private:
    std::unique_ptr<platform::data::PersistentStoreCoordinator> openStore();

    std::optional<QString> m_directory;
    std::shared_ptr<const platform::data::ObjectModel> m_model;
    std::unique_ptr<platform::data::PersistentStoreCoordinator> m_coordinator;
    std::unique_ptr<platform::data::ManagedObjectContext> m_context;
};

// Saves the context when it has changes; a failed save is shown and stops the program.
void saveContext(platform::data::ManagedObjectContext& context);

} // namespace quillory
