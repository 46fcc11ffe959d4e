/*
 * Tables of inputs and expected results for the string helpers: blank detection, two strengths of
 * percent encoding, cutting text at a pattern and turning part of an attributed string into a
 * link. Failure is part of each contract, so text that cannot be encoded, a pattern that is no
 * expression and a phrase that is not found each have a case.
 */
#include "toolkit/StringExtensions.h"

#include <gtest/gtest.h>

using namespace quillory;

namespace {

// Empty text counts as blank, line breaks do not, and a single other character is enough to make
// the whole text not blank.
TEST(IsBlank, SpacesAndTabsOnly)
{
    const struct {
        QString text;
        bool blank;
    } cases[] = {
        {QString(), true},
        {QStringLiteral(" "), true},
        {QStringLiteral(" \t \t"), true},
        {QStringLiteral("\u00A0"), true},   // a no-break space is a space
        {QStringLiteral("\u2003\t"), true}, // so is an em space
        {QStringLiteral("\n"), false},
        {QStringLiteral(" \r "), false},
        {QStringLiteral("\u00A0a"), false},
        {QStringLiteral(" a "), false},
        {QStringLiteral("\u200B"), false}, // zero-width space is a format character, not a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBlank(c.text), c.blank) << c.text.toStdString();
}

TEST(QueryEncoded, KeepsTheQueryCharactersAndEncodesTheRest)
{
    // The input is taken as plain text, so a percent sign is itself encoded: "a%20b" becomes
    // "a%2520b", and encoding twice changes the result. Separators such as ?, & and = stay, which
    // lets a whole address pass through, but # becomes %23 and so no longer starts a fragment.
    // Other characters go out as their UTF-8 bytes, four of them for U+1F600.
    const struct {
        QString text;
        const char* encoded;
    } cases[] = {
        {QStringLiteral("a b"), "a%20b"},
        {QStringLiteral("a%20b"), "a%2520b"},
        {QStringLiteral("mailto:support+quillory@example.com?subject=Quillory 1.0 (57)&body=Hi there"),
         "mailto:support+quillory@example.com?subject=Quillory%201.0%20(57)&body=Hi%20there"},
        {QStringLiteral("https://example.com/share?u=x&t=a#b"), "https://example.com/share?u=x&t=a%23b"},
        {QStringLiteral("-._~!$&'()*+,;=:@/?"), "-._~!$&'()*+,;=:@/?"},
        {QStringLiteral("\"<>\\^`{|}[]"), "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
        {QStringLiteral("\u00E9\u20AC"), "%C3%A9%E2%82%AC"},
        {QString::fromUcs4(U"\U0001F600"), "%F0%9F%98%80"},
        {QStringLiteral("line\nbreak"), "line%0Abreak"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        const auto encoded = queryEncoded(c.text);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(encoded.has_value()) << c.text.toStdString();
        EXPECT_EQ(*encoded, QString::fromUtf8(c.encoded));
    }
}

TEST(QueryEncoded, LoneSurrogateHasNoEncoding)
{
    // Half of a surrogate pair is no character and has no UTF-8 form. The whole call then gives no
    // value, even though the "x" beside it could be encoded.
    EXPECT_FALSE(queryEncoded(QString(QChar(0xD800)) + QStringLiteral("x")).has_value());
    EXPECT_FALSE(queryEncoded(QStringLiteral("x") + QChar(0xDC00)).has_value());
    EXPECT_FALSE(queryEncodedURL(QString(QChar(0xD800))).has_value());
}

TEST(ComponentEncoded, KeepsOnlyTheUnreservedCharacters)
{
    // Stricter than the query form: &, = and @ are encoded too, so a value cannot break out of its
    // field. "1 &cc=x@y" stays one value and does not add a cc field. Empty text gives empty text,
    // which differs from the missing value for a lone surrogate.
    const struct {
        QString text;
        std::optional<QString> encoded;
    } cases[] = {
        {QStringLiteral("Quillory for Linux"), QStringLiteral("Quillory%20for%20Linux")},
        {QStringLiteral("1 &cc=x@y"), QStringLiteral("1%20%26cc%3Dx%40y")},
        {QStringLiteral("-._~AZaz09"), QStringLiteral("-._~AZaz09")},
        {QStringLiteral("!$'()*+,;:/?#[]%"), QStringLiteral("%21%24%27%28%29%2A%2B%2C%3B%3A%2F%3F%23%5B%5D%25")},
        {QStringLiteral("\n\nVersion 1 (2)\n"), QStringLiteral("%0A%0AVersion%201%20%282%29%0A")},
        {QStringLiteral("\u00E9"), QStringLiteral("%C3%A9")},
        {QString(), QString()},
        {QString(QChar(0xDC00)), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(componentEncoded(c.text), c.encoded) << c.text.toStdString();
}

TEST(QueryEncodedURL, ParsesTheEncodedAddress)
{
    const auto url = queryEncodedURL(QStringLiteral("mailto:support+quillory@example.com?subject=A b"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), QStringLiteral("mailto"));
    // The fully encoded form is compared so that %20 stays visible; the plus sign passes through
    // unchanged.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), QStringLiteral("mailto:support+quillory@example.com?subject=A%20b"));
    const auto web = queryEncodedURL(QStringLiteral("https://example.com/a b"));
    ASSERT_TRUE(web.has_value());
    EXPECT_EQ(web->path(QUrl::FullyEncoded), QStringLiteral("/a%20b"));
    // Empty text gives no URL, although queryEncoded returns an empty string for it.
    EXPECT_FALSE(queryEncodedURL(QString()).has_value());
}

TEST(SubstringBeforeMatch, CutsAtTheFirstMatch)
{
    // The match itself is dropped along with what follows. In "Quillory 1.0 (57)" the pattern
    // matches the space at index 12, which leaves the first twelve characters. A match at the very
    // start leaves nothing, and no match leaves the text whole.
    const struct {
        const char* text;
        const char* pattern;
        const char* result;
    } cases[] = {
        {"Quillory 1.0 (57)", "\\s\\(", "Quillory 1.0"},
        {"abcabc", "b", "a"},
        {"abc", "^a", ""},
        {"abc", "x", "abc"},
        {"abc", "(", "abc"}, // not an expression: nothing matches
        {"", ".", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(substringBeforeMatchOf(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)),
                  QString::fromUtf8(c.result))
            << c.text << " / " << c.pattern;
}

} // namespace

#include "platform/graphics/AttributedString.h"

namespace {

using platform::graphics::AttributedString;
using platform::graphics::TextRange;

TEST(SetAsLink, LinksOnlyTheFirstOccurrence)
{
    AttributedString string(QStringLiteral("Mail us, or mail us later"));
    ASSERT_TRUE(setAsLink(string, QStringLiteral("mail us"), QStringLiteral("mailto:help+q@example.com?subject=A b")));
    TextRange range;
    // The lowercase phrase starts at index 12. The range filled in here is the run that shares
    // these attributes, so {12, 7} shows that the link covers exactly the phrase.
    const auto attributes = string.attributesAt(12, &range);
    ASSERT_TRUE(attributes.link.has_value());
    EXPECT_EQ(attributes.link->toString(QUrl::FullyEncoded), QStringLiteral("mailto:help+q@example.com?subject=A%20b"));
    EXPECT_EQ(range, (TextRange{12, 7}));
    EXPECT_FALSE(string.attributesAt(0).link.has_value()); // "Mail" differs in case
    // Index 20 is the "l" of "later", just past the phrase and the space after it.
    EXPECT_FALSE(string.attributesAt(20).link.has_value());
}

TEST(SetAsLink, MissingTextOrAddressChangesNothing)
{
    const AttributedString original(QStringLiteral("Rate Quillory"));
    // All three failing calls work on this one copy, so the final comparison shows that none of
    // them left a partial change: not the wrong case, not the address that cannot be encoded, not
    // the empty one.
    AttributedString string = original;
    EXPECT_FALSE(setAsLink(string, QStringLiteral("rate"), QStringLiteral("https://example.com")));
    EXPECT_FALSE(setAsLink(string, QStringLiteral("Rate"), QString(QChar(0xD800))));
    EXPECT_FALSE(setAsLink(string, QStringLiteral("Rate"), QString()));
    EXPECT_EQ(string, original);
}

} // namespace
