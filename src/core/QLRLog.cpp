/*
 * Formats trace lines and sends them to the system log. There are two ways in: log tests the
 * enableLogging default itself, while logFromSource relies on the QLR_LOG macro having tested it.
 * Both build their text with line, and logFromSource first gets the type from the compiler's
 * function signature through typeName.
 */
#include "core/QLRLog.h"

#include "core/DefaultsManager.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/SystemLog.h"

#include <cstring>

namespace quillory {

bool QLRLog::isEnabled()
{
    // The key's text never changes, so its reference is kept; the value is looked up anew each
    // time.
    static const QString& key = DefaultsManager::enableLogging();
    return platform::foundation::Defaults::standard().boolForKey(key);
}

QString QLRLog::line(const std::optional<QString>& message, const std::optional<QString>& type,
                     std::optional<int> line, const std::optional<QString>& function)
{
    QString text;
    text.reserve(64);
    text += type.value_or(QString());
    text += QLatin1Char(' ');
    text += QString::number(line.value_or(-1));
    text += QLatin1String(": ");
    text += function.value_or(QString());
    text += QLatin1Char(' ');
    text += message.value_or(QString());
    return text;
}

void QLRLog::log(const std::optional<QString>& message, const std::optional<QString>& type,
                 std::optional<int> line, const std::optional<QString>& function)
{
    if (!isEnabled())
        return;
    // The class name is needed because the parameter line hides the method of that name.
    platform::foundation::SystemLog::write(QLRLog::line(message, type, line, function));
}

QString QLRLog::typeName(const char* prettyFunction, const char* function)
{
    if (!prettyFunction || !function || !*function)
        return {};
    const std::string pretty(prettyFunction);
    // The leading "::" and the "(" keep the search from matching part of a longer name. A function
    // outside any scope has no match and gives an empty type.
    const std::string needle = std::string("::") + function + "(";
    const std::size_t at = pretty.find(needle);
    if (at == std::string::npos)
        return {};
    // Walk back over the qualified name to the blank that ends the return type.
    std::size_t begin = at;
    // Counts brackets while reading backwards, so a closing one opens a level. The blank in
    // "Box<unsigned int>" is thus not taken for the end of the return type. A constructor has no
    // return type, and the walk runs to the start.
    int depth = 0;
    while (begin > 0) {
        const char c = pretty[begin - 1];
        if (c == '>' || c == ')')
            ++depth;
        else if (c == '<' || c == '(')
            --depth;
        else if (c == ' ' && depth == 0)
            break;
        --begin;
    }
    std::string qualified = pretty.substr(begin, at - begin);
    // "quillory::AppDelegate" loses its first 10 characters, the length of "quillory::", and
    // becomes "Quillory::AppDelegate". A free function in the namespace leaves just "quillory",
    // handled below.
    if (qualified.rfind("quillory::", 0) == 0)
        qualified = "Quillory::" + qualified.substr(10);
    else if (qualified == "quillory")
        qualified = "Quillory";
    QString result = QString::fromStdString(qualified);
    result.replace(QLatin1String("::"), QLatin1String("."));
    return result;
}

void QLRLog::logFromSource(const QString& message, const char* prettyFunction, const char* function, int line)
{
    platform::foundation::SystemLog::write(QLRLog::line(message, typeName(prettyFunction, function), line,
                                                        function ? QString::fromUtf8(function) : QString()));
}

} // namespace quillory
