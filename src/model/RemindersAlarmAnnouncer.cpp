/*
 * Shows a notification for each reminder alarm whose time has come and withdraws it when the
 * reminder goes away. update and withdraw change the items and then call check, which compares
 * them with the shown entries, passes due ones to deliver and arms a single wall-clock alarm for
 * the earliest of the rest. That alarm and the notification server call check again later.
 * Deliveries, closings and withdrawals are saved to a state file, which the constructor reads
 * back.
 */
#include "model/RemindersAlarmAnnouncer.h"

#include "model/ReminderDates.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SystemLog.h"
#include "platform/usernotifications/DBusNotificationServer.h"
#include "platform/usernotifications/WallClockAlarm.h"
#include "toolkit/StringExtensions.h"
#include "toolkit/TimeFormatter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quillory {

namespace foundation = platform::foundation;
namespace un = platform::usernotifications;

namespace {

// A function-local static, created on first use and shared by all announcers, so the handler can
// be set before one exists.
RemindersAlarmAnnouncer::Activation& activation()
{
    static RemindersAlarmAnnouncer::Activation handler;
    return handler;
}

QDateTime now() { return foundation::Clock::current().now(); }

} // namespace

void RemindersAlarmAnnouncer::setActivationHandler(Activation handler) { activation() = std::move(handler); }

QString RemindersAlarmAnnouncer::defaultStatePath()
{
    return foundation::Bundle::folder(foundation::Bundle::Folder::State) + QStringLiteral("/reminder-alarms.json");
}

RemindersAlarmAnnouncer::RemindersAlarmAnnouncer() : RemindersAlarmAnnouncer(Options{}) {}

RemindersAlarmAnnouncer::RemindersAlarmAnnouncer(Options options)
    : m_server(options.server)
    , m_alarm(std::move(options.alarm))
    , m_statePath(options.statePath.isEmpty() ? defaultStatePath() : options.statePath)
{
    // A server passed in is not owned and must outlive this object, whose destructor still calls
    // it.
    if (!m_server) {
        m_ownServer = std::make_unique<un::DBusNotificationServer>();
        m_server = m_ownServer.get();
    }
    if (!m_alarm)
        m_alarm = std::make_unique<un::SystemWallClockAlarm>();
    // Both handlers do the same, because check works out from the current time what is due,
    // whatever woke it.
    m_alarm->setHandlers([this] { check(); }, [this] { check(); });
    un::NotificationServer::Events events;
    events.actionInvoked = [this](quint32 id, const QString& key) {
        // 0 marks entries whose notification is gone, so an event carrying 0 must not be matched
        // against them.
        if (key != QLatin1String("default") || id == 0)
            return;
        for (const Shown& s : m_shown) {
            // Entries loaded from the state file may carry ids given by an earlier instance of the
            // service, so the id alone does not identify a notification.
            if (s.id != id || s.instance != m_server->instance())
                continue;
            for (std::size_t row = 0; row < m_items.size(); ++row)
                if (m_items[row].uid == s.uid && activation())
                    activation()(int(row));
            return;
        }
    };
    events.closed = [this](quint32 id, quint32) {
        for (Shown& s : m_shown)
            if (s.id == id && s.instance == m_server->instance()) {
                // Only the id is cleared. The entry stays, so check still counts this trigger as
                // shown and does not bring the alarm back after the user closed it.
                s.id = 0;
                save();
            }
    };
    // The ids belonged to the previous owner. The entries keep uid and trigger, so the new service
    // is not asked to show the same alarms again.
    events.ownerChanged = [this] {
        for (Shown& s : m_shown)
            s.id = 0;
    };
    events.ready = [this] { check(); };
    m_server->setEvents(std::move(events));
    // Fills only the shown entries. There are no items until the first update, so a check that
    // comes earlier announces nothing.
    load();
}

RemindersAlarmAnnouncer::~RemindersAlarmAnnouncer()
{
    // The handlers capture `this`, and a server passed in lives on, so they are taken off here.
    // Replies still pending are covered by the weak reference in deliver.
    m_server->setEvents({});
}

void RemindersAlarmAnnouncer::update(const std::vector<platform::reminders::Reminder>& reminders)
{
    m_items.clear();
    for (const platform::reminders::Reminder& r : reminders) {
        // The uid is the only link between an item and its shown entry, so a reminder without one
        // can't be tracked.
        if (r.completed || r.uid.isEmpty() || !r.alarms)
            continue;
        // Takes the first alarm that has a date, while reminderDueDate looks at the front one
        // only. With an undated alarm followed by one at 10:00, and due components of 10:30, the
        // trigger is 10:00 and the body names 10:30.
        const auto first = std::find_if(r.alarms->begin(), r.alarms->end(), [](auto& a) { return bool(a.absoluteDate); });
        if (first == r.alarms->end())
            continue;
        Item item;
        item.uid = r.uid;
        item.trigger = *first->absoluteDate;
        const auto start = reminderStartDate(r);
        const auto due = reminderDueDate(r);
        // A blank title gives way to the text for the span from start to due, and to a fixed word
        // when either date is missing.
        item.summary = !isBlank(r.title) ? r.title
            : (start && due)             ? TimeFormatter::defaultTimerTitle(*start, *due)
                                         : QStringLiteral("Reminder");
        item.body = due ? TimeFormatter::atAbsoluteTimeString(TimeFormatter::absoluteTimeString(*due)) : QString();
        m_items.push_back(item);
    }
    // Completed or removed, here or elsewhere: its notification goes.
    withdrawShown([&](const QString& uid) {
        return std::none_of(m_items.begin(), m_items.end(), [&](auto& i) { return i.uid == uid; });
    });
    check();
}

void RemindersAlarmAnnouncer::withdrawShown(const std::function<bool(const QString& uid)>& gone)
{
    bool changed = false;
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (!gone(it->uid)) {
            ++it;
            continue;
        }
        // An entry with id 0 or from another instance has nothing this service could close; it is
        // only forgotten.
        if (it->id != 0 && it->instance == m_server->instance())
            m_server->closeNotification(it->id);
        it = m_shown.erase(it);
        changed = true;
    }
    if (changed)
        save();
}

void RemindersAlarmAnnouncer::withdraw(const std::vector<QString>& uids)
{
    auto gone = [&](const QString& uid) { return std::find(uids.begin(), uids.end(), uid) != uids.end(); };
    // The items must go before check runs: with its shown entry erased but the item still listed,
    // a due alarm would be delivered again.
    std::erase_if(m_items, [&](const Item& i) { return gone(i.uid); });
    withdrawShown(gone);
    check();
}

void RemindersAlarmAnnouncer::check()
{
    const QDateTime current = now();
    std::optional<QDateTime> next;
    for (const Item& item : m_items) {
        // The trigger is part of the match. A reminder shown for 10:00 and then moved to 11:00 no
        // longer matches its entry and is announced again at 11:00; by uid alone it would stay
        // silent.
        const bool shown = std::any_of(m_shown.begin(), m_shown.end(), [&](auto& s) {
            return s.uid == item.uid && s.trigger == item.trigger.toMSecsSinceEpoch();
        });
        // A uid whose reply is awaited has no shown entry yet, so without this test a check in the
        // meantime would send the notification twice.
        if (shown || std::count(m_asking.begin(), m_asking.end(), item.uid))
            continue;
        // Equal counts as due, so a check at exactly the armed time delivers instead of arming for
        // the same moment again.
        if (item.trigger <= current) {
            // Waits for a service when none runs; its arrival checks again.
            if (m_server->isReady())
                deliver(item);
        } else if (!next || item.trigger < *next) {
            next = item.trigger;
        }
    }
    // One alarm serves the whole list: with triggers at 14:00, 13:00 and 15:00 it is armed for
    // 13:00, and the check at that time arms it for 14:00.
    if (next)
        m_alarm->arm(*next);
    else
        m_alarm->disarm();
}

void RemindersAlarmAnnouncer::deliver(const Item& item)
{
    un::ServerNotification n;
    n.appName = foundation::Bundle::main().displayName.value_or(QStringLiteral("Quillory"));
    n.summary = item.summary;
    // The service may read markup in the body.
    n.body = item.body.toHtmlEscaped();
    // Key and label in turn; the key has to be the one that actionInvoked tests for.
    n.actions = {QStringLiteral("default"), QStringLiteral("Show")};
    // Replaces the one shown for an earlier trigger of the same reminder.
    for (const Shown& s : m_shown)
        if (s.uid == item.uid && s.id != 0 && s.instance == m_server->instance())
            n.replacesId = s.id;
    // Marked before notify is called, so that the reply finds the mark to erase however soon it
    // comes.
    m_asking.push_back(item.uid);
    const platform::foundation::WeakRef<RemindersAlarmAnnouncer> weak(this);
    // Taken when asking, because the id in the reply belongs to the service that was asked, even
    // if another has taken over by then.
    const QString instance = m_server->instance();
    // The item is captured by value, since an update may rebuild m_items before the reply arrives.
    m_server->notify(n, [weak, item, instance](std::optional<quint32> id) {
        RemindersAlarmAnnouncer* alive = weak.get();
        if (!alive)
            return;
        RemindersAlarmAnnouncer& self = *alive;
        // Erased before the id is tested, or a failed attempt would block this reminder from
        // further tries.
        std::erase(self.m_asking, item.uid);
        if (!id)
            return; // tried again on the next check
        // The new trigger replaces any earlier entry of this reminder, leaving one entry per uid.
        std::erase_if(self.m_shown, [&](auto& s) { return s.uid == item.uid; });
        self.m_shown.push_back({item.uid, item.trigger.toMSecsSinceEpoch(), *id, instance});
        self.save();
        // Completed or removed while it was being shown: withdrawn at once.
        if (!std::any_of(self.m_items.begin(), self.m_items.end(), [&](auto& i) { return i.uid == item.uid; })) {
            self.m_server->closeNotification(*id);
            std::erase_if(self.m_shown, [&](auto& s) { return s.uid == item.uid; });
            self.save();
        }
    });
}

void RemindersAlarmAnnouncer::load()
{
    QFile file(m_statePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads at most 4 MiB; content cut off there would normally fail to parse and be handled as
    // unreadable.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(4 * 1024 * 1024));
    if (!doc.isObject()) {
        foundation::SystemLog::write(QStringLiteral("Reminder alarms: %1 could not be read; it is kept").arg(m_statePath));
        m_statePath += QStringLiteral(".new"); // never written over
        return;
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("shown")).toArray()) {
        const QJsonObject o = v.toObject();
        Shown s;
        s.uid = o.value(QStringLiteral("uid")).toString();
        // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53.
        // Milliseconds since the epoch, about 2 × 10^12, fit well within that, so the equality
        // test in check still works after a restart.
        s.trigger = qint64(o.value(QStringLiteral("trigger")).toDouble());
        s.id = quint32(o.value(QStringLiteral("id")).toDouble());
        s.instance = o.value(QStringLiteral("instance")).toString();
        if (!s.uid.isEmpty())
            m_shown.push_back(s);
    }
}

void RemindersAlarmAnnouncer::save() const
{
    QJsonArray shown;
    for (const Shown& s : m_shown)
        shown.append(QJsonObject{{QStringLiteral("uid"), s.uid},
                                 {QStringLiteral("trigger"), double(s.trigger)},
                                 {QStringLiteral("id"), double(s.id)},
                                 {QStringLiteral("instance"), s.instance}});
    foundation::makePrivateFolder(QFileInfo(m_statePath).path());
    const platform::Status written = foundation::writeFileAtomically(
        m_statePath, QJsonDocument(QJsonObject{{QStringLiteral("shown"), shown}}).toJson(QJsonDocument::Compact));
    // A failure is only logged. The entries in memory still prevent a second showing during this
    // run, but after a restart alarms missing from the file can appear again.
    if (!written.ok())
        foundation::SystemLog::write(written.error().localizedDescription);
}

} // namespace quillory
