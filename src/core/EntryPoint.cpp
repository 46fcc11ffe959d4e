/*
 * Provides the steps of program start: the start-up line, the instance lock, the tidying of
 * folders and the translations. The lock comes before the tidying, because the tidying deletes
 * files that another running instance could still be writing. Both work on the store's names from
 * CoreDataStack, and problems they can live with go to the system log rather than stopping the
 * start.
 */
#include "core/EntryPoint.h"

#include "core/QuilloryInfo.h"
#include "model/CoreDataStack.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillory {

const QString& distributionText()
{
    static const QString text = QStringLiteral("Mac App Store");
    return text;
}

QString startupLine()
{
    // With the name "Quillory", short version 1.2 and build 34 this gives "Quillory for Linux
    // Version 1.2 (34): " and then the distribution text. Unknown bundle facts leave their part
    // empty, but the separators stay.
    return QuilloryInfo::appName() + QLatin1Char(' ') + QuilloryInfo::versionString() + QStringLiteral(": ")
        + distributionText();
}

void writeStartupLine()
{
    platform::foundation::SystemLog::write(startupLine());
}

std::unique_ptr<platform::foundation::FileLock> takeInstanceLock()
{
    namespace foundation = platform::foundation;
    const QString path = CoreDataStack::standardStoreLockPath();
    // Beside the store when there is no runtime folder: its folder must exist. A first
    // start makes it; a second finds it and changes nothing.
    foundation::makeFolders(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<foundation::FileLock>(path);
    switch (lock->outcome()) {
    case foundation::FileLock::Outcome::Locked:
        break;
    case foundation::FileLock::Outcome::Busy:
        foundation::StandardOutput::writeLine(QStringLiteral("Quillory is already running"));
        return nullptr;
    // The lock object is still returned, so a null result means only that another instance is
    // running.
    case foundation::FileLock::Outcome::Failed:
        // Both texts go into one arg call, which fills the places in a single pass; a "%2" inside
        // the path is not replaced.
        foundation::SystemLog::write(QStringLiteral("Cannot take the instance lock %1: %2; running without it")
                                         .arg(path, lock->failure()));
        break;
    }
    // The caller must keep the result for as long as the program uses the store; dropping it early
    // would let a second instance in.
    return lock;
}

void tidyProgramFolders()
{
    namespace foundation = platform::foundation;
    using Folder = foundation::Bundle::Folder;
    // Each folder is paired with the one file whose interrupted saves are looked for there.
    const std::pair<Folder, QString> files[] = {
        {Folder::Data, CoreDataStack::storeFileName},
        {Folder::State, QStringLiteral("notifications.json")},
        {Folder::Config, QStringLiteral("defaults.json")},
    };
    for (const auto& [kind, target] : files) {
        const QString folder = foundation::Bundle::folder(kind);
        if (const platform::Status made = foundation::makePrivateFolder(folder); !made.ok()) {
            // The store reports a data folder it cannot use, with its own words.
            foundation::SystemLog::write(made.error().toString());
            // Only this folder is skipped; the remaining ones are still handled.
            continue;
        }
        const QDir dir(folder);
        // The pattern is just a first sieve. It also matches a name like "defaults.json.bak", so
        // isTemporaryFileOf decides before anything is deleted.
        for (const QString& name : dir.entryList({target + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
            if (!foundation::isTemporaryFileOf(name, target))
                continue;
            if (QFile::remove(dir.filePath(name)))
                foundation::SystemLog::write(QStringLiteral("Removed %1, left by an interrupted save").arg(dir.filePath(name)));
        }
    }
}

bool installTranslations()
{
    return platform::foundation::installTranslations(QStringLiteral("quillory"), QStringLiteral(":/i18n"));
}

} // namespace quillory
