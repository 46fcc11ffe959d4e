/*
 * Turns the text of an .ics file into a Reminder with libical, and a Reminder back into such text
 * by editing content lines. Parsing takes a file with exactly one VTODO, fills the fields and
 * keeps the bytes it read as the reminder's origin. Serializing parses that origin again as the
 * base, compares the reminder with it field by field and puts the differences into the current
 * file text, so another program's edit to the notes is kept when only the title changed here.
 * Built-in zone lookups and their two caches are shared between threads under one mutex.
 */
#include "platform/reminders/Reminder.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include "platform/reminders/ContentLines.h"

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace platform::reminders {

// Resolves date components to a point in time. An empty zone means floating, so 09:00 is 09:00 on
// the clock of the current calendar; a zone name the database lacks is treated the same way. Both
// the alarm handling in parse and the one in serialize go through here, so they agree on when an
// item is due.
std::optional<QDateTime> instantOf(const std::optional<DateComponents>& c, const QString& zone)
{
    if (!c)
        return std::nullopt;
    if (zone == QLatin1String("UTC"))
        return foundation::Calendar(QTimeZone::utc()).date(*c);
    // Only a zone the database knows: Qt would read any other name as a POSIX rule.
    if (!zone.isEmpty() && QTimeZone::isTimeZoneIdAvailable(zone.toUtf8()))
        return foundation::Calendar(QTimeZone(zone.toUtf8())).date(*c);
    return foundation::Calendar::current().date(*c);
}

} // namespace platform::reminders

namespace platform::reminders::ics {
namespace {

// Marks the alarm we write at the due time, with that due time.
constexpr const char* kOurAlarmMarker = "X-QUILLORY-DUE";

// Frees a whole component tree. The pointers taken out of a root (its VTODO, alarms, properties)
// are borrowed from it and end with it.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// The static's initialiser runs once even when several threads arrive together; the others wait
// until it is done. parseRoot calls this before it hands any bytes to libical.
void quietErrors()
{
    // A damaged file must never abort the program. The UTC zone libical makes on first
    // use is made here, once, before threads parse side by side.
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        icaltimezone_get_utc_timezone();
        return true;
    }();
    (void)once;
}

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The TZID as written on the date line, or an empty string when the line has none.
QString tzidOf(icalproperty* p)
{
    icalparameter* param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    return param ? text(icalparameter_get_tzid(param)) : QString();
}

// A date without a time leaves hour, minute and second unset. That absence is what marks a
// date-only value from here on: dateLine writes VALUE=DATE exactly when the hour is missing.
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
    // A time that carries no zone of its own is read as UTC.
    const time_t secs = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
    return QDateTime::fromSecsSinceEpoch(qint64(secs), QTimeZone::utc());
}

// A date in its own zone: UTC, an IANA zone, a zone the file defines (read as UTC), or
// floating (also for a zone nobody defines).
std::optional<DateComponents> readDate(icalcomponent* root, icalcomponent* todo, icalproperty_kind kind, QString* zone)
{
    // Cleared first, so that every return that does not name a zone reports a floating or
    // date-only value, whatever the caller's string held before.
    zone->clear();
    icalproperty* p = icalcomponent_get_first_property(todo, kind);
    if (!p)
        return std::nullopt;
    icaltimetype t = kind == ICAL_DUE_PROPERTY ? icalproperty_get_due(p) : icalproperty_get_dtstart(p);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return std::nullopt;
    if (icaltime_is_utc(t)) {
        *zone = QStringLiteral("UTC");
        return componentsOf(t);
    }
    const QString tzid = tzidOf(p);
    // A date-only value has no time to shift, so a TZID on it is dropped and the day stays as
    // written.
    if (tzid.isEmpty() || t.is_date)
        return componentsOf(t);
    if (QTimeZone::isTimeZoneIdAvailable(tzid.toUtf8())) {
        *zone = tzid;
        return componentsOf(t);
    }
    // The id is unknown to the zone database, but the file may carry a VTIMEZONE for it. The wall
    // time is converted with that definition and handed on as UTC: 09:00 in a zone the file
    // defines as two hours ahead of UTC comes out as 07:00 with zone UTC.
    if (icaltimezone* own = icalcomponent_get_timezone(root, tzid.toUtf8().constData())) {
        t.zone = own;
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(t, own)), QTimeZone::utc());
        *zone = QStringLiteral("UTC");
        return platform::foundation::Calendar(QTimeZone::utc()).components(instant);
    }
    return componentsOf(t);
}

// libical leaves an X-LIC-ERROR property in the component where it met something unreadable. The
// search goes down through all levels, since the error may sit in an alarm inside the VTODO. Each
// component keeps its own iteration position, so the recursion does not disturb the loop of its
// caller.
bool hasParseError(icalcomponent* c)
{
    if (icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY))
        return true;
    for (icalcomponent* sub = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); sub;
         sub = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        if (hasParseError(sub))
            return true;
    return false;
}

// Absolute alarms carry their trigger; ours also the due time they were set for, so an
// alarm can follow a due time another program moved.
struct ReadAlarm {
    Alarm alarm;
    std::optional<QDateTime> setForDue;
};

std::optional<QDateTime> stampValue(const QByteArray& v)
{
    // yyyyMMddThhmmssZ, read by hand: this runs for every alarm of every file.
    const QByteArray t = v.trimmed();
    // Fixed positions: in 20240305T093000Z the T is at index 8 and the Z at index 15, 16
    // characters in all. Other lengths, such as a date alone or a time without the Z, are refused
    // here.
    if (t.size() != 16 || t[8] != 'T' || t[15] != 'Z')
        return std::nullopt;
    auto number = [&t](int at, int n) {
        int x = 0;
        for (int i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            x = x * 10 + (t[i] - '0');
        }
        return x;
    };
    const QDate day(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(9, 2), number(11, 2), number(13, 2));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, QTimeZone::utc());
}

// Collects the alarms in file order, which serialize relies on when it compares two lists index by
// index. An alarm without a TRIGGER is skipped.
std::vector<ReadAlarm> readAlarms(icalcomponent* todo)
{
    std::vector<ReadAlarm> alarms;
    for (icalcomponent* a = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype t = icalproperty_get_trigger(trigger);
        ReadAlarm read;
        // A trigger holds either a time or a duration. A null time means the duration counts,
        // stored in seconds: -PT15M gives -900.
        if (!icaltime_is_null_time(t.time))
            read.alarm.absoluteDate = utcDateOf(t.time);
        else
            read.alarm.relativeOffset = icaldurationtype_as_int(t.duration);
        for (icalproperty* x = icalcomponent_get_first_property(a, ICAL_X_PROPERTY); x;
             x = icalcomponent_get_next_property(a, ICAL_X_PROPERTY))
            if (text(icalproperty_get_x_name(x)) == QLatin1String(kOurAlarmMarker))
                read.setForDue = stampValue(QByteArray(icalproperty_get_x(x)));
        alarms.push_back(read);
    }
    return alarms;
}

// Accepts a bare VTODO as root as well as one inside a VCALENDAR. The result belongs to the root
// and must not be freed by itself.
icalcomponent* firstTodo(icalcomponent* root)
{
    if (icalcomponent_isa(root) == ICAL_VTODO_COMPONENT)
        return root;
    return icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT);
}

// The result is null when libical finds no component in the text, so callers test it before use.
// The bytes are read as a C string, up to the first NUL.
ComponentPtr parseRoot(const QByteArray& bytes)
{
    quietErrors();
    return ComponentPtr(icalparser_parse_string(bytes.constData()));
}

// The form used for DTSTAMP, triggers and the alarm marker: converted to UTC, whole seconds. 10:30
// at one hour ahead of UTC on 5 March 2024 gives 20240305T093000Z. stampValue reads the same form
// back.
QByteArray stamp(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Escapes a value for a TEXT property. Working byte by byte is fine for UTF-8, because the bytes
// of a multi-byte character are all above the ASCII range and match none of the cases. A carriage
// return is dropped, so a Windows line break becomes a single \n escape.
QByteArray escapeText(const QString& value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\;"; break;
        case ',': out += "\\,"; break;
        case '\n': out += "\\n"; break;
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

// libical's zone tables are reached under this lock only: commits work files out side by side.
std::mutex& zoneMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Whether libical has a built-in definition for the zone. Both answers are cached, so an unknown
// name is looked up only once too. It takes zoneMutex itself and must not be called with that lock
// held.
bool hasDefinition(const QString& zone)
{
    if (zone == QLatin1String("UTC"))
        return true;
    static QHash<QString, bool> known;
    std::lock_guard lock(zoneMutex());
    auto found = known.find(zone);
    if (found == known.end())
        found = known.insert(zone, icaltimezone_get_builtin_timezone(zone.toUtf8().constData()) != nullptr);
    return found.value();
}

// A date line: date only, UTC, zoned or floating. A zone we cannot define is written floating.
QByteArray dateLine(const char* name, const DateComponents& c, const QString& zone)
{
    // Year, month and day must be set; setDate checks them before it calls this. Padding keeps the
    // fixed width, so 5 March 2024 becomes 20240305.
    const QByteArray day = QByteArray::number(*c.year).rightJustified(4, '0')
        + QByteArray::number(*c.month).rightJustified(2, '0') + QByteArray::number(*c.day).rightJustified(2, '0');
    if (!c.hour)
        return QByteArray(name) + ";VALUE=DATE:" + day;
    const QByteArray time = "T" + QByteArray::number(*c.hour).rightJustified(2, '0')
        + QByteArray::number(c.minute.value_or(0)).rightJustified(2, '0')
        + QByteArray::number(c.second.value_or(0)).rightJustified(2, '0');
    if (zone == QLatin1String("UTC"))
        return QByteArray(name) + ":" + day + time + "Z";
    // With a known zone, 09:30 in Europe/Berlin as DUE gives
    // DUE;TZID=Europe/Berlin:20240305T093000. ensureZoneDefinition tests hasDefinition as well, so
    // a TZID written here goes with a definition in the file.
    if (!zone.isEmpty() && hasDefinition(zone))
        return QByteArray(name) + ";TZID=" + zone.toUtf8() + ":" + day + time;
    return QByteArray(name) + ":" + day + time;
}

// The zone's definition as content lines, named by the plain id we write on the dates.
QList<QByteArray> makeZoneDefinition(const QString& zone)
{
    icaltimezone* tz = icaltimezone_get_builtin_timezone(zone.toUtf8().constData());
    icalcomponent* def = tz ? icaltimezone_get_component(tz) : nullptr;
    if (!def)
        return {};
    // The built-in component is shared by all users of the zone table, so the id is changed on a
    // clone.
    ComponentPtr copy(icalcomponent_new_clone(def));
    // Removing a property detaches it without freeing it, hence the separate free. The loop asks
    // for the first one again each time, because the one before is gone.
    while (icalproperty* p = icalcomponent_get_first_property(copy.get(), ICAL_TZID_PROPERTY)) {
        icalcomponent_remove_property(copy.get(), p);
        icalproperty_free(p);
    }
    icalcomponent_add_property(copy.get(), icalproperty_new_tzid(zone.toUtf8().constData()));
    // The _r variant returns a buffer the caller owns. The QByteArray copies it before it is freed
    // below.
    char* out = icalcomponent_as_ical_string_r(copy.get());
    const ContentLines lines{QByteArray(out ? out : "")};
    icalmemory_free_buffer(out);
    QList<QByteArray> result;
    for (const ContentLines::Line& l : lines.lines())
        if (!l.unfolded.isEmpty())
            result << l.unfolded;
    return result;
}

// Made once a zone: a store copy writes the same definition into a thousand files.
QList<QByteArray> zoneDefinition(const QString& zone)
{
    static QHash<QString, QList<QByteArray>> made;
    // Held while makeZoneDefinition runs, as that reads libical's zone table. The mutex is not
    // recursive, so makeZoneDefinition must not call hasDefinition or anything else that locks it.
    std::lock_guard lock(zoneMutex());
    auto found = made.find(zone);
    if (found == made.end())
        found = made.insert(zone, makeZoneDefinition(zone));
    return found.value();
}

// Adds the VTIMEZONE a TZID refers to, unless the document already has one with that id. UTC,
// floating times and zones without a definition need none, since dateLine writes no TZID for them.
void ensureZoneDefinition(ContentLines& doc, const QString& zone)
{
    if (zone.isEmpty() || zone == QLatin1String("UTC") || !hasDefinition(zone))
        return;
    const QByteArray wanted = zone.toUtf8();
    bool inZone = false;
    for (const ContentLines::Line& l : doc.lines()) {
        const QByteArray name = ContentLines::nameOf(l.unfolded);
        // The flag is set anew at each component directly inside the calendar, so a TZID counts
        // only within a VTIMEZONE and not within whatever follows it.
        if (l.depth == 1 && name == "BEGIN")
            inZone = ContentLines::valueOf(l.unfolded).trimmed().toUpper() == "VTIMEZONE";
        if (inZone && l.depth == 2 && name == "TZID" && ContentLines::valueOf(l.unfolded).trimmed() == wanted)
            return;
    }
    // Placed ahead of the VTODO. This shifts the VTODO's line numbers, so positions taken before
    // the call no longer hold.
    if (const auto todo = doc.todo())
        doc.insertLines(todo->first, zoneDefinition(zone));
}

// A display alarm needs some text; libical reads an empty one as an error.
QByteArray alarmText(const QString& title)
{
    return title.trimmed().isEmpty() ? QByteArray("Reminder") : escapeText(title);
}

// The alarm must have an absolute date; it is dereferenced without a test, and serialize passes no
// others.
QList<QByteArray> ourAlarm(const Alarm& alarm, const QString& title, const std::optional<QDateTime>& due)
{
    QList<QByteArray> lines{"BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:" + alarmText(title),
                            "TRIGGER;VALUE=DATE-TIME:" + stamp(*alarm.absoluteDate)};
    // The marker is written only when the alarm rings at the due time, compared in whole seconds.
    // It is what later lets parse move the alarm along with the due time; an alarm set for another
    // moment gets no marker and stays put.
    if (due && due->toSecsSinceEpoch() == alarm.absoluteDate->toSecsSinceEpoch())
        lines << QByteArray(kOurAlarmMarker) + ":" + stamp(*due);
    lines << "END:VALARM";
    return lines;
}

std::vector<Alarm> plain(const std::vector<ReadAlarm>& read)
{
    std::vector<Alarm> out;
    for (const ReadAlarm& a : read)
        out.push_back(a.alarm);
    return out;
}

// The alarms a file holds, before any follows its due time.
std::optional<std::vector<Alarm>> fileAlarms(const QByteArray& text)
{
    ComponentPtr root = parseRoot(text);
    icalcomponent* todo = root ? firstTodo(root.get()) : nullptr;
    if (!todo)
        return std::nullopt;
    auto alarms = plain(readAlarms(todo));
    if (alarms.empty())
        return std::nullopt;
    return alarms;
}

} // namespace

// Returns nothing for a file that is refused, with the reason in `why` when the caller passes one.
// The cheap tests on the raw bytes come before libical sees the text.
std::optional<Reminder> parse(const QByteArray& bytes, QString* why)
{
    auto fail = [why](const char* reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (bytes.size() > maximumFileSize)
        return fail("larger than 1 MiB");
    if (bytes.trimmed().isEmpty())
        return fail("empty file");
    // libical takes a C string and would stop at a NUL, silently ignoring the rest.
    if (bytes.contains('\0'))
        return fail("not a text file");
    // The components, counted on the raw lines (BEGIN and END are never folded).
    int depth = 0, calendars = 0, todos = 0, others = 0;
    for (qsizetype pos = 0; pos < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line(bytes.constData() + pos, end - pos);
        pos = end + 1;
        const bool begin = line.size() >= 6 && qstrnicmp(line.data(), "BEGIN:", 6) == 0;
        if (!begin && !(line.size() >= 4 && qstrnicmp(line.data(), "END:", 4) == 0))
            continue;
        if (!begin) {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (depth == 0)
            ++calendars;
        else if (depth == 1 && calendars == 1) {
            const QByteArray name = QByteArray(line.data() + 6, line.size() - 6).trimmed().toUpper();
            if (name == "VTODO")
                ++todos;
            else if (name != "VTIMEZONE")
                ++others;
        }
        ++depth;
    }
    if (calendars != 1)
        return fail("not one iCalendar object");
    // Zone definitions may accompany the VTODO; a second VTODO or an event makes the whole file
    // unusable here.
    if (todos != 1 || others != 0)
        return fail("not one VTODO and nothing else");
    ComponentPtr root = parseRoot(bytes);
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return fail("not an iCalendar object");
    // libical drops what it cannot read; a rewrite would lose it.
    if (hasParseError(root.get()))
        return fail("a line libical cannot read");
    icalcomponent* todo = firstTodo(root.get());
    if (!todo)
        return fail("no VTODO in it");
    const QString uid = text(icalcomponent_get_uid(todo));
    if (uid.isEmpty())
        return fail("a VTODO without UID");
    // Recurrence has no field in the Reminder filled here, so such items are refused rather than
    // shown as single ones.
    if (icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY)
        || icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY))
        return fail("a repeating VTODO");

    Reminder r;
    r.uid = uid;
    r.title = text(icalcomponent_get_summary(todo));
    r.notes = text(icalcomponent_get_description(todo));
    r.startDateComponents = readDate(root.get(), todo, ICAL_DTSTART_PROPERTY, &r.startTimeZone);
    r.dueDateComponents = readDate(root.get(), todo, ICAL_DUE_PROPERTY, &r.dueTimeZone);

    std::vector<ReadAlarm> alarms = readAlarms(todo);
    // Our one absolute alarm set for the due time follows a due time moved elsewhere.
    const auto absolute = std::count_if(alarms.begin(), alarms.end(), [](auto& a) { return bool(a.alarm.absoluteDate); });
    // With two or more absolute alarms none is moved.
    if (absolute == 1) {
        for (ReadAlarm& a : alarms) {
            // The marker has to equal the trigger. If another program moved the alarm itself, the
            // two differ and its new time is respected. Without a due time the alarm also stays
            // where it is.
            if (a.alarm.absoluteDate && a.setForDue && *a.setForDue == *a.alarm.absoluteDate) {
                if (const auto due = instantOf(r.dueDateComponents, r.dueTimeZone))
                    a.alarm.absoluteDate = *due;
            }
        }
    }
    if (!alarms.empty())
        r.alarms = plain(alarms);

    // Completion as other programs write it; a cancelled item is done too.
    const icalproperty_status status = icalcomponent_get_status(todo);
    icalproperty* percent = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    icalproperty* completed = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
    // Any one sign is enough, even a COMPLETED line whose time cannot be read. For that reason
    // serialize has to clear both COMPLETED and PERCENT-COMPLETE when an item is reopened, or it
    // would read as done again.
    r.completed = status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED || completed
        || (percent && icalproperty_get_percentcomplete(percent) >= 100);
    if (completed) {
        const icaltimetype t = icalproperty_get_completed(completed);
        if (!icaltime_is_null_time(t) && icaltime_is_valid_time(t))
            r.completionDate = utcDateOf(t);
    }
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY)) {
        const icaltimetype t = icalproperty_get_created(p);
        if (!icaltime_is_null_time(t) && icaltime_is_valid_time(t))
            r.creationDate = utcDateOf(t);
    }
    // The untouched bytes become the base for the next serialize. The other two origin fields are
    // left empty here.
    r.origin = Reminder::Origin{QString(), QString(), bytes};
    return r;
}

// Works as a three-way merge: the base is what was read, `r` is what is wanted, and `current` is
// the file as it is now, or null when there is none. Differences between base and `r` are applied
// to the current text. If nothing differs, that text comes back unaltered.
QByteArray serialize(const Reminder& r, const QDateTime& now, const QByteArray* current)
{
    // What the changes are taken against: the text as read, else (an item we wrote and
    // hold no read copy of) the file as it is.
    std::optional<Reminder> base;
    QByteArray baseText;
    if (r.origin && !r.origin->text.isEmpty())
        baseText = r.origin->text;
    else if (current)
        baseText = *current;
    if (!baseText.isEmpty())
        base = parse(baseText);
    QByteArray target;
    // The edits go into the file's present text even when the base is an older one. Without a
    // file, the text once read serves as the target.
    if (current)
        target = *current;
    else if (base)
        target = baseText;
    // Starts a new document when there is no base to compare with or no VTODO to edit. The base is
    // then an empty Reminder, so every field set in `r` counts as a change and is written.
    const bool fresh = !base || target.isEmpty() || !ContentLines(target).todo();
    if (fresh) {
        target = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//io.tessaly//Quillory//EN\r\nBEGIN:VTODO\r\nUID:"
            + escapeText(r.uid) + "\r\nCREATED:" + stamp(now) + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        base = Reminder{};
        base->uid = r.uid;
    }
    ContentLines doc(target);
    bool changed = fresh;

    // Text properties keep their parameters (LANGUAGE and the like).
    auto setText = [&doc](const QByteArray& name, const QString& value, bool removeWhenEmpty) {
        if (removeWhenEmpty && value.isEmpty()) {
            doc.setTodoProperty(name, {});
            return;
        }
        QByteArray params;
        // Taken from the target's line, so for SUMMARY;LANGUAGE=de:Milch the part ;LANGUAGE=de is
        // carried over to the new title.
        if (const auto existing = doc.todoProperties(name); !existing.empty())
            params = ContentLines::paramsOf(doc.lines()[size_t(existing.front())].unfolded);
        // Parameters are kept only when well formed, or the new line would not read.
        // One a thread: commits work files out side by side.
        thread_local const QRegularExpression wellFormed(
            QStringLiteral(R"(^(;[A-Za-z0-9-]+=("[^"]*"|[^;:",]*)(,("[^"]*"|[^;:",]*))*)*$)"));
        if (!wellFormed.match(QString::fromUtf8(params)).hasMatch())
            params.clear();
        doc.setTodoProperty(name, {name + params + ":" + escapeText(value)});
    };
    if (r.title != base->title) {
        setText("SUMMARY", r.title, true); // libical reads an empty value as an error
        changed = true;
    }
    if (r.notes != base->notes) {
        setText("DESCRIPTION", r.notes, true);
        changed = true;
    }
    auto setDate = [&doc](const char* name, const std::optional<DateComponents>& c, const QString& zone) {
        // An incomplete date cannot be written as a line, so it removes the property just like an
        // absent one.
        if (!c || !c->year || !c->month || !c->day) {
            doc.setTodoProperty(name, {});
            return;
        }
        doc.setTodoProperty(name, {dateLine(name, *c, zone)});
        // A date-only line carries no TZID and needs no definition.
        if (c->hour)
            ensureZoneDefinition(doc, zone);
    };
    // The zone is compared as well as the components, since 09:00 floating and 09:00 UTC are
    // different times. A date that reads the same as in the base keeps its line exactly as another
    // program wrote it.
    if (r.startDateComponents != base->startDateComponents || r.startTimeZone != base->startTimeZone) {
        setDate("DTSTART", r.startDateComponents, r.startTimeZone);
        changed = true;
    }
    if (r.dueDateComponents != base->dueDateComponents || r.dueTimeZone != base->dueTimeZone) {
        setDate("DUE", r.dueDateComponents, r.dueTimeZone);
        // A due time and a duration may not stand together.
        if (r.dueDateComponents)
            doc.setTodoProperty("DURATION", {});
        changed = true;
    }
    // A cancelled item is read as completed, so an edit to its title leaves completed equal on
    // both sides and STATUS:CANCELLED stays in the file.
    if (r.completed != base->completed || fresh) {
        doc.setTodoProperty("STATUS", {r.completed ? "STATUS:COMPLETED" : "STATUS:NEEDS-ACTION"});
        if (r.completed)
            doc.setTodoProperty("PERCENT-COMPLETE", {"PERCENT-COMPLETE:100"});
        else if (!fresh)
            doc.setTodoProperty("PERCENT-COMPLETE", {});
        changed = true;
    }
    // The second condition covers an item reopened from a COMPLETED line without a readable time:
    // completionDate is absent on both sides, yet the line must go, because its mere presence
    // means done.
    if (r.completionDate != base->completionDate || (r.completed != base->completed && !r.completed)) {
        doc.setTodoProperty("COMPLETED", r.completionDate && r.completed
                                             ? QList<QByteArray>{"COMPLETED:" + stamp(*r.completionDate)}
                                             : QList<QByteArray>{});
        changed = true;
    }

    // Compared with what was read: alarms another program changed since stay theirs.
    const auto before = fresh ? std::nullopt : fileAlarms(baseText);
    const std::vector<Alarm> wanted = r.alarms.value_or(std::vector<Alarm>{});
    // Files keep whole seconds.
    auto sameAlarms = [](const std::vector<Alarm>& a, const std::vector<Alarm>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].relativeOffset != b[i].relativeOffset || bool(a[i].absoluteDate) != bool(b[i].absoluteDate))
                return false;
            if (a[i].absoluteDate && a[i].absoluteDate->toSecsSinceEpoch() != b[i].absoluteDate->toSecsSinceEpoch())
                return false;
        }
        return true;
    };
    if (!sameAlarms(before.value_or(std::vector<Alarm>{}), wanted)) {
        auto blocks = doc.alarms();
        // From the last block to the first, so a removal does not shift the line numbers of the
        // blocks still to be removed.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            doc.removeLines(it->first, it->second);
        QList<QByteArray> lines;
        const auto due = instantOf(r.dueDateComponents, r.dueTimeZone);
        for (const Alarm& a : wanted)
            if (a.absoluteDate) // relative alarms are only read
                lines += ourAlarm(a, r.title, due);
        // The VTODO's position is asked for again, because the removals above and any zone
        // definition inserted earlier have moved it.
        if (const auto todo = doc.todo())
            doc.insertLines(todo->second, lines);
        changed = true;
    } else if (r.title != base->title) {
        // Our own alarm's text follows the title.
        for (const auto& [begin, end] : doc.alarms()) {
            // The marker may come before or after the DESCRIPTION, so the whole block is scanned
            // before deciding. Alarms without the marker keep their text. One line is replaced by
            // one, so the ranges of the later blocks still hold.
            bool ours = false;
            int description = -1;
            for (int i = begin + 1; i < end; ++i) {
                const QByteArray name = ContentLines::nameOf(doc.lines()[size_t(i)].unfolded);
                ours = ours || name == kOurAlarmMarker;
                if (name == "DESCRIPTION")
                    description = i;
            }
            if (ours && description >= 0)
                doc.replaceLine(description, "DESCRIPTION:" + alarmText(r.title));
        }
    }

    // Leaves before the time stamps below, so saving an unchanged reminder yields the same bytes
    // and not a file that differs only in DTSTAMP.
    if (!changed)
        return target;
    doc.setTodoProperty("DTSTAMP", {"DTSTAMP:" + stamp(now)});
    doc.setTodoProperty("LAST-MODIFIED", {"LAST-MODIFIED:" + stamp(now)});
    return doc.text();
}

// The same UID gives the same name each time. A short plain UID is used as it is: abc-1 becomes
// abc-1.ics.
QString fileNameForUid(const QString& uid)
{
    thread_local const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@+=-][A-Za-z0-9_.@+=-]{0,150}$"));
    if (plain.match(uid).hasMatch())
        return uid + QStringLiteral(".ics");
    // Reached by a UID with a slash, a space, a leading dot or more than 151 characters, among
    // others. The SHA-256 in hex is 64 characters from a fixed alphabet, so the length stays
    // bounded however long the UID is. The UID cannot be recovered from such a name; it has to be
    // read from the file.
    const QByteArray hash = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash) + QStringLiteral(".ics");
}

} // namespace platform::reminders::ics
