/*
 * Turns starting at login on or off by writing or removing a desktop entry in the user's autostart
 * folder. setEnabled() checks the identifier, looks for a system entry of the same name and then
 * either deletes the user's file or writes the text from entryText(). That text rests on
 * execValue(), which quotes the program's path in two layers. No state is kept in memory: the
 * files are the state.
 */
#include "platform/services/LoginItems.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::services {

namespace {

using foundation::SystemLog::write;
using platform::Status;

// Characters that make the Desktop Entry rules quote an argument.
bool isReserved(QChar c)
{
    return QStringView(u" \t\n\"'\\><~|&;$*?#()`").contains(c);
}

// A newline in the path would end the Exec line and let the rest be read as another key, so
// execValue() refuses such paths outright instead of escaping them.
bool hasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The string escapes every value of type string takes, applied last.
QString stringEscaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

} // namespace

namespace LoginItems {

QString userAutostartFolder()
{
    return QDir::cleanPath(foundation::Bundle::baseFolder(foundation::Bundle::Folder::Config) + QStringLiteral("/autostart"));
}

QStringList systemAutostartFolders()
{
    QStringList folders;
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders << QDir::cleanPath(dir + QStringLiteral("/autostart"));
    }
    // Also reached when the variable is set but holds nothing except relative paths.
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg/autostart");
    return folders;
}

std::optional<QString> execValue(const QString& program)
{
    if (!QDir::isAbsolutePath(program) || hasControlCharacter(program))
        return std::nullopt;
    bool quote = false;
    QString argument;
    for (QChar c : program) {
        quote = quote || isReserved(c);
        // Inside quotes these four need a backslash, and stringEscaped() then doubles it: /opt/a$b
        // becomes "/opt/a\$b" here and "/opt/a\\$b" in the file. A backslash in the path ends up
        // as four.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            argument += u'\\';
        // A single percent sign would start a field code such as %f.
        if (c == u'%')
            argument += u'%';
        argument += c;
    }
    // Without a reserved character nothing was backslashed, only "%" doubled.
    if (quote)
        argument = u'"' + argument + u'"';
    return stringEscaped(argument);
}

std::optional<QByteArray> entryText(const QString& program, bool hidden)
{
    const auto exec = execValue(program);
    if (!exec)
        return std::nullopt;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillory\nExec=") + *exec + u'\n';
    if (hidden)
        text += QStringLiteral("Hidden=true\n");
    return text.toUtf8();
}

bool setEnabled(const QString& identifier, bool on)
{
    const QString fileName = identifier + QStringLiteral(".desktop");
    // The identifier becomes a file name: a slash would lead out of the autostart folder, and a
    // leading dot would make a hidden file.
    if (identifier.isEmpty() || identifier.contains(u'/') || identifier.startsWith(u'.')) {
        write(QStringLiteral("Login item: “%1” is not an identifier").arg(identifier));
        return false;
    }
    const QString folder = userAutostartFolder();
    const QString path = folder + u'/' + fileName;

    bool systemEntry = false;
    for (const QString& dir : systemAutostartFolders())
        systemEntry = systemEntry || QFileInfo::exists(dir + u'/' + fileName);

    if (!on && !systemEntry) {
        // exists() follows links, so a dangling link looks missing; the second test catches it and
        // lets it be removed.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        QFile file(path);
        if (!file.remove()) {
            write(QStringLiteral("Login item: %1 could not be removed: %2").arg(path, file.errorString()));
            return false;
        }
        return true;
    }

    const QString program = foundation::Bundle::executablePath();
    // With the item off, this point is reached only when a system entry exists, so the user's
    // entry is written as hidden to mask it. Turning the item on later overwrites that file
    // without the Hidden line.
    const auto text = entryText(program, !on);
    if (!text) {
        write(QStringLiteral("Login item: the program's path cannot start at login: %1").arg(program));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        write(QStringLiteral("Login item: the folder %1 could not be made").arg(folder));
        return false;
    }
    const Status written = foundation::writeFileAtomically(path, *text, foundation::FileAccess::Shared);
    if (!written) {
        write(QStringLiteral("Login item: %1").arg(written.error().toString()));
        return false;
    }
    return true;
}

} // namespace LoginItems

} // namespace platform::services
