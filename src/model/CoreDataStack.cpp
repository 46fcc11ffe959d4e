/*
 * Opens the program's store in layers, made on demand: the object model, then the coordinator that
 * opens the file, then the context that the rest of the model works in. Asking for the context
 * pulls in the others. Failure is not returned to callers: openStore() and the free function
 * saveContext() gather what went wrong in one error, show it through the ErrorPresenter and end in
 * FatalStop. A folder other than the standard one must be set before the first request for the
 * coordinator or the context.
 */
#include "model/CoreDataStack.h"

#include "model/ErrorPresenter.h"
#include "model/Timer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quillory {

using platform::Error;
using platform::data::ManagedObjectContext;
using platform::data::ObjectModel;
using platform::data::PersistentStoreCoordinator;
namespace foundation = platform::foundation;

// Both openStore() and standardStorePath() join it to a folder, so a new name moves the lock path
// along with the store.
const QString CoreDataStack::storeFileName = QStringLiteral("Quillory.storedata");
const QString CoreDataStack::errorDomain = QStringLiteral("YOUR_ERROR_DOMAIN");

namespace {

Error posixError(int code, const QString& what, const QString& path)
{
    // The three texts are filled in by one arg() call, so a % sequence inside the path is not
    // taken for a placeholder. For EACCES the text can read: Could not read the folder “/x”:
    // Permission denied.
    Error error = Error::make(QStringLiteral("NSPOSIXErrorDomain"), code,
                              QStringLiteral("%1 “%2”: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(code))));
    error.userInfo.insert(QStringLiteral("path"), path);
    return error;
}

QString describe(const Error& error)
{
    QString text = error.localizedDescription;
    if (!error.failureReason.isEmpty())
        text += QStringLiteral(" ") + error.failureReason;
    return text;
}

} // namespace

CoreDataStack::CoreDataStack() = default;
CoreDataStack::~CoreDataStack()
{
    // The context refers to the coordinator: it goes first.
    m_context.reset();
}

const QString& CoreDataStack::applicationDocumentsDirectory()
{
    if (!m_directory)
        m_directory = foundation::Bundle::folder(foundation::Bundle::Folder::Data);
    return *m_directory;
}

QString CoreDataStack::standardStorePath()
{
    // Goes by the standard folder, even if setApplicationDocumentsDirectory() chose another for an
    // instance.
    return foundation::Bundle::folder(foundation::Bundle::Folder::Data) + QLatin1Char('/') + storeFileName;
}

QString CoreDataStack::standardStoreLockPath()
{
    return foundation::lockPathFor(standardStorePath());
}

void CoreDataStack::setApplicationDocumentsDirectory(const QString& directory)
{
    m_directory = directory;
}

std::shared_ptr<const ObjectModel> CoreDataStack::managedObjectModel()
{
    if (!m_model)
        m_model = quilloryObjectModel();
    if (!m_model)
        foundation::FatalStop::stop(QStringLiteral("The data model “Quillory” is missing."));
    return m_model;
}

void CoreDataStack::setManagedObjectModel(std::shared_ptr<const ObjectModel> model)
{
    m_model = std::move(model);
}

PersistentStoreCoordinator& CoreDataStack::persistentStoreCoordinator()
{
    // The result is either an opened coordinator or the end of the program, so the member can be
    // dereferenced below without a test.
    if (!m_coordinator)
        m_coordinator = openStore();
    return *m_coordinator;
}

void CoreDataStack::setPersistentStoreCoordinator(std::unique_ptr<PersistentStoreCoordinator> coordinator)
{
    m_coordinator = std::move(coordinator);
}

ManagedObjectContext& CoreDataStack::managedObjectContext()
{
    if (!m_context) {
        // Asked for first: if the store cannot be opened, the program stops before a context
        // exists.
        PersistentStoreCoordinator& coordinator = persistentStoreCoordinator();
        auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContext::ConcurrencyType::MainQueue);
        context->setPersistentStoreCoordinator(&coordinator);
        m_context = std::move(context);
    }
    return *m_context;
}

void CoreDataStack::setManagedObjectContext(std::unique_ptr<ManagedObjectContext> context)
{
    m_context = std::move(context);
}

std::unique_ptr<PersistentStoreCoordinator> CoreDataStack::openStore()
{
    QString failureReason = QStringLiteral("There was an error creating or loading the application's saved data.");
    // Set when a file stands in the folder's place: that case has no underlying error to signal
    // it.
    bool mustFail = false;
    std::optional<Error> underlying;

    const QString folder = applicationDocumentsDirectory();
    std::unique_ptr<PersistentStoreCoordinator> coordinator;
    struct stat info {};
    const QByteArray encoded = QFile::encodeName(folder);
    // Stays true for an existing folder and for a missing one that could be made; otherwise the
    // store is not tried.
    bool goOn = true;
    if (::stat(encoded.constData(), &info) != 0) {
        // The value of errno is copied at once, before a later call can overwrite it.
        const int lookup = errno;
        if (lookup == ENOENT) {
            // The missing folder is made, with every folder above it.
            if (const int cause = foundation::makeFolders(folder); cause != 0) {
                // The creation's own error says why; the lookup's would only say "missing".
                underlying = posixError(cause, QStringLiteral("Could not create the folder"), folder);
                goOn = false;
            }
        } else {
            underlying = posixError(lookup, QStringLiteral("Could not read the folder"), folder);
            goOn = false;
        }
    } else if (!S_ISDIR(info.st_mode)) {
        failureReason = QStringLiteral("Expected a folder to store application data, found a file ") + folder + QStringLiteral(".");
        mustFail = true;
        // The store is not opened in it: its own error would only repeat this one.
        goOn = false;
    }

    if (goOn) {
        coordinator = std::make_unique<PersistentStoreCoordinator>(managedObjectModel());
        const platform::Status added = coordinator->addXmlStore(folder + QLatin1Char('/') + storeFileName);
        if (!added.ok())
            underlying = added.error();
    }

    if (!mustFail && !underlying)
        return coordinator;

    // The general message goes outside and the cause inside: a folder that cannot be read gives
    // this error with the POSIX one beneath it.
    Error error = Error::make(errorDomain, errorCode, QStringLiteral("Failed to initialize the application's saved data"),
                              failureReason);
    if (underlying)
        error = error.withUnderlying(*underlying);
    // The path goes in before the error is presented and before storeFileLeftAsItWas() is asked
    // about it.
    error.userInfo.insert(ErrorPresenter::storeFileKey, folder + QLatin1Char('/') + storeFileName);
    ErrorPresenter::current().presentError(error);
    foundation::FatalStop::stop(describe(error) + (underlying ? QStringLiteral(" ") + describe(*underlying) : QString())
                                + QStringLiteral(" ") + ErrorPresenter::storeFileLeftAsItWas(error));
}

void saveContext(ManagedObjectContext& context)
{
    // Without changes there is no save here, and so no did-save notification.
    if (!context.hasChanges())
        return;
    // Editing that cannot be committed is noted, and the save goes ahead all the same.
    if (!context.commitEditing())
        foundation::StandardOutput::writeLine(QStringLiteral("ManagedObjectContext unable to commit editing before saving"));
    const platform::Status saved = context.save();
    if (saved.ok())
        return;
    Error error = saved.error();
    if (const PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
        coordinator && !coordinator->storePath().isEmpty())
        error.userInfo.insert(ErrorPresenter::storeFileKey, coordinator->storePath());
    ErrorPresenter::current().presentError(error);
    QStringList info;
    for (auto it = error.userInfo.begin(); it != error.userInfo.end(); ++it)
        info << QStringLiteral("    %1 = %2;").arg(it.key(), it.value().toString());
    if (!error.failureReason.isEmpty())
        info << QStringLiteral("    reason = %1;").arg(error.failureReason);
    foundation::StandardOutput::writeLine(QStringLiteral("Error saving context: ") + error.localizedDescription
                                          + QStringLiteral("\n{\n") + info.join(QLatin1Char('\n')) + QStringLiteral("\n}"));
    // The note may be empty; the message then gets no trailing space.
    const QString note = ErrorPresenter::storeFileLeftAsItWas(error);
    // Callers get no result: code after a saveContext() call can count on the save having
    // succeeded or not having been needed.
    foundation::FatalStop::stop(QStringLiteral("Error saving context: ") + error.localizedDescription
                                + (note.isEmpty() ? QString() : QStringLiteral(" ") + note));
}

} // namespace quillory
