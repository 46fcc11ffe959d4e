/*
 * Finds the vdirsyncer configuration and works out from its text which local folders are synced.
 * syncedFolders() asks path() for the file and hands its bytes to parse(), which first collects
 * all sections and then resolves the storage names that pairs refer to, so a pair may stand above
 * its storages. Nothing is cached: each call reads the file again.
 */
#include "platform/reminders/SyncConfig.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>

#include <optional>

namespace platform::reminders::SyncConfig {

namespace {

const QStringList kReadKeys = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("collections"),
                               QStringLiteral("type"), QStringLiteral("path"), QStringLiteral("fileext")};

// One value as vdirsyncer writes it: JSON.
std::optional<QJsonValue> jsonValue(const QString& text)
{
    QJsonParseError error{};
    // The brackets turn a bare value into an array document, and the size check then demands
    // exactly one element: "cal" in quotes gives one, while an empty value gives none and 1, 2
    // gives two, so both are refused.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

QString expandHome(const QString& path)
{
    // Only the current user's home is expanded: ~/cal becomes the home path plus /cal, while
    // ~other/cal comes back as it is and fails the absolute path test in parse().
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

struct Section {
    QString kind; // "pair", "storage", "general"
    QString name;
    QMap<QString, QJsonValue> values;
};

} // namespace

std::vector<Folder> parse(const QByteArray& text, bool* ok)
{
    // Cleared first so that every early return below reports failure.
    if (ok)
        *ok = false;
    std::vector<Section> sections;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return {};
            const QStringList words = line.mid(1, line.size() - 2).simplified().split(QLatin1Char(' '));
            if (words.isEmpty() || words.size() > 2)
                return {};
            sections.push_back({words[0], words.value(1), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || sections.empty())
            return {};
        const QString key = line.left(eq).trimmed();
        // Tested before decoding, so a value that is not JSON fails the file only under a key that
        // is read.
        if (!kReadKeys.contains(key))
            continue; // not ours to read, whatever it holds
        const auto value = jsonValue(line.mid(eq + 1).trimmed());
        if (!value)
            return {};
        sections.back().values.insert(key, *value);
    }
    if (ok)
        *ok = true;

    // Holds pointers into sections, so it can be built only once that vector has stopped growing.
    // Of two storages with the same name, the later one wins.
    QMap<QString, const Section*> storages;
    for (const Section& s : sections)
        if (s.kind == QLatin1String("storage") && !s.name.isEmpty())
            storages.insert(s.name, &s);
    auto type = [](const Section* s) { return s ? s->values.value(QStringLiteral("type")).toString() : QString(); };
    std::vector<Folder> out;
    auto add = [&out](const Section* s) {
        const QString path = expandHome(s->values.value(QStringLiteral("path")).toString());
        if (s->values.value(QStringLiteral("fileext")).toString() != QLatin1String(".ics") || !QDir::isAbsolutePath(path))
            return;
        // Cleaning makes /c/cal/ and /c/cal equal, so a folder shared by two pairs is listed once,
        // under the name met first.
        const QString clean = QDir::cleanPath(path);
        for (const Folder& f : out)
            if (f.path == clean)
                return;
        out.push_back({s->name, clean});
    };
    for (const Section& pair : sections) {
        if (pair.kind != QLatin1String("pair"))
            continue;
        const QJsonValue collections = pair.values.value(QStringLiteral("collections"));
        if (collections.isNull() || collections.isUndefined())
            continue; // a pair of single collections
        // An unknown name gives a null pointer, which type() turns into an empty string, so
        // neither branch below matches and add() never receives null.
        const Section* a = storages.value(pair.values.value(QStringLiteral("a")).toString());
        const Section* b = storages.value(pair.values.value(QStringLiteral("b")).toString());
        if (type(a) == QLatin1String("filesystem") && type(b) == QLatin1String("caldav"))
            add(a);
        else if (type(b) == QLatin1String("filesystem") && type(a) == QLatin1String("caldav"))
            add(b);
    }
    return out;
}

QString path()
{
    QStringList candidates;
    if (const QString env = qEnvironmentVariable("VDIRSYNCER_CONFIG"); !env.isEmpty())
        candidates << expandHome(env);
    candidates << QDir::homePath() + QStringLiteral("/.vdirsyncer/config")
               << foundation::Bundle::baseFolder(foundation::Bundle::Folder::Config) + QStringLiteral("/vdirsyncer/config");
    // A variable that names no existing file does not end the search; the later candidates are
    // still tried.
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

std::vector<Folder> syncedFolders()
{
    const QString file = path();
    // Having no configuration is not an error, so nothing is logged.
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024) {
        foundation::SystemLog::write(QStringLiteral("Reminders: cannot read the sync configuration %1").arg(file));
        return {};
    }
    bool ok = false;
    auto folders = parse(f.readAll(), &ok);
    if (!ok)
        foundation::SystemLog::write(
            QStringLiteral("Reminders: the sync configuration %1 could not be read; no synced lists are used").arg(file));
    return folders;
}

} // namespace platform::reminders::SyncConfig
