/*
 * Checks how time spans and times of day are turned into text. Spans are tested first with the
 * bare translation keys, then with the English table and its plurals, then under several locales
 * and with extreme numbers. Translations and the default locale are shared by the whole process,
 * so each test sets the state it needs and those that change the locale have it restored
 * afterwards. Tests that depend on the current time use a manual clock.
 */
#include "core/EntryPoint.h"
#include "platform/foundation/Localized.h"
#include "support/ManualClockFixture.h"
#include "toolkit/TimeFormatter.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quillory::TimeFormatter;

namespace {

// One span and its text in the three styles: single letters, abbreviations and full words.
// Negative seconds mean a time in the past.
struct SpanCase {
    double seconds;
    const char* style1;
    const char* style2;
    const char* style3;
};

// With every key standing for itself.
class SpanWithoutTable : public ::testing::TestWithParam<SpanCase> {
protected:
    // Without a table no plural form is chosen, which is why the expected texts below read "1
    // seconds" and "1 hours".
    void SetUp() override { platform::foundation::removeTranslations(); }
};

TEST_P(SpanWithoutTable, EachStyle)
{
    const SpanCase& c = GetParam();
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    // Converts to whole milliseconds before adding, so fractions survive: 59.5 becomes 59500 and
    // -0.4 becomes -400.
    const QDateTime end = start.addMSecs(static_cast<qint64>(std::llround(c.seconds * 1000)));
    EXPECT_EQ(TimeFormatter::remainingTimeString(start, end, 1), QString::fromUtf8(c.style1));
    EXPECT_EQ(TimeFormatter::remainingTimeString(start, end, 2), QString::fromUtf8(c.style2));
    EXPECT_EQ(TimeFormatter::remainingTimeString(start, end, 3), QString::fromUtf8(c.style3));
    // Style numbers outside 1 to 3, here 0 and 7, give the full words of style 3.
    EXPECT_EQ(TimeFormatter::remainingTimeString(start, end, 0), QString::fromUtf8(c.style3));
    EXPECT_EQ(TimeFormatter::remainingTimeString(start, end, 7), QString::fromUtf8(c.style3));
}

// The span is first rounded to whole seconds, halves away from zero: 59.5 becomes 60 and reads
// "1m", -0.5 becomes 1 second ago, and -0.4 becomes 0 with no "ago". Smaller units are then cut
// off, not rounded, so 61 is still "1m" and 3659 is "1h". Seconds appear only below a minute, a
// zero minute part is left out, and hours never turn into days: 90000 / 3600 gives 25h.
INSTANTIATE_TEST_SUITE_P(
    Table, SpanWithoutTable,
    ::testing::Values(SpanCase{0, "0s", "0sec", "0 seconds"}, SpanCase{0.4, "0s", "0sec", "0 seconds"},
                      SpanCase{0.5, "1s", "1sec", "1 seconds"}, SpanCase{59, "59s", "59sec", "59 seconds"},
                      SpanCase{59.5, "1m", "1min", "1 minutes"}, SpanCase{60, "1m", "1min", "1 minutes"},
                      SpanCase{61, "1m", "1min", "1 minutes"}, SpanCase{3599, "59m", "59min", "59 minutes"},
                      SpanCase{3600, "1h", "1hrs", "1 hours"}, SpanCase{3659, "1h", "1hrs", "1 hours"},
                      SpanCase{3660, "1h 1m", "1hrs 1min", "1 hours 1 minutes"},
                      SpanCase{5400, "1h 30m", "1hrs 30min", "1 hours 30 minutes"},
                      SpanCase{90000, "25h", "25hrs", "25 hours"}, SpanCase{-0.4, "0s", "0sec", "0 seconds"},
                      SpanCase{-0.5, "1s ago", "1sec ago", "1 seconds ago"},
                      SpanCase{-30, "30s ago", "30sec ago", "30 seconds ago"},
                      SpanCase{-60, "1m ago", "1min ago", "1 minutes ago"},
                      SpanCase{-3700, "1h 1m ago", "1hrs 1min ago", "1 hours 1 minutes ago"},
                      SpanCase{-90000, "25h ago", "25hrs ago", "25 hours ago"},
                      SpanCase{36000000, "10000h", "10000hrs", "10000 hours"}));

// The program's English table: singular or plural by number.
class WithEnglishTable : public ::testing::Test {
protected:
    // Fatal in set-up, so a missing table skips the test body and does not produce a string of
    // misleading text mismatches.
    void SetUp() override { ASSERT_TRUE(quillory::installTranslations()); }
    void TearDown() override
    {
        // The default locale belongs to the process, so it is put back here for tests that run
        // later.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        platform::foundation::removeTranslations();
    }
};

TEST_F(WithEnglishTable, PluralByNumber)
{
    // Each unit picks its form from its own number: 3660 is one hour and one minute, 7320 is two
    // of each, and zero takes the plural.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{1, "1 second"}, {2, "2 seconds"}, {0, "0 seconds"}, {60, "1 minute"}, {3660, "1 hour 1 minute"},
                 {7320, "2 hours 2 minutes"}, {-1, "1 second ago"}, {-3700, "1 hour 1 minute ago"}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeFormatter::spanString(c.seconds, 3), QString::fromUtf8(c.text)) << c.seconds;
    // With the table even the abbreviation has a singular, where the bare key gave "1hrs".
    EXPECT_EQ(TimeFormatter::spanString(3600, 2), QStringLiteral("1hr"));
    EXPECT_EQ(TimeFormatter::spanString(3660, 1), QStringLiteral("1h 1m"));
}

// Past is the sign of the span, whatever minus sign the locale writes.
TEST_F(WithEnglishTable, PastSpansInEveryLocale)
{
    // Some of these locales write negative numbers with U+2212 instead of a hyphen, so a sign
    // searched for in formatted text could be missed. The 10000-hour cases also show that no
    // thousands separator is inserted, even in German.
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        double seconds;
        const char* text;
    } cases[] = {
        {QLocale::Swedish, QLocale::Sweden, -90, "1 minute ago"},
        {QLocale::Finnish, QLocale::Finland, -3700, "1 hour 1 minute ago"},
        {QLocale::NorwegianBokmal, QLocale::Norway, -30, "30 seconds ago"},
        {QLocale::English, QLocale::UnitedStates, -7200, "2 hours ago"},
        {QLocale::German, QLocale::Germany, -36000000, "10000 hours ago"},
        {QLocale::German, QLocale::Germany, 36000000, "10000 hours"},
        {QLocale::Swedish, QLocale::Sweden, 90, "1 minute"},
    };
    for (const auto& c : cases) {
        // The formatter takes no locale argument, so the default has to be switched before the
        // call.
        QLocale::setDefault(QLocale(c.language, c.territory));
        const QString text = TimeFormatter::spanString(c.seconds, 3);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << QLocale().name().toStdString();
        // No minus sign may be left in the text, since "ago" already tells the direction.
        EXPECT_FALSE(text.contains(QChar(0x2212)));
    }
    // Locale digits are the locale's own.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // U+0662 is the Arabic-Indic digit two; the words stay English because they come from the
    // table.
    EXPECT_EQ(TimeFormatter::spanString(-2, 1), QStringLiteral("\u0662s ago"));
}

TEST(TimeFormatterEdges, NonFiniteAndHugeSpansSaturate)
{
    platform::foundation::removeTranslations();
    // A span that is not a number is treated as zero.
    EXPECT_EQ(TimeFormatter::spanString(std::nan(""), 1), QStringLiteral("0s"));
    // Spans too large for a 64-bit count of seconds stop at its limit, here as whole hours. Only
    // the start is compared, which leaves a minute part after it open.
    const QString max = QString::number(std::numeric_limits<qint64>::max() / 3600) + QStringLiteral("h");
    EXPECT_TRUE(TimeFormatter::spanString(std::numeric_limits<double>::infinity(), 1).startsWith(max));
    EXPECT_TRUE(TimeFormatter::spanString(1e300, 1).startsWith(max));
    EXPECT_TRUE(TimeFormatter::spanString(-std::numeric_limits<double>::infinity(), 1).endsWith(QStringLiteral(" ago")));
    // Two invalid dates count as no distance at all and give an ordinary zero text.
    EXPECT_EQ(TimeFormatter::remainingTimeString(QDateTime(), QDateTime(), 3), QStringLiteral("0 seconds"));
}

class TimeOfDay : public testsupport::ManualClockTest {
protected:
    // The time test below switches to German, so the default locale is put back for whatever runs
    // next.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(TimeOfDay, AbsoluteTimesInTheLocalZoneAndLocale)
{
    platform::foundation::removeTranslations();
    // 13:45 UTC is 15:45 in Berlin in summer.
    const QDateTime date(QDate(2026, 7, 1), QTime(13, 45), Qt::UTC);
    // Only the start and end are compared, because the space before PM can be a plain or a special
    // one depending on the locale data.
    const QString us = TimeFormatter::absoluteTimeString(date);
    EXPECT_TRUE(us.startsWith(QStringLiteral("3:45"))) << us.toStdString();
    EXPECT_TRUE(us.endsWith(QStringLiteral("PM"))) << us.toStdString();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TimeFormatter::absoluteTimeString(date), QStringLiteral("15:45"));
    // No date gives empty text, whereas an empty time passed to the "at" form still gets its
    // prefix and space.
    EXPECT_EQ(TimeFormatter::absoluteTimeString(std::nullopt), QString());
    EXPECT_EQ(TimeFormatter::atAbsoluteTimeString(QStringLiteral("15:45")), QStringLiteral("at 15:45"));
    EXPECT_EQ(TimeFormatter::atAbsoluteTimeString(QString()), QStringLiteral("at "));
    // A time text is never read as a format.
    EXPECT_EQ(TimeFormatter::atAbsoluteTimeString(QStringLiteral("%@ %d")), QStringLiteral("at %@ %d"));
}

TEST_F(TimeOfDay, RemainingUntilReadsTheClock)
{
    platform::foundation::removeTranslations();
    const QDateTime due = clock.now().addSecs(5400);
    // The wrapped date selects the form that takes no start and measures from the clock: 5400
    // seconds are 1 hour 30 minutes.
    EXPECT_EQ(TimeFormatter::remainingTimeString(std::optional<QDateTime>(due)), QStringLiteral("1 hours 30 minutes"));
    // Moves the clock to 61 seconds past the due time; the odd second is cut off, which leaves "1
    // minutes ago".
    clock.advance(5400 + 61);
    EXPECT_EQ(TimeFormatter::remainingTimeString(std::optional<QDateTime>(due)), QStringLiteral("1 minutes ago"));
    // Without a due date there is nothing to measure, so the text is empty.
    EXPECT_EQ(TimeFormatter::remainingTimeString(std::optional<QDateTime>()), QString());
}

TEST(DefaultTimerTitle, FullWordsSpanFromStartToDue)
{
    platform::foundation::removeTranslations();
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(TimeFormatter::defaultTimerTitle(start, start.addSecs(5400)), QStringLiteral("1 hours 30 minutes timer"));
    // A due time before the start is not rejected: the past form simply goes into the title.
    EXPECT_EQ(TimeFormatter::defaultTimerTitle(start, start.addSecs(-60)), QStringLiteral("1 minutes ago timer"));
    // Installing the table midway makes the next title use the singular "1 hour". It is removed
    // again at the end so that later tests do not inherit it.
    ASSERT_TRUE(quillory::installTranslations());
    EXPECT_EQ(TimeFormatter::defaultTimerTitle(start, start.addSecs(3600)), QStringLiteral("1 hour timer"));
    platform::foundation::removeTranslations();
}

} // namespace
