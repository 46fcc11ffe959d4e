#pragma once

#include "platform/services/Appearance.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform::services {

// The GTK theme name and dark preference, the fallback when no settings portal answers.
struct GtkThemeSettings {
    QString themeName;
    bool preferDark = false;
    // Dark when the preference says so or the theme's name is a dark variant.
    bool isDark() const;
    // GTK_THEME, then gsettings, then $XDG_CONFIG_HOME/gtk-3.0/settings.ini.
    static GtkThemeSettings fromDesktop();
    // Reads a GTK settings.ini; missing or unreadable gives the defaults.
    static GtkThemeSettings fromSettingsFile(const QString& path);
    // The files whose change may change fromDesktop()'s answer: settings.ini and the
    // dconf database behind gsettings.
    static QStringList desktopFiles();
};

// The desktop's appearance: the settings portal's colour scheme and accent over D-Bus,
// else the GTK theme name. A portal change is announced only when it comes from the
// portal's own bus name; the portal's coming and going is followed. Without a portal,
// the GTK settings are read again when one of `gtkFiles` changes.
class DesktopAppearance final : public Appearance {
public:
    using GtkReader = std::function<GtkThemeSettings()>;

    explicit DesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus(),
                               GtkReader gtk = &GtkThemeSettings::fromDesktop,
                               const QStringList& gtkFiles = GtkThemeSettings::desktopFiles());
    // Leaves the bus: no change reaches this object afterwards.
    ~DesktopAppearance() override;

    bool isDark() const override;
    std::optional<AccentColor> accentColor() const override;

    // Whether the last answer came from the portal (else from the GTK settings).
    bool usesPortal() const;

    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");

private:
    class Listener;
    std::unique_ptr<Listener> m_listener;
};

} // namespace platform::services
