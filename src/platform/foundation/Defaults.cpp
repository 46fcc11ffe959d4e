/*
 * Keeps settings as one JSON object in a file and answers typed reads from an immutable snapshot
 * in memory. A write reads the file again under a lock file, changes the values, replaces the file
 * and publishes a new snapshot. A folder watcher loads the file again when something else changes
 * it. Registered values stay in memory as a fallback for keys the file lacks and are not written
 * out. Writers, reloads and registrations are serialised by writeMutex, while readers need just a
 * brief shared lock, or for repeated bool reads none at all.
 */
#include "platform/foundation/Defaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileWatcher.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace platform::foundation {

namespace {

constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// A value as reads want it: typed, the text shared rather than decoded per read.
struct Value {
    QJsonValue::Type type = QJsonValue::Undefined;
    bool boolean = false;
    // Integers pass through this double too, so reads are exact up to 2^53; 9007199254740993 reads
    // as 9007199254740992.
    double number = 0;
    QString text;

    // Null, arrays and objects keep their type but not their content, which is enough to name them
    // in the log. Writes work on the JSON values instead, so such entries survive a rewrite of the
    // file.
    static Value from(const QJsonValue& json)
    {
        Value v;
        v.type = json.type();
        if (json.isBool())
            v.boolean = json.toBool();
        else if (json.isDouble())
            v.number = json.toDouble();
        else if (json.isString())
            v.text = json.toString();
        return v;
    }
};

// Keys are short ASCII texts: FNV-1a over the UTF-16 units is plenty and far cheaper
// than a keyed hash.
struct KeyHash {
    std::size_t operator()(const QString& key) const noexcept
    {
        std::uint64_t h = 1469598103934665603ull;
        for (QChar c : key) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};
using ValueMap = std::unordered_map<QString, Value, KeyHash>;

// One immutable view of both domains. Readers copy a value out under a shared lock;
// writers publish a new view.
struct Snapshot {
    ValueMap persistent; // as in the file, damaged values too
    ValueMap registered;

    // A persistent value of the wrong type still hides the registered one: with null in the file
    // and 0.5 registered, doubleForKey gives 0. The pointer is good only as long as the snapshot
    // lives, so callers copy the value.
    const Value* find(const QString& key) const
    {
        if (auto it = persistent.find(key); it != persistent.end())
            return &it->second;
        if (auto it = registered.find(key); it != registered.end())
            return &it->second;
        return nullptr;
    }
};

// A number the JSON reader cannot hold (1e400) stands in the values as this text and
// its own digits, so it reads as absent but is written back as it was.
const QString kRawNumber = QStringLiteral("@@quillory-raw-number:");

std::optional<QByteArray> rawNumberOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (!text.startsWith(kRawNumber))
        return std::nullopt;
    return text.mid(kRawNumber.size()).toLatin1();
}

ValueMap toValues(const QHash<QString, QJsonValue>& json)
{
    ValueMap map;
    map.reserve(static_cast<std::size_t>(json.size()));
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        // Out-of-range numbers are left out here, so unlike values of a wrong type they let a
        // registered value show through.
        if (!rawNumberOf(it.value()))
            map.emplace(it.key(), Value::from(it.value()));
    }
    return map;
}

bool isNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The document, with each number out of the reader's range (which fails the whole
// document) replaced by its stand-in.
QJsonDocument parseKeepingRawNumbers(QByteArray bytes, QJsonParseError* error)
{
    // The parser stops at its first error, so each pass replaces one number and parses again. If
    // the passes run out, the error is still IllegalNumber and readFile() treats the file as
    // damaged.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QJsonDocument document = QJsonDocument::fromJson(bytes, error);
        if (error->error != QJsonParseError::IllegalNumber)
            return document;
        // The offset is just past the number.
        const qsizetype end = std::min<qsizetype>(error->offset, bytes.size());
        qsizetype start = end;
        // Walks back from the error to the start of the number. In {"a":1e400} the offset is 10,
        // the walk stops at 5, and the token is 1e400.
        while (start > 0 && isNumberCharacter(bytes.at(start - 1)))
            --start;
        const QByteArray token = bytes.mid(start, end - start);
        bool digits = false;
        for (char c : token)
            digits = digits || (c >= '0' && c <= '9');
        // Without a digit there is no number to keep, so the parse error stands.
        if (!digits)
            return document;
        bytes.replace(start, end - start, '"' + kRawNumber.toLatin1() + token + '"');
    }
    return QJsonDocument();
}

// The file's text: stand-ins become their numbers again.
QByteArray serialize(const QJsonObject& object)
{
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const QByteArray opening = '"' + kRawNumber.toLatin1();
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at)) {
        const qsizetype close = text.indexOf('"', at + opening.size());
        if (close < 0)
            break;
        const QByteArray digits = text.mid(at + opening.size(), close - at - opening.size());
        text.replace(at, close + 1 - at, digits);
        at += digits.size();
    }
    return text;
}

bool isStorable(const Value& value)
{
    return value.type == QJsonValue::Bool || value.type == QJsonValue::Double || value.type == QJsonValue::String;
}

const char* typeName(const Value& value)
{
    switch (value.type) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "bool";
    case QJsonValue::Double: return "number";
    case QJsonValue::String: return "string";
    case QJsonValue::Array: return "array";
    case QJsonValue::Object: return "object";
    case QJsonValue::Undefined: break;
    }
    return "undefined";
}

std::optional<QJsonValue> fromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // JSON numbers are read as doubles, so integer variants are converted here already.
        return QJsonValue(value.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no form for infinity or NaN, so they are refused, like unsupported types.
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return QJsonValue(value.toDouble());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    default:
        return std::nullopt;
    }
}

QString defaultFilePath()
{
    return Bundle::folder(Bundle::Folder::Config) + QStringLiteral("/defaults.json");
}

// Missing and Loaded both give a usable set of values, perhaps empty. Damaged makes write() keep a
// copy of the file before replacing it.
enum class LoadState { Missing, Loaded, Damaged };

struct Loaded {
    LoadState state = LoadState::Missing;
    QHash<QString, QJsonValue> values;
    // Filled in only for Damaged, as the reason shown in the log.
    QString problem;
};

Loaded readFile(const QString& path)
{
    Loaded result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = LoadState::Damaged;
        result.problem = file.errorString();
        return result;
    }
    if (file.size() > kMaxFileSize) {
        result.state = LoadState::Damaged;
        result.problem = QStringLiteral("file too large");
        return result;
    }
    // The read is bounded as well, so a file that grows after the size check cannot bring more
    // than 4 MiB and one byte into memory.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    // A blank file counts as an empty set of values, not as damage, so it is neither logged nor
    // copied aside.
    if (bytes.trimmed().isEmpty()) {
        result.state = LoadState::Loaded;
        return result;
    }
    QJsonParseError error{};
    const QJsonDocument document = parseKeepingRawNumbers(bytes, &error);
    // Valid JSON is not enough: a file holding an array at the top level is damaged too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        result.state = LoadState::Damaged;
        result.problem = error.error != QJsonParseError::NoError
            ? QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)
            : QStringLiteral("not an object");
        return result;
    }
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        result.values.insert(it.key(), it.value());
    result.state = LoadState::Loaded;
    return result;
}

// Every load of any instance takes the next number, so a number names one snapshot.
std::atomic<std::uint64_t> g_loads{0};

// Bool reads run on every mouse event and log call: each thread keeps its last few
// answers, valid while no load has happened since. The cached key shares the key's
// text, so a matching text pointer means the same text.
struct BoolCacheEntry {
    // Compared but never dereferenced, so an entry may outlive its Defaults.
    const void* owner = nullptr;
    // Holding the string keeps its buffer alive, so the address cannot pass to another text while
    // the entry exists.
    QString key;
    // Numbers are shared by all instances, so a new Defaults at a freed one's address does not
    // match old entries.
    std::uint64_t load = 0;
    bool value = false;
};
// Four slots filled in turn; the oldest answer is overwritten first.
struct BoolCache {
    BoolCacheEntry entries[4];
    unsigned next = 0;
};
thread_local BoolCache t_boolCache;

} // namespace

// Lock order: writeMutex comes first, then logMutex or snapshotLock, and those two are not held
// together. Taking writeMutex while holding either of them could deadlock with a writer.
struct Defaults::Impl {
    QString path;
    // Held shared only while a reader looks a key up; a writer holds it only to swap.
    mutable std::shared_mutex snapshotLock;
    std::shared_ptr<const Snapshot> snapshot{std::make_shared<const Snapshot>()};
    std::atomic<std::uint64_t> generation{0};
    std::atomic<std::uint64_t> lastLoad{0};

    std::mutex writeMutex; // serialises this process's writers and reloads
    // Guarded by writeMutex, as publish() copies it into each new snapshot.
    QHash<QString, QJsonValue> registered;
    // Remembers that the damage was logged, so repeated reloads of the same bad file do not fill
    // the log.
    bool fileDamaged = false;

    std::mutex logMutex;
    QSet<QString> reported; // "key\ntype" pairs already logged since the last load

    QHash<QString, QJsonValue> persistentRaw; // the last published file values (writeMutex)

    void publish(QHash<QString, QJsonValue> persistent)
    {
        // Kept in JSON form so that registerDefaults() can publish again without reading the file.
        persistentRaw = persistent;
        auto next = std::make_shared<Snapshot>();
        next->persistent = toValues(persistent);
        next->registered = toValues(registered);
        // Declared outside the locked block, so the old snapshot is freed after the lock is
        // released and readers do not wait for it.
        std::shared_ptr<const Snapshot> old;
        {
            std::unique_lock lock(snapshotLock);
            old = std::move(snapshot);
            snapshot = std::move(next);
            // Set under the same lock as the swap. A reader that already sees the new number waits
            // in lookup() until the new snapshot is in place, so it cannot cache an old value
            // under a new number.
            lastLoad.store(g_loads.fetch_add(1, std::memory_order_acq_rel) + 1, std::memory_order_release);
        }
        // Raised after the swap, so a caller that notices the new generation reads the new values.
        generation.fetch_add(1, std::memory_order_acq_rel);
    }

    // Caller holds writeMutex.
    void loadLocked()
    {
        Loaded loaded = readFile(path);
        {
            std::lock_guard lock(logMutex);
            // After a load, values of the wrong type are worth logging again, since the file may
            // have changed.
            reported.clear();
        }
        if (loaded.state == LoadState::Damaged) {
            if (!fileDamaged)
                SystemLog::write(QStringLiteral("Defaults: cannot read %1 (%2); its values read as absent and the file is kept")
                                     .arg(path, loaded.problem));
            fileDamaged = true;
        } else {
            fileDamaged = false;
        }
        for (auto it = loaded.values.constBegin(); it != loaded.values.constEnd(); ++it) {
            if (const auto raw = rawNumberOf(it.value()))
                SystemLog::write(QStringLiteral("Defaults: %1 holds the number %2, out of range; it reads as absent")
                                     .arg(it.key(), QString::fromLatin1(*raw)));
        }
        // A damaged file arrives here with no values, so registered ones show through until the
        // file is repaired or written.
        publish(std::move(loaded.values));
    }

    // A copy of the value under `key`, persistent first, then registered.
    std::optional<Value> lookup(const QString& key) const
    {
        // The copy is made under the lock; its text is shared, so this costs little even for long
        // strings.
        std::shared_lock lock(snapshotLock);
        if (const Value* value = snapshot->find(key))
            return *value;
        return std::nullopt;
    }

    void report(const QString& key, const Value& value, const char* wanted)
    {
        // The wanted type is part of the tag: a number read as bool and as string gives two log
        // lines, and further reads of either kind give none until the next load.
        const QString tag = key + QLatin1Char('\n') + QLatin1String(wanted);
        {
            std::lock_guard lock(logMutex);
            if (reported.contains(tag))
                return;
            reported.insert(tag);
        }
        SystemLog::write(QStringLiteral("Defaults: %1 holds a %2 where a %3 is expected; it reads as absent")
                             .arg(key, QLatin1String(typeName(value)), QLatin1String(wanted)));
    }

    // Reads the file again under the lock file, applies `change` and replaces the file.
    // A file that cannot be read is moved aside first, never lost.
    template <typename Change>
    void write(Change change)
    {
        std::lock_guard guard(writeMutex);
        // The folder must exist first, because the lock file is created in it.
        makeFolders(QFileInfo(path).absolutePath());
        QLockFile lock(path + QStringLiteral(".lock"));
        lock.setStaleLockTime(10000);
        // Waits up to five seconds for another process. The setting is written even without the
        // lock, so a stuck process cannot block changes forever.
        const bool locked = lock.tryLock(5000);
        if (locked) // made with the umask's mode; it names this process and host
            QFile::setPermissions(path + QStringLiteral(".lock"), QFile::ReadOwner | QFile::WriteOwner);
        if (!locked)
            SystemLog::write(QStringLiteral("Defaults: %1 is locked by another process; writing anyway").arg(path));

        // Starts from the file rather than the snapshot, so a key another process wrote since the
        // last load is kept when this one changes a different key.
        Loaded current = readFile(path);
        if (current.state == LoadState::Damaged) {
            const QString aside = path + QStringLiteral(".damaged");
            // QFile::copy does not overwrite, so an earlier copy has to go first; just the latest
            // damaged file is kept.
            QFile::remove(aside);
            if (QFile::copy(path, aside))
                SystemLog::write(QStringLiteral("Defaults: the unreadable %1 was kept as %2").arg(path, aside));
            current.values.clear();
        }
        change(current.values);

        QJsonObject object;
        for (auto it = current.values.constBegin(); it != current.values.constEnd(); ++it)
            object.insert(it.key(), it.value());
        // A failed write is logged and not returned, so callers of the setters do not learn of it.
        const Status written = writeFileAtomically(path, serialize(object));
        if (!written.ok())
            SystemLog::write(QStringLiteral("Defaults: cannot write %1: %2").arg(path, written.error().failureReason));
        if (locked)
            lock.unlock();
        {
            std::lock_guard logLock(logMutex);
            reported.clear();
        }
        fileDamaged = false;
        // What we meant to write is what reads give from now on, even if the disk refused it.
        publish(std::move(current.values));
    }

    void startWatcher()
    {
        // The folder is watched rather than the file, because a file replaced by a rename is a new
        // one and a watch on the old one would miss it. Without a watcher, reads, writes and
        // reload() still work.
        const QFileInfo info(path);
        QDir().mkpath(info.absolutePath());
        if (!watcher.start().ok()) {
            SystemLog::write(QStringLiteral("Defaults: no file watcher; outside edits are seen after a restart"));
            return;
        }
        using Change = FileWatcher::Change;
        if (!watcher
                 .watch(info.absolutePath(),
                        Change::Written | Change::MovedIn | Change::MovedOut | Change::Created | Change::Removed)
                 .ok())
            SystemLog::write(QStringLiteral("Defaults: cannot watch %1").arg(info.absolutePath()));
    }

    // On the watcher's thread: the file replaced, edited or removed, or events dropped.
    void changesRead(const FileWatcher::Batch& batch)
    {
        const QString fileName = QFileInfo(path).fileName();
        // An overflow means events were lost, so the file may be among them and is read again to
        // be sure. Events for the lock file and the damaged copy carry other names and are passed
        // over.
        bool ours = batch.overflowed;
        for (const FileWatcher::Event& event : batch.events)
            ours = ours || event.name == fileName;
        if (ours) {
            std::lock_guard guard(writeMutex);
            loadLocked();
        }
    }

    // Last, so that it stops before what its handler uses goes.
    FileWatcher watcher{[this](const FileWatcher::Batch& batch) { changesRead(batch); }};
};

Defaults::Defaults(const QString& filePath)
    : d(std::make_unique<Impl>())
{
    d->path = filePath.isEmpty() ? defaultFilePath() : filePath;
    // Needs the path set, and comes before the first load: an edit made in between is then either
    // read by that load or reported by the watcher.
    d->startWatcher();
    std::lock_guard guard(d->writeMutex);
    d->loadLocked();
}

Defaults::~Defaults()
{
    d->watcher.stop();
}

Defaults& Defaults::standard()
{
    static Defaults defaults;
    return defaults;
}

QString Defaults::filePath() const
{
    return d->path;
}

void Defaults::registerDefaults(const QVariantMap& values)
{
    std::lock_guard guard(d->writeMutex);
    // Calls add up: a key registered again gets the new value, and other keys stay. A value of an
    // unsupported type is logged and skipped without stopping the rest.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (auto value = fromVariant(it.value()))
            d->registered.insert(it.key(), *value);
        else
            SystemLog::write(QStringLiteral("Defaults: cannot register %1 of type %2")
                                 .arg(it.key(), QString::fromLatin1(it.value().typeName())));
    }
    // Publishing also takes a new load number, which makes every thread's cached bool answers
    // stale.
    d->publish(d->persistentRaw);
}

bool Defaults::boolForKey(const QString& key) const
{
    // Read before the lookup. If a load slips in between, the new value is cached under the old
    // number, which simply misses next time; the reverse order could keep an old value alive.
    const std::uint64_t load = d->lastLoad.load(std::memory_order_acquire);
    BoolCache& cache = t_boolCache;
    for (const BoolCacheEntry& entry : cache.entries) {
        // Equal text in another buffer does not match here and takes the normal lookup, so a miss
        // costs time but not correctness. A key held in one long-lived string hits best.
        if (entry.owner == d.get() && entry.load == load && entry.key.constData() == key.constData()
            && entry.key.size() == key.size())
            return entry.value;
    }
    bool result = false;
    if (const std::optional<Value> value = d->lookup(key)) {
        if (value->type == QJsonValue::Bool)
            result = value->boolean;
        else
            d->report(key, *value, "bool");
    }
    // Absent and mistyped keys are cached as false as well, so repeated reads of them stay cheap
    // too.
    BoolCacheEntry& slot = cache.entries[cache.next++ % 4];
    slot.owner = d.get();
    slot.key = key;
    slot.load = load;
    slot.value = result;
    return result;
}

double Defaults::doubleForKey(const QString& key) const
{
    const std::optional<Value> value = d->lookup(key);
    // An absent key and a stored 0 look the same to the caller; objectForKey() tells them apart.
    if (!value)
        return 0;
    if (value->type == QJsonValue::Double)
        return value->number;
    d->report(key, *value, "number");
    return 0;
}

qint64 Defaults::integerForKey(const QString& key) const
{
    const std::optional<Value> value = d->lookup(key);
    if (!value)
        return 0;
    if (value->type != QJsonValue::Double) {
        d->report(key, *value, "number");
        return 0;
    }
    // Saturating: a hand-edited 1e300 must not reach an undefined conversion.
    const double number = std::trunc(value->number);
    // The bound is 2^63, one above the largest qint64, which a double cannot hold exactly. Hence
    // the comparison includes equality.
    if (number >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (number <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

std::optional<QString> Defaults::stringForKey(const QString& key) const
{
    const std::optional<Value> value = d->lookup(key);
    if (!value)
        return std::nullopt;
    if (value->type == QJsonValue::String)
        return value->text;
    d->report(key, *value, "string");
    return std::nullopt;
}

std::optional<QVariant> Defaults::objectForKey(const QString& key) const
{
    const std::optional<Value> value = d->lookup(key);
    if (!value)
        return std::nullopt;
    if (!isStorable(*value)) {
        d->report(key, *value, "bool, number or string");
        return std::nullopt;
    }
    switch (value->type) {
    case QJsonValue::Bool:
        return QVariant(value->boolean);
    case QJsonValue::Double:
        return QVariant(value->number);
    // Only strings get here, since isStorable() has turned away the other types.
    default:
        return QVariant(value->text);
    }
}

void Defaults::setBool(const QString& key, bool value)
{
    // The setters go through write(), so each call rewrites the whole file before it returns. The
    // lambda may capture by reference because write() runs it at once.
    d->write([&](QHash<QString, QJsonValue>& values) { values.insert(key, QJsonValue(value)); });
}

void Defaults::setDouble(const QString& key, double value)
{
    // The value already stored under the key stays as it was.
    if (!std::isfinite(value)) {
        SystemLog::write(QStringLiteral("Defaults: %1 not written: not a finite number").arg(key));
        return;
    }
    d->write([&](QHash<QString, QJsonValue>& values) { values.insert(key, QJsonValue(value)); });
}

void Defaults::setInteger(const QString& key, qint64 value)
{
    d->write([&](QHash<QString, QJsonValue>& values) { values.insert(key, QJsonValue(value)); });
}

void Defaults::setString(const QString& key, const QString& value)
{
    d->write([&](QHash<QString, QJsonValue>& values) { values.insert(key, QJsonValue(value)); });
}

void Defaults::removeObject(const QString& key)
{
    // A registered value for the key shows again afterwards.
    d->write([&](QHash<QString, QJsonValue>& values) { values.remove(key); });
}

void Defaults::removePersistentDomain()
{
    // Leaves an empty object in the file, so even entries that read as absent are gone. Registered
    // values stay.
    d->write([](QHash<QString, QJsonValue>& values) { values.clear(); });
}

void Defaults::reload()
{
    std::lock_guard guard(d->writeMutex);
    d->loadLocked();
}

std::uint64_t Defaults::generation() const
{
    // Grows with every published snapshot, even one with equal values, so a change means that
    // values may differ, not that they do.
    return d->generation.load(std::memory_order_acquire);
}

} // namespace platform::foundation
