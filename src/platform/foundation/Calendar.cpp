#include "platform/foundation/Calendar.h"

namespace platform::foundation {

Calendar Calendar::current() { return Calendar(QTimeZone::systemTimeZone()); }

Calendar::Calendar(QTimeZone zone) : m_zone(zone.isValid() ? std::move(zone) : QTimeZone::utc()) {}

std::optional<QDateTime> Calendar::date(const DateComponents& c) const
{
    if (!c.year || !c.month || !c.day)
        return std::nullopt;
    const QDate day(*c.year, *c.month, *c.day);
    const QTime time(c.hour.value_or(0), c.minute.value_or(0), c.second.value_or(0));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // The wall time read as if it were UTC, then shifted by each offset the zone has
    // around it; an offset that holds at its own instant is a real reading.
    const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
    auto offsetAt = [this](qint64 secs) {
        return qint64(m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc())));
    };
    const qint64 before = offsetAt(wall - 86400), after = offsetAt(wall + 86400);
    std::optional<qint64> best;
    for (const qint64 offset : {before, after}) {
        const qint64 instant = wall - offset;
        if (offsetAt(instant) == offset && (!best || instant < *best))
            best = instant;
    }
    // In a gap no reading holds: the offset before the change moves the time forward.
    const qint64 instant = best ? *best : wall - before;
    return QDateTime::fromSecsSinceEpoch(instant, QTimeZone::utc());
}

DateComponents Calendar::components(const QDateTime& date) const
{
    const QDateTime local = date.toTimeZone(m_zone);
    DateComponents c;
    c.era = local.date().year() > 0 ? 1 : 0;
    c.year = local.date().year();
    c.month = local.date().month();
    c.day = local.date().day();
    c.hour = local.time().hour();
    c.minute = local.time().minute();
    c.second = local.time().second();
    return c;
}

} // namespace platform::foundation
