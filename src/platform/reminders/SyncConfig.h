#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform::reminders {

// The folders a sync tool (vdirsyncer) keeps in step with a CalDAV server, read from its
// configuration: each "filesystem" storage of ".ics" files that a pair with collections
// joins to a "caldav" storage. Only the keys a, b, collections, type, path and fileext
// are read; nothing in the file is run or fetched, and no password is read.
namespace SyncConfig {

struct Folder {
    QString name; // the storage's name
    QString path; // absolute, "~" expanded
};

// Where vdirsyncer looks: $VDIRSYNCER_CONFIG, ~/.vdirsyncer/config, then
// $XDG_CONFIG_HOME/vdirsyncer/config; the first that exists, else empty.
QString path();
// The synced folders of the file at path(); a damaged file gives none and one log line.
std::vector<Folder> syncedFolders();
// The same from a file's text; `ok` false when it could not be read.
std::vector<Folder> parse(const QByteArray& text, bool* ok = nullptr);

} // namespace SyncConfig

} // namespace platform::reminders
