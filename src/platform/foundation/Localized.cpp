/*
 * Looks texts up through Qt's installed translators, keeps the loaded tables alive and fills
 * printf-like formats with arguments. Installing and removing change one shared list under one
 * mutex, while lookups go straight to QCoreApplication and leave that list alone. A plural lookup
 * settles only the wording: a "%d" in the text is still there afterwards, and formatLocalized()
 * can put the number in.
 */
#include "platform/foundation/Localized.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <limits>
#include <memory>
#include <mutex>

namespace platform::foundation {

namespace {

// Every text of the program lives in one context; the comment is not part of the key.
constexpr const char* kContext = "Localizable";

std::mutex& translatorsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Owns the installed translators. Read or change the list only while holding translatorsMutex().
std::vector<std::unique_ptr<QTranslator>>& translators()
{
    static std::vector<std::unique_ptr<QTranslator>> list;
    return list;
}

// translate() picks the plural form by an int, so the size of the number is capped: -5 gives 5 and
// 3000000000 gives 2147483647. The smallest qint64 has no positive counterpart, and negating it
// would overflow, so it is mapped to the largest value first.
int clampToInt(qint64 number)
{
    if (number < 0)
        number = number == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -number;
    return number > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(number);
}

QString integerText(qlonglong number)
{
    // The option is set on a local copy, so the program's default locale keeps its separators. In
    // an English locale 1234567 comes out as "1234567", not "1,234,567".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(number);
}

} // namespace

QString localized(const char* key, const char* comment)
{
    (void)comment;
    if (!key)
        return {};
    return QCoreApplication::translate(kContext, key);
}

QString localized(const QString& key, const QString& comment)
{
    (void)comment;
    // The named array has to outlive the call, because constData() points into it.
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate(kContext, utf8.constData());
}

QString localizedPlural(const QString& key, qint64 number, const QString& comment)
{
    (void)comment;
    const QByteArray utf8 = key.toUtf8();
    // Plural rules look at the size of the number, not its sign ("1 minute ago").
    QString text = QCoreApplication::translate(kContext, utf8.constData(), nullptr, clampToInt(number));
    // translate() with a number fills "%n"; our keys use "%d", so an untranslated key
    // comes back as it was.
    return text;
}

bool installTranslations(const QString& baseName, const QString& directory)
{
    std::lock_guard lock(translatorsMutex());
    auto& list = translators();
    // Qt holds plain pointers to installed translators, so each one is taken out before clear()
    // destroys it. A second call therefore replaces the tables instead of stacking them.
    for (auto& translator : list)
        QCoreApplication::removeTranslator(translator.get());
    list.clear();

    auto english = std::make_unique<QTranslator>();
    const bool haveEnglish = english->load(baseName + QStringLiteral("_en"), directory);
    if (haveEnglish) {
        // Qt searches the latest installed translator first, so English has to go in before the
        // local table. Moving the unique_ptr into the list does not move the translator, and the
        // pointer given to Qt stays valid.
        QCoreApplication::installTranslator(english.get());
        list.push_back(std::move(english));
    }
    const QLocale locale;
    if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
        auto local = std::make_unique<QTranslator>();
        if (local->load(locale, baseName, QStringLiteral("_"), directory)) {
            QCoreApplication::installTranslator(local.get());
            list.push_back(std::move(local));
        }
    }
    return haveEnglish;
}

void removeTranslations()
{
    std::lock_guard lock(translatorsMutex());
    for (auto& translator : translators())
        QCoreApplication::removeTranslator(translator.get());
    translators().clear();
}

// One pass from left to right that never rereads its output. With the arguments 3 and "x", "%2$@
// of %d" gives "x of 3": the positional specifier does not advance the sequential index, so "%d"
// still takes the first argument.
QString formatLocalized(const QString& format, const std::vector<QVariant>& arguments)
{
    QString out;
    out.reserve(format.size() + 16);
    std::size_t nextSequential = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            i += 2;
            continue;
        }
        // %[digits$][l|ll|q|z]conversion
        qsizetype j = i + 1;
        std::size_t position = 0;
        bool positional = false;
        {
            // Digits are read with a cursor of their own, and j moves on only when "$" follows a
            // number above zero. In "%5d" the "5" is thus taken as an unknown conversion, and the
            // text comes out unchanged. The limit in the loop keeps the value at 9999 or below, so
            // it cannot overflow.
            qsizetype k = j;
            std::size_t value = 0;
            while (k < n && format[k].isDigit() && format[k].unicode() < 128 && value < 1000) {
                value = value * 10 + static_cast<std::size_t>(format[k].unicode() - '0');
                ++k;
            }
            if (k > j && k < n && format[k] == QLatin1Char('$') && value > 0) {
                positional = true;
                position = value - 1;
                j = k + 1;
            }
        }
        // Length letters are skipped because integers are always read as 64 bits: "%lld" acts like
        // "%d".
        while (j < n && (format[j] == QLatin1Char('l') || format[j] == QLatin1Char('q') || format[j] == QLatin1Char('z')))
            ++j;
        // The format ended inside a specifier, so the rest is copied from its percent sign on:
        // "50%" stays "50%".
        if (j >= n) {
            out.append(format.mid(i));
            break;
        }
        const QChar conversion = format[j];
        const bool isText = conversion == QLatin1Char('@');
        const bool isInteger = conversion == QLatin1Char('d') || conversion == QLatin1Char('i') || conversion == QLatin1Char('u');
        const std::size_t index = positional ? position : nextSequential;
        bool filled = false;
        if ((isText || isInteger) && index < arguments.size()) {
            const QVariant& argument = arguments[index];
            if (isText) {
                out.append(argument.toString());
                filled = true;
            } else {
                bool ok = false;
                const qlonglong number = argument.toLongLong(&ok);
                // A string is refused for an integer conversion even when its text is a number.
                if (ok && argument.typeId() != QMetaType::QString) {
                    out.append(integerText(number));
                    filled = true;
                }
            }
        }
        if (filled) {
            if (!positional)
                ++nextSequential;
        } else {
            // Left as it stands; a sequential specifier still takes its place in line.
            out.append(format.mid(i, j - i + 1));
            // With the arguments "a" and "b", "%d %@" gives "%d b": the refused "a" is used up,
            // and later specifiers keep their own arguments.
            if (!positional && (isText || isInteger))
                ++nextSequential;
        }
        i = j + 1;
    }
    return out;
}

} // namespace platform::foundation
