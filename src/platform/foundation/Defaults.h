#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::foundation {

// The application's defaults domain: a typed file under
// $XDG_CONFIG_HOME/io.tessaly.Quillory/, replaced atomically on every write, plus a
// registration domain in memory. Reads are served from memory, from any thread, and
// never touch the disk; a file watcher reloads edits made by other processes.
// A damaged or wrongly typed value reads as absent (one log line) and is left in the
// file until this program writes that key.
class Defaults {
public:
    // `filePath` empty: the standard location.
    explicit Defaults(const QString& filePath = {});
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    // The program's defaults at the standard location.
    static Defaults& standard();

    QString filePath() const;

    // Values of the registration domain (bool, int, double, string).
    void registerDefaults(const QVariantMap& values);

    bool boolForKey(const QString& key) const;              // absent: false
    double doubleForKey(const QString& key) const;          // absent: 0; an int reads as double
    qint64 integerForKey(const QString& key) const;         // absent: 0
    std::optional<QString> stringForKey(const QString& key) const; // absent: none
    std::optional<QVariant> objectForKey(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void setInteger(const QString& key, qint64 value);
    void setString(const QString& key, const QString& value);
    void removeObject(const QString& key);
    // Removes every persistent value; registered values show through again.
    void removePersistentDomain();

    // Re-reads the file now (the watcher calls it; tests may too).
    void reload();
    // Counts the loads of the file so far (construction, reloads, writes): a test can
    // wait for the watcher to have seen another process's write.
    std::uint64_t generation() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::foundation
