#include "platform/reminders/Reminder.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <libical/ical.h>

#include <memory>

namespace platform::reminders::ics {
namespace {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

void quietErrors()
{
    // A damaged file must never abort the program.
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)once;
}

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

QString tzidOf(icalproperty* p)
{
    icalparameter* param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    return param ? text(icalparameter_get_tzid(param)) : QString();
}

DateComponents componentsOf(const icaltimetype& t)
{
    DateComponents c;
    c.era = 1;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    if (!t.is_date) {
        c.hour = t.hour;
        c.minute = t.minute;
        c.second = t.second;
    }
    return c;
}

QDateTime utcDateOf(const icaltimetype& t)
{
    const time_t secs = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
    return QDateTime::fromSecsSinceEpoch(qint64(secs), QTimeZone::utc());
}

std::optional<DateComponents> readDate(icalcomponent* todo, icalproperty_kind kind, QString* zone)
{
    icalproperty* p = icalcomponent_get_first_property(todo, kind);
    if (!p)
        return std::nullopt;
    const icaltimetype t = kind == ICAL_DUE_PROPERTY ? icalproperty_get_due(p) : icalproperty_get_dtstart(p);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return std::nullopt;
    if (icaltime_is_utc(t))
        *zone = QStringLiteral("UTC");
    else if (const QString tzid = tzidOf(p); !tzid.isEmpty())
        *zone = tzid;
    return componentsOf(t);
}

icaltimetype utcTime(const QDateTime& date)
{
    return icaltime_from_timet_with_zone(time_t(date.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

void removeAll(icalcomponent* c, icalproperty_kind kind)
{
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

std::vector<Alarm> readAlarms(icalcomponent* todo)
{
    std::vector<Alarm> alarms;
    for (icalcomponent* a = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype t = icalproperty_get_trigger(trigger);
        Alarm alarm;
        if (!icaltime_is_null_time(t.time))
            alarm.absoluteDate = utcDateOf(t.time);
        else
            alarm.relativeOffset = icaldurationtype_as_int(t.duration);
        alarms.push_back(alarm);
    }
    return alarms;
}

void writeDate(icalcomponent* todo, icalproperty_kind kind, const std::optional<DateComponents>& c,
               const QString& zone)
{
    removeAll(todo, kind);
    if (!c || !c->year || !c->month || !c->day)
        return;
    icaltimetype t = icaltime_null_time();
    t.year = *c->year;
    t.month = *c->month;
    t.day = *c->day;
    t.is_date = !c->hour;
    if (c->hour) {
        t.hour = *c->hour;
        t.minute = c->minute.value_or(0);
        t.second = c->second.value_or(0);
    }
    icalproperty* p = kind == ICAL_DUE_PROPERTY ? icalproperty_new_due(t) : icalproperty_new_dtstart(t);
    if (t.is_date) {
        icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATE));
    } else if (zone == QLatin1String("UTC")) {
        t.zone = icaltimezone_get_utc_timezone();
        kind == ICAL_DUE_PROPERTY ? icalproperty_set_due(p, t) : icalproperty_set_dtstart(p, t);
    } else if (!zone.isEmpty()) {
        icalproperty_add_parameter(p, icalparameter_new_tzid(zone.toUtf8().constData()));
    }
    icalcomponent_add_property(todo, p);
}

void addTimeZoneDefinition(icalcomponent* calendar, const QString& zone)
{
    if (zone.isEmpty() || zone == QLatin1String("UTC"))
        return;
    const QByteArray id = zone.toUtf8();
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty* p = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
        if (p && text(icalproperty_get_tzid(p)) == zone)
            return;
    }
    icaltimezone* tz = icaltimezone_get_builtin_timezone(id.constData());
    if (!tz)
        return;
    if (icalcomponent* def = icaltimezone_get_component(tz)) {
        icalcomponent* copy = icalcomponent_new_clone(def);
        // Readers match TZID by the plain name we write on the dates.
        removeAll(copy, ICAL_TZID_PROPERTY);
        icalcomponent_add_property(copy, icalproperty_new_tzid(id.constData()));
        icalcomponent_add_component(calendar, copy);
    }
}

icalcomponent* firstTodo(icalcomponent* root)
{
    if (icalcomponent_isa(root) == ICAL_VTODO_COMPONENT)
        return root;
    return icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT);
}

ComponentPtr parseRoot(const QByteArray& bytes)
{
    quietErrors();
    return ComponentPtr(icalparser_parse_string(bytes.constData()));
}

} // namespace

std::optional<Reminder> parse(const QByteArray& bytes, QString* why)
{
    auto fail = [why](const char* reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (bytes.trimmed().isEmpty())
        return fail("empty file");
    ComponentPtr root = parseRoot(bytes);
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return fail("not an iCalendar object");
    icalcomponent* todo = firstTodo(root.get());
    if (!todo)
        return fail("no VTODO in it");
    if (icalcomponent_get_next_component(root.get(), ICAL_VTODO_COMPONENT))
        return fail("more than one VTODO in it");
    const QString uid = text(icalcomponent_get_uid(todo));
    if (uid.isEmpty())
        return fail("a VTODO without UID");

    Reminder r;
    r.uid = uid;
    r.title = text(icalcomponent_get_summary(todo));
    r.notes = text(icalcomponent_get_description(todo));
    QString zone;
    r.startDateComponents = readDate(todo, ICAL_DTSTART_PROPERTY, &zone);
    r.dueDateComponents = readDate(todo, ICAL_DUE_PROPERTY, &zone);
    r.timeZone = zone;
    if (auto alarms = readAlarms(todo); !alarms.empty())
        r.alarms = std::move(alarms);
    r.completed = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED;
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY))
        r.completionDate = utcDateOf(icalproperty_get_completed(p));
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY)) {
        const icaltimetype t = icalproperty_get_created(p);
        if (!icaltime_is_null_time(t) && icaltime_is_valid_time(t))
            r.creationDate = utcDateOf(t);
    }
    r.origin = Reminder::Origin{QString(), QString(), bytes};
    return r;
}

QByteArray serialize(const Reminder& r, const QDateTime& now)
{
    ComponentPtr root;
    if (r.origin && !r.origin->text.isEmpty()) {
        root = parseRoot(r.origin->text);
        if (root && (icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT || !firstTodo(root.get())))
            root.reset();
    }
    if (!root) {
        root.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//io.tessaly//Quillory//EN"));
        icalcomponent* fresh = icalcomponent_new(ICAL_VTODO_COMPONENT);
        icalcomponent_add_property(fresh, icalproperty_new_created(utcTime(now)));
        icalcomponent_add_component(root.get(), fresh);
    }
    icalcomponent* todo = firstTodo(root.get());
    icalcomponent_set_uid(todo, r.uid.toUtf8().constData());

    removeAll(todo, ICAL_SUMMARY_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_summary(r.title.toUtf8().constData()));
    removeAll(todo, ICAL_DESCRIPTION_PROPERTY);
    if (!r.notes.isEmpty())
        icalcomponent_add_property(todo, icalproperty_new_description(r.notes.toUtf8().constData()));
    // A zone with no definition we can write would leave readers guessing: write floating.
    QString zone = r.timeZone;
    if (!zone.isEmpty() && zone != QLatin1String("UTC") && !icaltimezone_get_builtin_timezone(zone.toUtf8().constData()))
        zone.clear();
    writeDate(todo, ICAL_DTSTART_PROPERTY, r.startDateComponents, zone);
    writeDate(todo, ICAL_DUE_PROPERTY, r.dueDateComponents, zone);
    if (r.startDateComponents || r.dueDateComponents)
        addTimeZoneDefinition(root.get(), zone);

    removeAll(todo, ICAL_STATUS_PROPERTY);
    removeAll(todo, ICAL_COMPLETED_PROPERTY);
    removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_status(r.completed ? ICAL_STATUS_COMPLETED
                                                                          : ICAL_STATUS_NEEDSACTION));
    if (r.completed)
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
    if (r.completionDate)
        icalcomponent_add_property(todo, icalproperty_new_completed(utcTime(*r.completionDate)));

    // Alarms are rewritten only when they changed, so a foreign alarm's extras survive.
    std::optional<std::vector<Alarm>> before;
    if (auto old = readAlarms(todo); !old.empty())
        before = std::move(old);
    const bool sameAlarms = before.value_or(std::vector<Alarm>{}) == r.alarms.value_or(std::vector<Alarm>{});
    if (!sameAlarms) {
        while (icalcomponent* a = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT)) {
            icalcomponent_remove_component(todo, a);
            icalcomponent_free(a);
        }
        for (const Alarm& alarm : r.alarms.value_or(std::vector<Alarm>{})) {
            if (!alarm.absoluteDate)
                continue; // relative alarms are only read
            icalcomponent* a = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(a, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_property(a, icalproperty_new_description(r.title.toUtf8().constData()));
            icaltriggertype trigger;
            trigger.time = utcTime(*alarm.absoluteDate);
            trigger.duration = icaldurationtype_null_duration();
            icalproperty* p = icalproperty_new_trigger(trigger);
            icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATETIME));
            icalcomponent_add_property(a, p);
            icalcomponent_add_component(todo, a);
        }
    }

    removeAll(todo, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(utcTime(now)));
    removeAll(todo, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_lastmodified(utcTime(now)));

    char* out = icalcomponent_as_ical_string_r(root.get());
    QByteArray result(out ? out : "");
    icalmemory_free_buffer(out);
    return result;
}

QString fileNameForUid(const QString& uid)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@+=-][A-Za-z0-9_.@+=-]{0,150}$"));
    if (plain.match(uid).hasMatch())
        return uid + QStringLiteral(".ics");
    const QByteArray hash = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash) + QStringLiteral(".ics");
}

} // namespace platform::reminders::ics
