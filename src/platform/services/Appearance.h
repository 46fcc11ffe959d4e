#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform::services {

// An accent colour as the desktop gives it, sRGB components in 0...1.
struct AccentColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const AccentColor&) const = default;
    // A grey accent: the desktop's counterpart of the graphite control tint.
    bool isGrey() const;
};

// The system's light or dark theme and its accent, and the announcement of a change.
// One production implementation (DesktopAppearance); tests install their own.
// Main thread only.
class Appearance {
public:
    // Posted on `changes()` (the stand-in for the distributed centre) on the main thread.
    static inline const QString themeChangedNotification = QStringLiteral("AppleInterfaceThemeChangedNotification");

    Appearance();
    virtual ~Appearance();
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;

    virtual bool isDark() const = 0;
    // None when the desktop names no accent.
    virtual std::optional<AccentColor> accentColor() const = 0;

    // The global keys the rest of the program reads: "AppleInterfaceStyle" is "Dark"
    // in a dark theme and absent otherwise; "AppleAquaColorVariant" is 6 for a grey
    // accent, 1 for any other and absent when the accent is unknown.
    std::optional<QString> interfaceStyle() const;
    std::optional<int> aquaColorVariant() const;
    // The two keys by name; any other key is absent.
    std::optional<QVariant> globalValue(const QString& key) const;

    // Observers of `themeChangedNotification`.
    foundation::NotificationCenter& changes() { return m_changes; }

    // The installed appearance; the desktop's, made on first use, when none is.
    static Appearance& current();
    // Installs `appearance` (not owned) until uninstalled with nullptr.
    static void install(Appearance* appearance);

protected:
    // Implementations call this on the main thread when the theme or accent changed.
    void announceChange();

private:
    foundation::NotificationCenter m_changes;
};

// A fixed appearance that tests and headless runs set by hand.
class FixedAppearance final : public Appearance {
public:
    explicit FixedAppearance(bool dark = false, std::optional<AccentColor> accent = std::nullopt);
    bool isDark() const override { return m_dark; }
    std::optional<AccentColor> accentColor() const override { return m_accent; }
    // Changes the values and announces the change, as the desktop would.
    void set(bool dark, std::optional<AccentColor> accent);

private:
    bool m_dark;
    std::optional<AccentColor> m_accent;
};

// Installs an appearance for the lifetime of the guard.
class ScopedAppearance {
public:
    explicit ScopedAppearance(Appearance& appearance);
    ~ScopedAppearance();
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    Appearance* m_previous;
};

} // namespace platform::services
