#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::services {

// Starting the program when the user logs in: an XDG autostart entry named after the
// identifier ("<identifier>.desktop") whose Exec line starts the running binary. Needs a
// session that runs XDG autostart (GNOME, KDE Plasma, Xfce, LXQt, ...).
namespace LoginItems {

// On writes the entry atomically; off removes it (a missing one is fine) or, when a
// system autostart folder holds an entry of that name, writes ours with Hidden=true so
// that the system's does not start either. False, with a log line, when that failed.
bool setEnabled(const QString& identifier, bool on);

// $XDG_CONFIG_HOME/autostart (the variable only when absolute), else ~/.config/autostart.
QString userAutostartFolder();
// The autostart folders of $XDG_CONFIG_DIRS (absolute entries only), default /etc/xdg.
QStringList systemAutostartFolders();

// The Exec value that runs `program` (an absolute path) with no arguments, escaped by
// the Desktop Entry rules; none for a path that is not absolute or holds a control
// character.
std::optional<QString> execValue(const QString& program);

// The entry's text for `program`, or none as execValue() says.
std::optional<QByteArray> entryText(const QString& program, bool hidden);

} // namespace LoginItems

} // namespace platform::services
