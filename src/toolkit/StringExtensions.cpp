/*
 * Tests, encodes, cuts and links text. Both encoders share one loop and differ only in the
 * predicate that says which characters stay. An encoding failure travels upwards as an empty
 * optional: from the loop to queryEncodedURL() and on to setAsLink(), which then returns false
 * before touching the string.
 */
#include "toolkit/StringExtensions.h"

#include "platform/graphics/AttributedString.h"

#include <QRegularExpression>

namespace quillory {

namespace {

bool isBlankCharacter(QChar c)
{
    // The tab is named separately because Unicode classes it as a control character, not as a
    // space separator.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// "%" is not in the list, so text that is already encoded gets encoded again: "%20" becomes
// "%2520". "#" is missing too, so it becomes "%23" and cannot start a fragment.
bool isQueryAllowed(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'-': case u'.': case u'_': case u'~': case u'!': case u'$': case u'&': case u'\'':
    case u'(': case u')': case u'*': case u'+': case u',': case u';': case u'=': case u':':
    case u'@': case u'/': case u'?':
        return true;
    default:
        return false;
    }
}

bool isUnreserved(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'.' || c == u'_' || c == u'~';
}

// Percent-encodes, as UTF-8, every character `keep` does not allow.
std::optional<QString> percentEncoded(const QString& text, bool (*keep)(char16_t))
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Three places per character suffice for ASCII, where one byte becomes "%XX"; other characters
    // can need more, and the string then grows by itself.
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (keep(c)) {
            out.append(QChar(c));
            continue;
        }
        char32_t code = c;
        // A character beyond U+FFFF takes two UTF-16 units that must be encoded together: D83D
        // DE00 joins to U+1F600 and gives "%F0%9F%98%80".
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return std::nullopt;
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            // Skips the low half just used; otherwise the next pass would see it as a lone
            // surrogate and fail.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return std::nullopt;
        }
        const QByteArray utf8 = QString::fromUcs4(&code, 1).toUtf8();
        for (char byte : utf8) {
            // Plain char may be signed, and a byte such as 0xC3 would then give a negative index
            // into `hex`.
            const auto b = static_cast<unsigned char>(byte);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

} // namespace

bool isBlank(const QString& text)
{
    for (QChar c : text) {
        if (!isBlankCharacter(c))
            return false;
    }
    return true;
}

std::optional<QString> queryEncoded(const QString& text)
{
    return percentEncoded(text, isQueryAllowed);
}

std::optional<QString> componentEncoded(const QString& text)
{
    return percentEncoded(text, isUnreserved);
}

std::optional<QUrl> queryEncodedURL(const QString& text)
{
    const auto encoded = queryEncoded(text);
    if (!encoded)
        return std::nullopt;
    // Strict mode rejects malformed input instead of repairing it. Empty text is turned away by
    // the isEmpty() test below.
    QUrl url(*encoded, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

QString substringBeforeMatchOf(const QString& text, const QString& pattern)
{
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return text;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return text;
    // A match at the very start gives an empty result, unlike no match, which gives the whole
    // text.
    return text.left(match.capturedStart());
}

bool setAsLink(platform::graphics::AttributedString& string, const QString& text, const QString& linkURL)
{
    const qsizetype at = string.string().indexOf(text);
    // indexOf() finds an empty text at 0, so emptiness needs its own test to avoid a link of zero
    // length.
    if (at < 0 || text.isEmpty())
        return false;
    const auto url = queryEncodedURL(linkURL);
    if (!url)
        return false;
    string.setLink(*url, static_cast<int>(at), static_cast<int>(text.size()));
    return true;
}

} // namespace quillory
