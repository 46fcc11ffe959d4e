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
BundleInfo main();
// Replaces the main bundle's facts; returns the previous ones.
BundleInfo setMain(BundleInfo info);
QString executablePath();
// The operating system's PRETTY_NAME from os-release, or "Linux".
QString operatingSystemName();
// The same from the first of `files` that can be read; the others are not looked at.
QString operatingSystemName(const QStringList& files);
} // namespace Bundle

} // namespace platform::foundation
