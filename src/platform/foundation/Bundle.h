#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::foundation {

// Facts about the program, compiled in; each may be absent. Tests inject their own.
struct BundleInfo {
    std::optional<QString> name;          // CFBundleName
    std::optional<QString> shortVersion;  // CFBundleShortVersionString
    std::optional<QString> buildNumber;   // CFBundleVersion
    std::optional<QString> identifier;    // io.tessaly.Quillory
    std::optional<QString> displayName;
};

namespace Bundle {
enum class Folder { Data, Config, State };

BundleInfo main();
// Replaces the main bundle's facts; returns the previous ones.
BundleInfo setMain(BundleInfo info);
QString executablePath();
// The operating system's PRETTY_NAME from os-release, or "Linux".
QString operatingSystemName();
// The same from the first of `files` that can be read; the others are not looked at.
QString operatingSystemName(const QStringList& files);
// The program's own folder of each kind: $XDG_DATA_HOME, $XDG_CONFIG_HOME or
// $XDG_STATE_HOME (each only when absolute, else its default under HOME), then the
// identifier ("io.tessaly.Quillory").
QString folder(Folder kind);
// The XDG base folder alone, shared with other programs.
QString baseFolder(Folder kind);
} // namespace Bundle

} // namespace platform::foundation
