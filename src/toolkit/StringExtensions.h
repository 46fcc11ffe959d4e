#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace platform::graphics {
class AttributedString;
}

namespace quillory {

// True for the empty text and for blanks and tabs only (Unicode space separators
// count); a line break is not blank.
bool isBlank(const QString& text);

// Percent-encodes everything but the characters a URL query allows (ASCII letters,
// digits and -._~!$&'()*+,;=:@/?): a blank becomes %20, never "+", and "%" becomes
// %25. None for a text that is not valid Unicode (a lone surrogate).
std::optional<QString> queryEncoded(const QString& text);
// Percent-encodes everything but RFC 3986's unreserved characters (ASCII letters,
// digits and -._~): for one value inside a query, where "&", "=", "+" and "#" must not
// act. None for a text that is not valid Unicode.
std::optional<QString> componentEncoded(const QString& text);
// The URL parsed from queryEncoded(); none when encoding or parsing fails.
std::optional<QUrl> queryEncodedURL(const QString& text);

// The part of `text` before the first match of `pattern`; the whole text when
// nothing matches or the pattern is not a valid expression.
QString substringBeforeMatchOf(const QString& text, const QString& pattern);

// Links the first occurrence of `text` (case-sensitive) to queryEncodedURL(`linkURL`).
// False, and the string unchanged, when the text does not occur or the address has no
// URL.
bool setAsLink(platform::graphics::AttributedString& string, const QString& text, const QString& linkURL);

} // namespace quillory
