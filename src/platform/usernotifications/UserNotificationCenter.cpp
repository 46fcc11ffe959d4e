/*
 * Keeps notifications until their date, delivers them, shows them through a NotificationServer and
 * saves the whole state as JSON. A scheduled entry lives in m_scheduled with its date in m_byDate;
 * rearm sets the alarm to the earliest date, and checkDue moves what is due to deliver and
 * present. The service's id arrives later and is kept in m_serverIds, through which
 * onActionInvoked and onClosed find their entry. What can't be shown yet stays pending until
 * presentPending runs. Each change goes through changed, which gathers the changes of one turn
 * into one write by flush, and load restores the state in the constructor.
 */
#include "platform/usernotifications/UserNotificationCenter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SystemLog.h"
#include "platform/usernotifications/DBusNotificationServer.h"

#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <atomic>
#include <cstring>
#include <limits>

namespace platform::usernotifications {

// Sent as action keys by present and recognised again in onActionInvoked. They are compared before
// the additional actions, so the identifiers of those must differ from both.
const QString UserNotificationCenter::actionButtonKey = QStringLiteral("io.tessaly.action-button");
const QString UserNotificationCenter::defaultActionKey = QStringLiteral("default");

namespace {

// load refuses any other number, so raising this sets aside every file saved before.
constexpr int kStateFormat = 1;
// Near this many characters a summary is cut: a whole screen of text helps nobody.
constexpr qsizetype kSummaryLength = 200;
// Stands for no date in m_deliveredDates. It is minus two to the power of 63, which a double holds
// exactly, so it survives being read back from JSON.
constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxStateFile = 64LL * 1024 * 1024;
// JSON has no type for dates, so fromJson has to know which texts to turn back into dates. A new
// date field must be added here, or fromFields refuses it as text.
const QString kDateKeys[] = {QStringLiteral("deliveryDate"), QStringLiteral("actualDeliveryDate")};

// The centre put in place of the program's own, or null; it is not owned.
std::atomic<UserNotificationCenter*> g_installed{nullptr};

void log(const QString& line)
{
    foundation::SystemLog::write(QStringLiteral("Notifications: ") + line);
}

// Reverses writeJson: restores the types that JSON loses, then leaves the checking of the fields
// to fromFields.
std::optional<UserNotification> fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    QVariantMap fields = value.toObject().toVariantMap();
    for (const QString& key : kDateKeys) {
        if (!fields.contains(key))
            continue;
        // Anything but a valid ISO date refuses the entry. Dropping the date instead would make a
        // scheduled notification due at once.
        const QVariant text = fields.value(key);
        const QDateTime date = text.typeId() == QMetaType::QString ? QDateTime::fromString(text.toString(), Qt::ISODateWithMs)
                                                                   : QDateTime();
        if (!date.isValid())
            return std::nullopt;
        fields.insert(key, date.toUTC());
    }
    // JSON numbers come back as doubles.
    if (fields.contains(QStringLiteral("activationType"))) {
        // fromFields wants a whole-number type, so a stored 2 that arrives as 2.0 is turned into
        // the integer 2.
        const double v = fields.value(QStringLiteral("activationType")).toDouble();
        fields.insert(QStringLiteral("activationType"), static_cast<qint64>(v));
    }
    // The extra fields serverId and pending are ignored here; load reads them from the JSON value
    // itself.
    return UserNotification::fromFields(fields);
}

// The output is pure ASCII, as all else is escaped, so text can't break the encoding of the file.
void writeJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            // Below 0x20 two digits are enough: a line feed, 0x0a, gives 0 and a after the fixed
            // zeros.
            out += "\\u00";
            out += "0123456789abcdef"[u >> 4];
            out += "0123456789abcdef"[u & 15];
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            // \\uXXXX keeps lone surrogates from breaking the UTF-8 of the file.
            out += "\\u";
            // Four digits, the highest first: 0x00e9 gives 0, 0, e, 9. A character beyond 16 bits
            // is two units in the string and becomes two escapes, which a JSON reader joins again.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += "0123456789abcdef"[(u >> shift) & 15];
        }
    }
    out += '"';
}

// Covers the types that toFields and writeJson put into a map and calls itself for lists and maps.
void writeJsonValue(QByteArray& out, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        writeJsonString(out, value.toString());
        break;
    case QMetaType::QDateTime:
        // The same ISO form with milliseconds that fromJson parses; the two must change together.
        writeJsonString(out, value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
        break;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        break;
    case QMetaType::QVariantList: {
        out += '[';
        bool first = true;
        for (const QVariant& item : value.toList()) {
            if (!first)
                out += ',';
            first = false;
            writeJsonValue(out, item);
        }
        out += ']';
        break;
    }
    case QMetaType::QVariantMap: {
        out += '{';
        const QVariantMap map = value.toMap();
        bool first = true;
        // The map is sorted by key, so equal notifications give equal text.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeJsonString(out, it.key());
            out += ':';
            writeJsonValue(out, it.value());
        }
        out += '}';
        break;
    }
    // A field of a new type needs its own case above, or its value is lost as null.
    default:
        out += "null";
        break;
    }
}

// Zero and false are left out; load takes a missing serverId as 0 and a missing pending as false.
void writeJson(QByteArray& out, const UserNotification& n, quint32 serverId = 0, bool pending = false)
{
    QVariantMap fields = n.toFields();
    // Widened to qint64 because writeJsonValue has no case for unsigned numbers and would write
    // null.
    if (serverId)
        fields.insert(QStringLiteral("serverId"), static_cast<qint64>(serverId));
    if (pending)
        fields.insert(QStringLiteral("pending"), true);
    writeJsonValue(out, fields);
}

// The id a delivered entry had on the service; 0 when none or not a valid id.
quint32 serverIdOf(const QJsonValue& value)
{
    const QJsonValue id = value.toObject().value(QStringLiteral("serverId"));
    const double number = id.toDouble(0);
    // The range is checked before the cast, since casting a double that doesn't fit is undefined.
    // 7 gives 7, while 0, 7.5 and 4294967296 give 0.
    return id.isDouble() && number >= 1 && number <= 0xffffffffu && number == static_cast<quint32>(number)
        ? static_cast<quint32>(number)
        : 0;
}

// Milliseconds since the epoch, so two dates for the same moment are equal whatever their time
// zones.
qint64 dateKey(const std::optional<QDateTime>& date)
{
    return date && date->isValid() ? date->toMSecsSinceEpoch() : kNoDate;
}

// The text cut at the last word boundary before the limit (or at the limit, if the
// last word is too long), with an ellipsis.
QString shortSummary(const QString& text)
{
    if (text.size() <= kSummaryLength)
        return text;
    qsizetype cut = kSummaryLength;
    // Looks back from position 200 to 101, and position 200 exists because the text is longer than
    // that. A space further forward is not used, as it would throw away more than half of the
    // room; the cut then stays at 200.
    for (qsizetype i = kSummaryLength; i > kSummaryLength / 2; --i) {
        if (text.at(i).isSpace()) {
            cut = i;
            break;
        }
    }
    // A low surrogate at 200 has its other half at 199, so the cut moves to 199 and drops both.
    if (cut == kSummaryLength && text.at(cut).isLowSurrogate())
        --cut; // never half a character
    QString head = text.left(cut);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    // With the ellipsis the result has at most 201 characters.
    return head + QChar(0x2026);
}

Error stateError(const QString& path, const QString& reason)
{
    Error e = Error::make(QStringLiteral("UserNotificationsErrorDomain"), 259,
                          QStringLiteral("The notification schedule “%1” couldn’t be read.").arg(QFileInfo(path).fileName()),
                          reason);
    e.userInfo.insert(QStringLiteral("path"), path);
    return e;
}

} // namespace

QString UserNotificationCenter::standardStatePath()
{
    return foundation::Bundle::folder(foundation::Bundle::Folder::State) + QStringLiteral("/notifications.json");
}

// Loads the saved state and arms the alarm. The server's callbacks are in place before load, and
// load comes before rearm, which needs the dates it fills in.
UserNotificationCenter::UserNotificationCenter(Options options)
    : m_options(std::move(options))
{
    // From here on the alarm is never null, and the other methods use it without a check.
    if (!m_options.alarm)
        m_options.alarm = std::make_unique<ClockAlarm>();
    // Both handlers lead to checkDue, which compares the dates with the clock itself, so a call
    // that comes early delivers nothing.
    m_options.alarm->setHandlers([this] { checkDue(); }, [this] { checkDue(); });
    if (m_options.server) {
        NotificationServer::Events events;
        events.actionInvoked = [this](quint32 id, const QString& key) { onActionInvoked(id, key); };
        events.closed = [this](quint32 id, quint32 reason) { onClosed(id, reason); };
        events.ownerChanged = [this] { onOwnerChanged(); };
        events.ready = [this] { presentPending(); };
        m_options.server->setEvents(std::move(events));
    }
    load();
    // What fell due while the program was not running is delivered on the first turn.
    rearm();
    // Deliveries that waited for a service in an earlier run, when one is ready already.
    if (pendingCount() > 0 && m_options.server && m_options.server->isReady()) {
        // A service that is ready by now may have said so before setEvents, so its ready event
        // can't be relied on here.
        foundation::Clock::current().post(foundation::guarded(this, [this] { presentPending(); }));
    }
    // A change made in the turn that quits is written before the loop ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        m_quitConnection = QObject::connect(app, &QCoreApplication::aboutToQuit, [this] { flush(); });
}

UserNotificationCenter::~UserNotificationCenter()
{
    // The connected function captures this, so it must not outlive the centre.
    QObject::disconnect(m_quitConnection);
    // Writes a change whose posted flush has not run yet, while all members still exist.
    flush();
    revokeWeakHandles();
    // The callbacks set in the constructor capture this; empty ones replace them.
    if (m_options.server)
        m_options.server->setEvents({});
    // A copy, as a failed exchange writes the current pointer into it. Only this centre is taken
    // out; another one installed meanwhile stays.
    UserNotificationCenter* self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

UserNotificationCenter& UserNotificationCenter::defaultCenter()
{
    // An installed centre takes precedence, and while there is one the program's own isn't
    // created.
    if (UserNotificationCenter* installed = g_installed.load())
        return *installed;
    // Made once, on the first call that needs it, and never deleted, so its destructor does not
    // run and the flush on aboutToQuit does the last write. The application object must exist by
    // then, or the constructor has nothing to connect to.
    static UserNotificationCenter* program = [] {
        Options options;
        options.statePath = standardStatePath();
        options.server = std::make_unique<DBusNotificationServer>();
        options.alarm = std::make_unique<SystemWallClockAlarm>();
        // Active while one of the program's windows has the focus.
        options.applicationIsActive = [] {
            // In a program without a GUI application the cast gives null: it counts as inactive,
            // and every notification is presented.
            return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                && QGuiApplication::applicationState() == Qt::ApplicationActive;
        };
        return new UserNotificationCenter(std::move(options));
    }();
    return *program;
}

UserNotificationCenter* UserNotificationCenter::setDefaultCenter(UserNotificationCenter* center)
{
    // Returns the centre installed before, so that a caller can put it back; null brings back the
    // program's own. The caller keeps ownership.
    return g_installed.exchange(center);
}

QString UserNotificationCenter::keyOf(const UserNotification& n)
{
    // The prefix keeps identifiers apart from the made-up keys: the identifier "anonymous:1"
    // becomes "id:anonymous:1". An empty result means no identifier.
    return n.identifier ? QStringLiteral("id:") + *n.identifier : QString();
}

QString UserNotificationCenter::keyFor(const UserNotification& n)
{
    const QString key = keyOf(n);
    // Each call makes a new key for a notification without an identifier, so call it once for each
    // operation and pass the key on.
    return key.isEmpty() ? QStringLiteral("anonymous:%1").arg(++m_anonymous) : key;
}

// The key must not be scheduled yet: an old date of the same key would stay behind in m_byDate and
// lead to a wrong or missing entry. Callers run eraseScheduled first.
void UserNotificationCenter::insertScheduled(const QString& key, UserNotification n)
{
    const QDateTime now = foundation::Clock::current().now();
    // Without a valid date the notification is due now, so the next checkDue delivers it.
    const qint64 at = n.deliveryDate && n.deliveryDate->isValid() ? n.deliveryDate->toMSecsSinceEpoch() : now.toMSecsSinceEpoch();
    m_byDate.emplace(at, key);
    // Needed to find the pair in m_byDate again: for an undated notification the date can't be
    // worked out from the notification later.
    m_dateOf.insert(key, at);
    m_scheduledJson.remove(key);
    m_scheduled[key] = std::move(n);
}

bool UserNotificationCenter::eraseScheduled(const QString& key)
{
    auto it = m_scheduled.find(key);
    if (it == m_scheduled.end())
        return false;
    // m_byDate is searched by date and key together, so the date must be exactly the one that was
    // inserted.
    m_byDate.erase({m_dateOf.take(key), key});
    m_scheduledJson.remove(key);
    m_scheduled.erase(it);
    return true;
}

// closeOnServer is false when the copy on the screen is to be replaced rather than closed, or when
// load drops a duplicate.
bool UserNotificationCenter::eraseDelivered(const QString& key, bool closeOnServer)
{
    for (auto it = m_delivered.begin(); it != m_delivered.end(); ++it) {
        if (it->key != key)
            continue;
        // With no id yet there is nothing to close here; if a Notify call is still under way, its
        // reply in present finds no entry and closes the notification then.
        if (it->serverId) {
            // Forgotten before the close is sent, so the closed event that follows finds no entry
            // and is ignored.
            m_serverIds.remove(it->serverId);
            if (closeOnServer && m_options.server)
                m_options.server->closeNotification(it->serverId);
        }
        m_delivered.erase(it);
        return true;
    }
    return false;
}

void UserNotificationCenter::scheduleNotification(const UserNotification& notification)
{
    const QString key = keyFor(notification);
    // The new one takes the place of any with the same identifier, whether still waiting or
    // already delivered and on the screen.
    eraseScheduled(key);
    eraseDelivered(key, true);
    // Scheduled again means not delivered yet: otherwise wasDelivered would still say yes for the
    // same date.
    if (notification.identifier)
        m_deliveredDates.remove(*notification.identifier);
    UserNotification n = notification;
    // A caller may pass in a notification that was delivered before; its old results must not
    // count for the new round.
    n.actualDeliveryDate.reset();
    n.presented = false;
    n.activationType = UserNotification::ActivationType::None;
    n.additionalActivationAction.reset();
    insertScheduled(key, std::move(n));
    rearm();
    changed();
}

void UserNotificationCenter::deliverNotification(const UserNotification& notification)
{
    const QString key = keyFor(notification);
    // Delivered now, so the scheduled copy must go, or the alarm would deliver it a second time.
    eraseScheduled(key);
    deliver(key, notification);
    // The scheduled copy may have been the earliest, in which case the alarm still points to its
    // date.
    rearm();
}

void UserNotificationCenter::removeScheduledNotification(const UserNotification& notification)
{
    // keyOf and not keyFor: a notification without an identifier can't be matched with a kept one,
    // so nothing happens.
    const QString key = keyOf(notification);
    if (key.isEmpty() || !eraseScheduled(key))
        return;
    rearm();
    changed();
}

void UserNotificationCenter::removeDeliveredNotification(const UserNotification& notification)
{
    const QString key = keyOf(notification);
    if (!key.isEmpty() && eraseDelivered(key, true))
        changed();
}

void UserNotificationCenter::removeAllDeliveredNotifications()
{
    // Without this an empty list would still cause a write.
    if (m_delivered.empty())
        return;
    for (const Delivered& d : m_delivered) {
        if (d.serverId && m_options.server)
            m_options.server->closeNotification(d.serverId);
    }
    // m_deliveredDates is left alone, so wasDelivered still knows of these deliveries.
    m_delivered.clear();
    m_serverIds.clear();
    changed();
}

std::vector<UserNotification> UserNotificationCenter::scheduledNotifications() const
{
    std::vector<UserNotification> out;
    out.reserve(m_scheduled.size());
    // m_byDate is sorted, so the result runs from the earliest date to the latest, with equal
    // dates in the order of their keys.
    for (const auto& [at, key] : m_byDate)
        out.push_back(m_scheduled.at(key));
    return out;
}

void UserNotificationCenter::setScheduledNotifications(const std::vector<UserNotification>& notifications)
{
    // The four containers describe the same entries and are emptied together.
    m_scheduled.clear();
    m_byDate.clear();
    m_dateOf.clear();
    m_scheduledJson.clear();
    for (const UserNotification& n : notifications) {
        const QString key = keyFor(n);
        // If two in the list share an identifier, the later one wins.
        eraseScheduled(key);
        eraseDelivered(key, true);
        if (n.identifier)
            m_deliveredDates.remove(*n.identifier);
        insertScheduled(key, n);
    }
    rearm();
    changed();
}

std::vector<UserNotification> UserNotificationCenter::deliveredNotifications() const
{
    std::vector<UserNotification> out;
    out.reserve(m_delivered.size());
    for (const Delivered& d : m_delivered)
        out.push_back(d.notification);
    return out;
}

const UserNotification* UserNotificationCenter::scheduledNotification(const QString& identifier) const
{
    // The pointer leads into m_scheduled and is good only until that entry is changed or removed.
    const auto found = m_scheduled.find(QStringLiteral("id:") + identifier);
    return found == m_scheduled.end() ? nullptr : &found->second;
}

std::vector<QString> UserNotificationCenter::scheduledIdentifiers() const
{
    std::vector<QString> out;
    out.reserve(m_scheduled.size());
    for (const auto& [key, n] : m_scheduled) {
        if (n.identifier)
            out.push_back(*n.identifier);
    }
    return out;
}

// True while the notification is in the delivered list, whatever its date, and after that only for
// the date it was delivered with. Delivered for 9:00 and then removed, it counts as delivered for
// 9:00 but not for 10:00.
bool UserNotificationCenter::wasDelivered(const QString& identifier, const std::optional<QDateTime>& deliveryDate) const
{
    const QString key = QStringLiteral("id:") + identifier;
    for (const Delivered& d : m_delivered) {
        if (d.key == key)
            return true;
    }
    const auto found = m_deliveredDates.constFind(identifier);
    return found != m_deliveredDates.constEnd() && found.value() == dateKey(deliveryDate);
}

// deliver adds a date for every identifier, and removing a delivered notification keeps it, so
// this is how a caller stops the record from growing.
void UserNotificationCenter::forgetDeliveriesExcept(const std::function<bool(const QString& identifier)>& keep)
{
    bool forgot = false;
    // keep runs while the hash is being walked, so it must not schedule, deliver or otherwise
    // change this centre.
    for (auto it = m_deliveredDates.begin(); it != m_deliveredDates.end();) {
        if (keep(it.key())) {
            ++it;
        } else {
            it = m_deliveredDates.erase(it);
            forgot = true;
        }
    }
    if (forgot)
        changed();
}

std::size_t UserNotificationCenter::pendingCount() const
{
    return std::size_t(std::count_if(m_delivered.begin(), m_delivered.end(), [](const Delivered& d) { return d.pending; }));
}

bool UserNotificationCenter::isAlarmArmed() const
{
    return m_options.alarm->isArmed();
}

std::optional<QDateTime> UserNotificationCenter::nextAlarmDate() const
{
    if (m_byDate.empty())
        return std::nullopt;
    // This is the date in the index, which for an undated notification is the moment it was
    // scheduled.
    return QDateTime::fromMSecsSinceEpoch(m_byDate.begin()->first, Qt::UTC);
}

// Only the earliest date is waited for. Must be called after each change to m_byDate, or the alarm
// keeps an outdated date.
void UserNotificationCenter::rearm()
{
    if (m_byDate.empty()) {
        m_options.alarm->disarm();
        return;
    }
    m_options.alarm->arm(QDateTime::fromMSecsSinceEpoch(m_byDate.begin()->first, Qt::UTC));
}

void UserNotificationCenter::checkDue()
{
    // deliver calls the delegate, which may delete this centre; no member is touched afterwards
    // without asking alive.
    const foundation::WeakRef<UserNotificationCenter> alive(this);
    // Read once, so something the delegate schedules for a later moment waits for the alarm and
    // can't keep the loop going.
    const qint64 now = foundation::Clock::current().now().toMSecsSinceEpoch();
    while (alive && !m_byDate.empty() && m_byDate.begin()->first <= now) {
        // Key and notification are copied, because eraseScheduled destroys the originals. The
        // entry leaves the schedule before deliver, so a delegate that schedules the same
        // identifier again does not lose the new one.
        const QString key = m_byDate.begin()->second;
        UserNotification n = m_scheduled.at(key);
        eraseScheduled(key);
        deliver(key, std::move(n));
    }
    if (alive)
        rearm();
}

// The one way into the delivered list while the program runs. The caller has already taken the key
// out of the schedule.
void UserNotificationCenter::deliver(const QString& key, UserNotification n)
{
    n.actualDeliveryDate = foundation::Clock::current().now();
    n.activationType = UserNotification::ActivationType::None;
    n.additionalActivationAction.reset();
    const bool active = m_options.applicationIsActive && m_options.applicationIsActive();
    // While the application is active the delegate decides, and without a delegate nothing is
    // shown; when inactive it is shown without asking. If no applicationIsActive was given, the
    // application counts as inactive.
    n.presented = !active || (m_delegate && m_delegate->userNotificationCenterShouldPresentNotification(*this, n));

    // One per identifier: the copy on the service is replaced in place.
    quint32 replaces = 0;
    for (const Delivered& d : m_delivered) {
        if (d.key == key)
            replaces = d.serverId;
    }
    // Only the entry goes; the copy stays on the screen, so that present can replace it by its id.
    eraseDelivered(key, false);
    if (n.identifier)
        m_deliveredDates.insert(*n.identifier, dateKey(n.deliveryDate));
    // The id stays 0 until the service answers, which is how the reply in present recognises the
    // entry.
    m_delivered.push_back(Delivered{key, n, 0, false});
    changed();
    if (n.presented) {
        // present returns false before it has sent anything, so the last entry is still the one
        // added above. The write asked for by changed runs in a later turn and so includes the
        // pending mark.
        if (!present(key, n, replaces))
            m_delivered.back().pending = true;
    } else if (replaces && m_options.server) {
        // The new one is not shown, so the outdated copy is taken off the screen.
        m_options.server->closeNotification(replaces);
    }
    // Called last, with the lists complete, as the delegate may call back into this centre.
    if (m_delegate)
        m_delegate->userNotificationCenterDidDeliverNotification(*this, n);
}

// True means handed to the service, not shown: a later refusal is only logged. False means nothing
// was sent and the entry should wait as pending.
bool UserNotificationCenter::present(const QString& key, const UserNotification& n, quint32 replacesId)
{
    NotificationServer* server = m_options.server.get();
    if (!server || !server->isAvailable()) {
        log(QStringLiteral("no notification service; “%1” is shown when one appears").arg(n.title));
        return false;
    }
    // Until the service says whether it reads markup, the body could go neither escaped
    // nor as it is: it waits for the answer, which comes within a turn or two.
    if (!server->isReady())
        return false;
    // isReady was checked above, so there is a list here, though it may be empty.
    const std::optional<QStringList> caps = server->capabilities();
    // Servers that read markup read it in the body only, so the body is escaped only for
    // a service that says it reads it; the summary is always plain (escaping it would
    // show the entities themselves).
    const bool markup = caps->contains(QStringLiteral("body-markup"));
    // Escaped for a service that reads markup, so a less-than sign in the text isn't taken for a
    // tag; raw for others, which would show the escapes.
    auto text = [markup](const QString& s) { return markup ? s.toHtmlEscaped() : s; };

    ServerNotification message;
    message.appName = m_options.appName;
    message.appIcon = m_options.appIcon;
    // 0 asks for a new notification, any other id for that one to be replaced.
    message.replacesId = replacesId;
    // The summary is plain text to every service (the notification protocol gives markup to the
    // body only, and dunst shows an escaped summary as entities): it goes as it is.
    message.summary = shortSummary(n.title);
    message.body = text(n.subtitle.isEmpty() ? n.informativeText : n.subtitle + QLatin1Char('\n') + n.informativeText);
    // Without this capability no buttons are sent at all, so the notification can't be answered
    // with a click.
    if (caps->contains(QStringLiteral("actions"))) {
        // The default action stands for a click on the notification itself; it needs no label.
        message.actions << defaultActionKey << QString();
        // Servers that show fewer buttons show the first ones: the action button first.
        if (n.hasActionButton)
            message.actions << actionButtonKey << n.actionButtonTitle;
        // The identifier is the key that comes back in onActionInvoked, where it is looked up
        // among the same actions.
        for (const auto& action : n.additionalActions)
            message.actions << action.identifier << action.title;
    }
    if (n.soundName && !n.soundName->isEmpty()) {
        // The name for the default sound is this program's own, so it is translated to a sound the
        // desktop knows; other names go as they are.
        message.hints.insert(QStringLiteral("sound-name"), *n.soundName == UserNotification::defaultSoundName
                                                               ? QStringLiteral("alarm-clock-elapsed")
                                                               : *n.soundName);
    }
    if (!m_options.desktopEntry.isEmpty())
        message.hints.insert(QStringLiteral("desktop-entry"), m_options.desktopEntry);
    message.expireTimeout = 0;

    // Copied, as the reply usually comes after n is gone.
    const QString title = n.title;
    server->notify(message, foundation::guarded(this, [this, key, title](std::optional<quint32> id) {
        // The entry has no id and isn't pending, so it is not tried again.
        if (!id) {
            log(QStringLiteral("the notification service did not show “%1”; it stays delivered").arg(title));
            return;
        }
        // Looked up by key, as the list may have changed since the call and a pointer to the entry
        // could be stale.
        for (Delivered& d : m_delivered) {
            if (d.key == key && d.serverId == 0) {
                d.serverId = *id;
                // The id is stored in the entry and in m_serverIds, and the two must agree: one
                // serves closing and replacing, the other finds the entry for an event.
                m_serverIds.insert(*id, key);
                changed(); // kept, so a restart can still answer its buttons
                return;
            }
        }
        // Removed or replaced meanwhile: take it off the screen too.
        if (m_options.server)
            m_options.server->closeNotification(*id);
    }));
    return true;
}

void UserNotificationCenter::presentPending()
{
    if (!m_options.server || !m_options.server->isReady())
        return;
    // Oldest first, as they were delivered; one that is removed meanwhile is not shown.
    std::vector<QString> keys;
    // The keys are collected first, because the list may change while they are presented.
    for (const Delivered& d : m_delivered) {
        if (d.pending)
            keys.push_back(d.key);
    }
    const foundation::WeakRef<UserNotificationCenter> alive(this);
    for (const QString& key : keys) {
        if (!alive)
            return;
        // Looked up anew each time: the entry may be gone, or no longer pending, since the keys
        // were collected.
        auto found = std::find_if(m_delivered.begin(), m_delivered.end(), [&](const Delivered& d) { return d.key == key; });
        if (found == m_delivered.end() || !found->pending)
            continue;
        // A copy, so that present doesn't hold a reference into a list that may change.
        const UserNotification n = found->notification;
        // Cleared before the call and set again only if nothing could be sent.
        found->pending = false;
        // A pending entry was never sent, so there is no copy to replace.
        if (!present(key, n, 0)) {
            found = std::find_if(m_delivered.begin(), m_delivered.end(), [&](const Delivered& d) { return d.key == key; });
            if (found != m_delivered.end())
                found->pending = true;
            // The service is gone or not ready, which holds for the rest as well; they stay
            // pending for the next ready event.
            return;
        }
        changed();
    }
}

void UserNotificationCenter::onActionInvoked(quint32 id, const QString& actionKey)
{
    // The service sends its signals to every program, so ids of other programs' notifications
    // arrive here too.
    const auto found = m_serverIds.constFind(id);
    if (found == m_serverIds.constEnd()) {
        log(QStringLiteral("ignored action “%1” for id %2, not one of ours").arg(actionKey).arg(id));
        return;
    }
    const QString key = found.value();
    UserNotification n;
    bool known = false;
    for (Delivered& d : m_delivered) {
        if (d.key != key)
            continue;
        // A notification may be activated more than once; the choice of an earlier time must not
        // stay beside a new activation type.
        d.notification.additionalActivationAction.reset();
        if (actionKey == defaultActionKey) {
            d.notification.activationType = UserNotification::ActivationType::ContentsClicked;
        } else if (actionKey == actionButtonKey && d.notification.hasActionButton) {
            d.notification.activationType = UserNotification::ActivationType::ActionButtonClicked;
        } else {
            auto action = std::find_if(d.notification.additionalActions.begin(), d.notification.additionalActions.end(),
                                       [&](const auto& a) { return a.identifier == actionKey; });
            // A key that this notification never offered leaves known false, and the delegate
            // isn't told.
            if (action == d.notification.additionalActions.end())
                break;
            d.notification.activationType = UserNotification::ActivationType::AdditionalActionClicked;
            d.notification.additionalActivationAction = *action;
        }
        // The delegate gets this copy, so it may remove the notification while it handles the
        // activation.
        n = d.notification;
        known = true;
        break;
    }
    if (!known) {
        log(QStringLiteral("ignored unknown action “%1”").arg(actionKey));
        return;
    }
    changed();
    if (m_delegate)
        m_delegate->userNotificationCenterDidActivateNotification(*this, n);
}

void UserNotificationCenter::onClosed(quint32 id, quint32 reason)
{
    const auto found = m_serverIds.constFind(id);
    if (found == m_serverIds.constEnd())
        return;
    const QString key = found.value();
    // The service is done with this id, whatever the reason, so no more events are expected for
    // it.
    m_serverIds.remove(id);
    for (auto it = m_delivered.begin(); it != m_delivered.end(); ++it) {
        if (it->key != key || it->serverId != id)
            continue;
        // For an entry that expired and stays, a later delivery then asks for a new notification
        // rather than replacing a closed one.
        it->serverId = 0;
        // Dismissed by the user or closed by a call: gone from the delivered list as
        // well. One that expired stays delivered, as it was never seen to.
        if (reason == 2 || reason == 3) {
            m_delivered.erase(it);
            changed();
        }
        return;
    }
}

void UserNotificationCenter::onOwnerChanged()
{
    // Another service (or none) now: the ids of the old one mean nothing.
    m_serverIds.clear();
    // Only the ids go. What the old service had shown stays delivered and isn't shown again by the
    // new one, while pending entries still wait for its ready event.
    for (Delivered& d : m_delivered)
        d.serverId = 0;
    changed();
}

void UserNotificationCenter::changed()
{
    // With no path nothing is saved; load clears the path to protect a file it could neither read
    // nor move. A write that is already posted will include this change too, so ten changes in one
    // turn give one write.
    if (m_options.statePath.isEmpty() || m_writePending)
        return;
    m_writePending = true;
    foundation::Clock::current().post(foundation::guarded(this, [this] { flush(); }));
}

void UserNotificationCenter::flush()
{
    // Runs from the posted call, at quit and in the destructor; whichever comes first writes, and
    // the others find nothing to do.
    if (!m_writePending)
        return;
    // Cleared before saving, so after a failure the next change posts a new attempt.
    m_writePending = false;
    if (Status saved = save(); !saved.ok())
        log(QStringLiteral("could not save the schedule: %1").arg(saved.error().toString()));
}

// Writes the JSON by hand into one buffer, in the form load reads; a key renamed here must be
// renamed there.
Status UserNotificationCenter::save() const
{
    const QString& path = m_options.statePath;
    QByteArray data;
    // Only an estimate to avoid repeated growth: ten entries reserve 6064 bytes, and longer ones
    // still fit.
    data.reserve(static_cast<qsizetype>(m_scheduled.size() + m_delivered.size()) * 600 + 64);
    data += "{\"format\":";
    data += QByteArray::number(kStateFormat);
    // Stored beside the ids, as they are worth keeping only if the same service still runs at the
    // next start.
    if (m_options.server && !m_options.server->instance().isEmpty()) {
        data += ",\"serverInstance\":";
        writeJsonString(data, m_options.server->instance());
    }
    data += ",\"scheduled\":[";
    bool first = true;
    for (const auto& [at, key] : m_byDate) {
        if (!first)
            data += ',';
        first = false;
        // The text of a scheduled entry is made once and reused by later saves, so a change to one
        // doesn't convert them all again. insertScheduled and eraseScheduled drop the cached text;
        // code that changes an entry in place would have to do so too.
        auto cached = m_scheduledJson.find(key);
        if (cached == m_scheduledJson.end()) {
            QByteArray json;
            writeJson(json, m_scheduled.at(key));
            cached = m_scheduledJson.insert(key, json);
        }
        data += cached.value();
    }
    data += "],\"delivered\":[";
    first = true;
    for (const Delivered& d : m_delivered) {
        if (!first)
            data += ',';
        first = false;
        // Not cached, as ids, pending marks and activations change in place.
        writeJson(data, d.notification, d.serverId, d.pending);
    }
    data += "],\"deliveredDates\":{";
    first = true;
    for (auto it = m_deliveredDates.constBegin(); it != m_deliveredDates.constEnd(); ++it) {
        if (!first)
            data += ',';
        first = false;
        writeJsonString(data, it.key());
        data += ':';
        data += QByteArray::number(it.value());
    }
    data += "}}\n";

    const QString folder = QFileInfo(path).absolutePath();
    // The code is an errno value, with 0 for success, and strerror turns it into the reason.
    if (const int code = foundation::makeFolders(folder); code != 0)
        return Error::make(QStringLiteral("UserNotificationsErrorDomain"), 512,
                           QStringLiteral("The folder “%1” couldn’t be made.").arg(folder),
                           QString::fromLocal8Bit(std::strerror(code)));
    const Status written = foundation::writeFileAtomically(path, data);
    if (!written.ok())
        return Error::make(QStringLiteral("UserNotificationsErrorDomain"), 512,
                           QStringLiteral("The notification schedule couldn’t be saved."), written.error().failureReason)
            .withUnderlying(written.error());
    return Status::success();
}

// Reads the file into local lists, checks all of it and only then fills the members. A file with
// any damage is refused as a whole, and the centre starts empty.
void UserNotificationCenter::load()
{
    const QString& path = m_options.statePath;
    // No file is the normal first start, not an error.
    if (path.isEmpty() || !QFile::exists(path))
        return;
    auto refuse = [&](const QString& reason) {
        m_stateError = stateError(path, reason);
        // Moved aside, never overwritten: the user's schedule stays for a look.
        const QString stem = path + QStringLiteral(".unreadable-")
            + foundation::Clock::current().now().toString(QStringLiteral("yyyyMMddHHmmss"));
        QString aside = stem;
        // Tries the plain name, then -1 up to -999. If all are taken the rename below fails,
        // because QFile::rename doesn't overwrite.
        for (int n = 1; QFileInfo::exists(aside) && n < 1000; ++n)
            aside = stem + QLatin1Char('-') + QString::number(n);
        if (!QFile::rename(path, aside)) {
            // Left where it is, and not written over either.
            log(QStringLiteral("%1 (%2); it could not be moved aside and is left as it is")
                    .arg(m_stateError->localizedDescription, reason));
            // An empty path turns saving off, so the file isn't overwritten. path refers to this
            // same string, so the clearing must come after its last use.
            m_options.statePath.clear();
            return;
        }
        log(QStringLiteral("%1 (%2); kept as %3").arg(m_stateError->localizedDescription, reason, aside));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_stateError = stateError(path, file.errorString());
        log(m_stateError->toString());
        // Unreadable is not damaged: leave it, but do not write over it either.
        m_options.statePath.clear();
        return;
    }
    if (file.size() > kMaxStateFile)
        return refuse(QStringLiteral("the file is too large"));
    QJsonParseError parseError;
    // The limit is given again, in case the file has grown since its size was checked.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxStateFile), &parseError);
    file.close();
    if (doc.isNull() || !doc.isObject())
        return refuse(parseError.errorString());
    const QJsonObject root = doc.object();
    // A missing format, or one that isn't a number, reads as -1 and is refused like an unknown
    // one.
    if (root.value(QStringLiteral("format")).toInt(-1) != kStateFormat)
        return refuse(QStringLiteral("unknown format %1").arg(root.value(QStringLiteral("format")).toVariant().toString()));
    // A list of another type is as damaged as a broken one: set aside, not taken as empty.
    const QJsonValue scheduledList = root.value(QStringLiteral("scheduled"));
    const QJsonValue deliveredList = root.value(QStringLiteral("delivered"));
    const QJsonValue dates = root.value(QStringLiteral("deliveredDates"));
    // A missing list is allowed and read as empty.
    if (!(scheduledList.isArray() || scheduledList.isUndefined()) || !(deliveredList.isArray() || deliveredList.isUndefined())
        || !(dates.isObject() || dates.isUndefined()))
        return refuse(QStringLiteral("a list of the wrong type"));
    // Held locally until all is checked, so a refusal further down leaves no half-loaded state.
    QHash<QString, qint64> deliveredDates;
    const QJsonObject datesObject = dates.toObject();
    for (auto it = datesObject.constBegin(); it != datesObject.constEnd(); ++it) {
        if (!it.value().isDouble())
            return refuse(QStringLiteral("a delivery date is damaged"));
        deliveredDates.insert(it.key(), qint64(it.value().toDouble()));
    }
    std::vector<UserNotification> scheduled;
    struct Kept {
        UserNotification notification;
        quint32 serverId;
        bool pending;
    };
    std::vector<Kept> delivered;
    for (const QJsonValue& v : scheduledList.toArray()) {
        auto n = fromJson(v);
        if (!n)
            return refuse(QStringLiteral("a scheduled notification is damaged"));
        scheduled.push_back(std::move(*n));
    }
    for (const QJsonValue& v : deliveredList.toArray()) {
        auto n = fromJson(v);
        if (!n)
            return refuse(QStringLiteral("a delivered notification is damaged"));
        // The id and the pending mark aren't part of UserNotification, so they are taken from the
        // raw value.
        delivered.push_back({std::move(*n), serverIdOf(v), v.toObject().value(QStringLiteral("pending")).toBool(false)});
    }
    // Nothing below can refuse the file any more, so the members may be filled.
    m_deliveredDates = std::move(deliveredDates);
    // Notifications still on the screen of the same service keep answering their buttons;
    // the ids of any other service mean nothing.
    const QString instance = m_options.server ? m_options.server->instance() : QString();
    // An unknown instance never matches. Without the first test, an empty one would equal a
    // missing field in the file and revive old ids.
    const bool sameService = !instance.isEmpty() && root.value(QStringLiteral("serverInstance")).toString() == instance;
    for (UserNotification& n : scheduled) {
        const QString key = keyFor(n);
        // If an identifier occurs twice in the file, the last one stays; the same holds for the
        // delivered list below.
        eraseScheduled(key);
        insertScheduled(key, std::move(n));
    }
    for (Kept& kept : delivered) {
        const QString key = keyFor(kept.notification);
        // Also drops the duplicate's id from m_serverIds, so the entry that follows can take it.
        eraseDelivered(key, false);
        // The id is kept only for an entry that was sent, to the service still running, and if no
        // other entry has it: of two different entries with id 7 the first keeps 7 and the second
        // gets 0.
        const quint32 id = !kept.pending && sameService && !m_serverIds.contains(kept.serverId) ? kept.serverId : 0;
        if (id)
            m_serverIds.insert(id, key);
        m_delivered.push_back(Delivered{key, std::move(kept.notification), id, kept.pending});
    }
}

} // namespace platform::usernotifications
