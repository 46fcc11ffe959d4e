/*
 * Answers what the program is called, where its executable lies, which system it runs on and which
 * XDG folders belong to it. The facts sit in one process-wide record, filled from compiled-in
 * values on first use and reached under a mutex. folder() takes the identifier from that record,
 * so replacing the facts also moves the program's own folders.
 */
#include "platform/foundation/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <mutex>

#ifndef QUILLORY_VERSION
// A definition given by the build must be a quoted literal, because QStringLiteral accepts nothing
// else.
#define QUILLORY_VERSION "1.0.0"
#endif
#ifndef QUILLORY_BUILD
#define QUILLORY_BUILD "1"
#endif

namespace platform::foundation {

namespace {

const QString kIdentifier = QStringLiteral("io.tessaly.Quillory");

BundleInfo compiledIn()
{
    BundleInfo info;
    info.name = QStringLiteral("Quillory");
    info.displayName = QStringLiteral("Quillory");
    info.shortVersion = QStringLiteral(QUILLORY_VERSION);
    info.buildNumber = QStringLiteral(QUILLORY_BUILD);
    info.identifier = kIdentifier;
    return info;
}

std::mutex& infoMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared record, so callers hold infoMutex() for as long as they use
// it.
BundleInfo& current()
{
    static BundleInfo info = compiledIn();
    return info;
}

// One value of os-release: unquoted, with the shell escapes it allows undone.
QString unquote(QString value)
{
    value = value.trimmed();
    // The length check comes first: front() and back() need a non-empty string, and a lone quote
    // is no pair.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front()) {
        const bool doubleQuoted = value.front() == QLatin1Char('"');
        value = value.mid(1, value.size() - 2);
        if (doubleQuoted) {
            QString out;
            for (qsizetype i = 0; i < value.size(); ++i) {
                // Drops the backslash and keeps what follows, so a\"b becomes a"b; a backslash at
                // the very end stays.
                if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                    ++i;
                out.append(value[i]);
            }
            value = out;
        }
    }
    return value;
}

} // namespace

BundleInfo Bundle::main()
{
    std::lock_guard lock(infoMutex());
    return current();
}

BundleInfo Bundle::setMain(BundleInfo info)
{
    std::lock_guard lock(infoMutex());
    // The swap leaves the old facts in the parameter, which a caller can pass back later to
    // restore them.
    std::swap(current(), info);
    return info;
}

QString Bundle::executablePath()
{
    // applicationFilePath() needs an application object; before one exists, the /proc link is
    // resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString Bundle::operatingSystemName()
{
    return operatingSystemName({QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")});
}

QString Bundle::operatingSystemName(const QStringList& files)
{
    // os-release(5): the first file that exists is used alone.
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream stream(&file);
        // Both limits bound the work on an oversized file.
        for (int lines = 0; lines < 200 && !stream.atEnd(); ++lines) {
            const QString line = stream.readLine(4096);
            if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
                const QString value = unquote(line.mid(12));
                if (!value.isEmpty())
                    return value;
            }
        }
        // A file that opened but named nothing still ends the search, leaving the default.
        break;
    }
    return QStringLiteral("Linux");
}

QString Bundle::baseFolder(Folder kind)
{
    const char* variable = "XDG_DATA_HOME";
    QString fallback = QStringLiteral("/.local/share");
    if (kind == Folder::Config) {
        variable = "XDG_CONFIG_HOME";
        fallback = QStringLiteral("/.config");
    } else if (kind == Folder::State) {
        variable = "XDG_STATE_HOME";
        fallback = QStringLiteral("/.local/state");
    }
    // The base directory rules: a relative value is to be ignored.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + fallback;
}

QString Bundle::folder(Folder kind)
{
    // Without a usable identifier the path would be the base folder shared with other programs, so
    // the compiled-in one steps in.
    const std::optional<QString> identifier = main().identifier;
    return baseFolder(kind) + QLatin1Char('/') + (identifier && !identifier->isEmpty() ? *identifier : kIdentifier);
}

} // namespace platform::foundation
