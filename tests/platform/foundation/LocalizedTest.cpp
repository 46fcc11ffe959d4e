/*
 * Checks how format strings are filled, what a text without a translation gives, and that the
 * facts about the bundle can be replaced. Formatting runs from a table of cases, compared as whole
 * strings. The default locale and the main bundle are shared by the process, so the tests that
 * change them keep the earlier value and put it back.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace platform::foundation;

namespace {

struct FormatCase {
    const char* format;
    // Variants keep the argument's type, which decides the result: the number 42 fills "%@", but
    // the text "12" does not fill "%d".
    std::vector<QVariant> arguments;
    const char* expected;
};

class FormatLocalized : public ::testing::TestWithParam<FormatCase> {};

// Plain conversions take arguments in order, numbered ones by position from 1: "%2$@ then %1$@"
// with a and b gives "b then a".
TEST_P(FormatLocalized, FillsOnlyTheGivenArguments)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatLocalized(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatLocalized,
    ::testing::Values(
        FormatCase{"%@ timer", {QStringLiteral("1 hours 30 minutes")}, "1 hours 30 minutes timer"},
        // A substituted text is never read as a format.
        FormatCase{"%@ ago", {QStringLiteral("%d%@%n%s%%")}, "%d%@%n%s%% ago"},
        FormatCase{"%d hours", {qint64(12345)}, "12345 hours"}, // no grouping
        FormatCase{"%d minutes", {-5}, "-5 minutes"},
        FormatCase{"%ld and %lld and %i", {1, 2, 3}, "1 and 2 and 3"},
        FormatCase{"%2$@ then %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b then a"},
        FormatCase{"%1$d/%1$d", {7}, "7/7"},
        FormatCase{"100%% sure", {}, "100% sure"},
        // Missing arguments and unknown conversions stay as they stand.
        FormatCase{"%@ and %@", {QStringLiteral("one")}, "one and %@"},
        FormatCase{"%3$@", {QStringLiteral("one")}, "%3$@"},
        FormatCase{"%s %x %n %f", {QStringLiteral("a")}, "%s %x %n %f"},
        FormatCase{"trailing %", {}, "trailing %"},
        FormatCase{"%d", {QStringLiteral("12")}, "%d"}, // a text is not taken as a number
        FormatCase{"%@", {42}, "42"},
        FormatCase{"", {QStringLiteral("x")}, ""}));

TEST(Localized, MissingTranslationGivesTheKeyWhateverTheComment)
{
    EXPECT_EQ(localized("Quit", "menu item"), QStringLiteral("Quit"));
    EXPECT_EQ(localized(QStringLiteral("at %@"), QStringLiteral("at {absolute time}")), QStringLiteral("at %@"));
    // The key comes back unfilled even with a count: "%d" is not replaced by 1.
    EXPECT_EQ(localizedPlural(QStringLiteral("%d widgets"), 1), QStringLiteral("%d widgets"));
    // A null key gives an empty text; QString compares null and empty as equal.
    EXPECT_EQ(localized(static_cast<const char*>(nullptr)), QString());
}

TEST(Localized, IntegersFollowTheLocaleWithoutGrouping)
{
    // A default-constructed QLocale copies the current default, so it must be taken before the
    // change.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const QString text = formatLocalized(QStringLiteral("%d"), {-12345});
    // Put back before the check, with the text already formatted under Swedish rules. Those use
    // U+2212 as the minus sign, not the ASCII hyphen.
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QString(QChar(0x2212)) + QStringLiteral("12345"));
}

TEST(Bundle, FactsAreInjectable)
{
    const BundleInfo original = Bundle::main();
    EXPECT_EQ(original.identifier, QStringLiteral("io.tessaly.Quillory"));
    EXPECT_TRUE(original.shortVersion.has_value());

    BundleInfo replaced;
    replaced.name = QStringLiteral("Timer");
    // setMain returns the bundle it replaces, which is what allows it to be restored below.
    const BundleInfo previous = Bundle::setMain(replaced);
    EXPECT_EQ(Bundle::main().name, QStringLiteral("Timer"));
    // Not set in the replacement, so a number here would have leaked from the original.
    EXPECT_FALSE(Bundle::main().buildNumber.has_value());
    Bundle::setMain(previous);
    EXPECT_EQ(Bundle::main().name, original.name);
    EXPECT_FALSE(Bundle::operatingSystemName().isEmpty());
}

} // namespace
