/*
 * Turns spans and times of day into localised text. The date overloads reduce their input to
 * seconds and pass it to spanString(), which rounds once, splits the magnitude into units and has
 * each unit worded through the translation table. Rounding comes before splitting, so 59.6 seconds
 * reads as one minute and not as sixty seconds.
 */
#include "toolkit/TimeFormatter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Localized.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace quillory {

using platform::foundation::formatLocalized;
using platform::foundation::localized;
using platform::foundation::localizedPlural;

namespace {

enum class TimeUnit { hours, minutes, seconds };

QString unitString(qint64 number, TimeUnit unit, int style)
{
    const char* name = nullptr;
    switch (unit) {
    case TimeUnit::hours:
        name = style == 1 ? "h" : style == 2 ? "hrs" : "hours";
        break;
    case TimeUnit::minutes:
        name = style == 1 ? "m" : style == 2 ? "min" : "minutes";
        break;
    case TimeUnit::seconds:
        name = style == 1 ? "s" : style == 2 ? "sec" : "seconds";
        break;
    }
    // The finished key, such as "%dhrs" for style 2 or "%d hours" for style 3, is what gets looked
    // up, so a changed unit name or space needs the matching table entry.
    QString key = QStringLiteral("%d");
    if (style != 1 && style != 2)
        key += QLatin1Char(' ');
    key += QLatin1String(name);
    return formatLocalized(localizedPlural(key, number), {QVariant::fromValue<qlonglong>(number)});
}

// Whole seconds, halves away from zero; out-of-range values saturate, NaN is 0.
qint64 roundedSeconds(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    const double rounded = std::round(seconds);
    // Converting a double outside the integer's range is undefined behaviour, so both limits are
    // tested before the cast.
    constexpr double limit = 9223372036854774784.0; // the largest double below 2^63
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    // Stops at the negated maximum, not the minimum, because spanString() negates the result and
    // the minimum has no positive counterpart.
    if (rounded <= -limit)
        return -std::numeric_limits<qint64>::max();
    return static_cast<qint64>(rounded);
}

} // namespace

QString TimeFormatter::spanString(double seconds, int style)
{
    const qint64 n = roundedSeconds(seconds);
    // Past or not is the sign of the span, never a "-" in the text: some locales
    // write their minus as U+2212, and a translation may contain a hyphen.
    const bool past = n < 0;
    const qint64 magnitude = past ? -n : n;
    // For 3725 seconds this gives 1 hour, 2 minutes and 5 seconds, shown in style 1 as "1h 2m"
    // before translation: seconds are dropped once a larger unit is present.
    const qint64 hours = magnitude / 3600;
    const qint64 minutes = (magnitude - hours * 3600) / 60;
    const qint64 secs = magnitude % 60;

    QString text;
    if (hours != 0)
        text = unitString(hours, TimeUnit::hours, style);
    if (minutes != 0) {
        if (hours != 0)
            text += QLatin1Char(' ');
        // With no hours this starts the text; otherwise it follows the space added above.
        text += unitString(minutes, TimeUnit::minutes, style);
    } else if (hours == 0) {
        // Reached only under a minute, so a span of 0 still yields text, "0s" in style 1. A whole
        // hour skips this and shows the hours alone.
        text = unitString(secs, TimeUnit::seconds, style);
    }
    if (!past)
        return text;
    return formatLocalized(localized("%@ ago", "{2 minutes 3 seconds} ago"), {text});
}

QString TimeFormatter::remainingTimeString(const QDateTime& from, const QDateTime& to, int style)
{
    // An invalid date on either side counts as a span of 0. Dividing as a double keeps the
    // fraction for rounding: 1500 ms is 1.5 and becomes 2 seconds.
    const double seconds = (from.isValid() && to.isValid()) ? static_cast<double>(from.msecsTo(to)) / 1000.0 : 0.0;
    return spanString(seconds, style);
}

QString TimeFormatter::remainingTimeString(const std::optional<QDateTime>& until)
{
    if (!until)
        return {};
    return remainingTimeString(platform::foundation::Clock::current().now(), *until, 3);
}

QString TimeFormatter::absoluteTimeString(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return {};
    // Converted to local time first, so a date held in UTC shows the user's clock time.
    return QLocale().toString(date->toLocalTime().time(), QLocale::ShortFormat);
}

QString TimeFormatter::atAbsoluteTimeString(const QString& time)
{
    return formatLocalized(localized("at %@", "at {absolute time}"), {time});
}

QString TimeFormatter::defaultTimerTitle(const QDateTime& startDate, const QDateTime& dueDate)
{
    return formatLocalized(localized("%@ timer", "{X hours Y minutes} timer"),
                           {remainingTimeString(startDate, dueDate, 3)});
}

} // namespace quillory
