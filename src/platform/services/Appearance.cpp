/*
 * Derives the global theme values from whichever appearance is in force and lets another one take
 * the desktop's place. All lookups through current() depend on one shared pointer, which install()
 * and ScopedAppearance change; while it is null, the desktop's appearance answers.
 */
#include "platform/services/Appearance.h"

#include "platform/services/DesktopAppearance.h"

#include <algorithm>

namespace platform::services {

namespace {
Appearance* g_installed = nullptr;
} // namespace

bool AccentColor::isGrey() const
{
    const double high = std::max({red, green, blue});
    const double low = std::min({red, green, blue});
    // The spread between the strongest and weakest component decides: 0.50, 0.55, 0.52 differ by
    // 0.05 and count as grey.
    return high - low < 0.08;
}

Appearance::Appearance() = default;
Appearance::~Appearance()
{
    // Keeps current() from returning a destroyed object; another installed appearance is left
    // alone.
    if (g_installed == this)
        g_installed = nullptr;
}

std::optional<QString> Appearance::interfaceStyle() const
{
    if (isDark())
        return QStringLiteral("Dark");
    return std::nullopt;
}

std::optional<int> Appearance::aquaColorVariant() const
{
    const auto accent = accentColor();
    if (!accent)
        return std::nullopt;
    return accent->isGrey() ? 6 : 1;
}

std::optional<QVariant> Appearance::globalValue(const QString& key) const
{
    if (key == QLatin1String("AppleInterfaceStyle")) {
        if (auto style = interfaceStyle())
            return QVariant(*style);
    } else if (key == QLatin1String("AppleAquaColorVariant")) {
        if (auto variant = aquaColorVariant())
            return QVariant(*variant);
    }
    return std::nullopt;
}

Appearance& Appearance::current()
{
    if (g_installed)
        return *g_installed;
    // Made on first use and kept to the end of the process.
    static DesktopAppearance* desktop = new DesktopAppearance();
    return *desktop;
}

void Appearance::install(Appearance* appearance)
{
    // Posts no notification, and observers stay registered with the appearance whose changes()
    // they used.
    g_installed = appearance;
}

void Appearance::announceChange()
{
    m_changes.post(themeChangedNotification, this);
}

FixedAppearance::FixedAppearance(bool dark, std::optional<AccentColor> accent)
    : m_dark(dark)
    , m_accent(accent)
{
}

void FixedAppearance::set(bool dark, std::optional<AccentColor> accent)
{
    // Stored before announcing, so an observer that reads back sees the new values.
    m_dark = dark;
    m_accent = accent;
    announceChange();
}

ScopedAppearance::ScopedAppearance(Appearance& appearance)
    : m_previous(g_installed)
{
    Appearance::install(&appearance);
}

ScopedAppearance::~ScopedAppearance()
{
    // Guards nest, so they must end in reverse order; a null previous pointer brings the desktop's
    // appearance back.
    Appearance::install(m_previous);
}

} // namespace platform::services
