/*
 * Reads the system's theme and control tint and derives colours from them. Nothing read is stored,
 * so a caller that asks again after a change gets the new answer. The shared instance owns the
 * listener that reposts theme changes, and creating it also connects dynamic colours to the
 * system's theme.
 */
#include "toolkit/QuilloryAppearance.h"

#include "platform/services/Appearance.h"

namespace quillory {

using platform::foundation::NotificationCenter;
using platform::services::Appearance;

namespace {

std::optional<QVariant> globalValue(const QString& key) { return Appearance::current().globalValue(key); }

bool isGraphite()
{
    const auto variant = globalValue(QStringLiteral("AppleAquaColorVariant"));
    // An absent key, or a value toInt() cannot convert and so returns as 0, counts as not
    // graphite.
    return variant && variant->toInt() == 6;
}

} // namespace

// The callback captures `this`, so the object must keep its address while it listens;
// QuilloryAppearance holds it through a unique_ptr.
AppleInterface::AppleInterface()
    : m_token(Appearance::current().changes().addObserver(Appearance::themeChangedNotification, nullptr,
                                                          [this](const auto&) { post(); }))
{
}

void AppleInterface::post() { NotificationCenter::defaultCenter().post(localNotification, nullptr); }

QuilloryAppearance& QuilloryAppearance::sharedInstance()
{
    // A local static is initialised once, even when threads race to the first call. The object is
    // never deleted, so the returned reference stays valid during shutdown.
    static QuilloryAppearance* instance = [] {
        auto* made = new QuilloryAppearance();
        // Dynamic colours resolve against the system's theme from now on.
        Color::setAppearanceProvider([] {
            return Appearance::current().isDark() ? platform::graphics::Appearance::Dark : platform::graphics::Appearance::Light;
        });
        return made;
    }();
    return *instance;
}

QuilloryAppearance::QuilloryAppearance()
    : m_appleInterface(std::make_unique<AppleInterface>())
{
}

QuilloryAppearance::~QuilloryAppearance() = default;

QuilloryAppearanceTheme QuilloryAppearance::theme() const
{
    // Any text under the key means dark, as the system writes it.
    const auto style = globalValue(QStringLiteral("AppleInterfaceStyle"));
    // The stored type decides, not the wording: an absent key or a value that is not a string
    // gives light.
    return style && style->metaType() == QMetaType::fromType<QString>() ? QuilloryAppearanceTheme::dark : QuilloryAppearanceTheme::light;
}

Color QuilloryAppearance::backgroundColor() const
{
    return theme() == QuilloryAppearanceTheme::dark ? Color(0, 0, 0, 0.7) : Color::white();
}

Color QuilloryAppearance::textColor() const
{
    // Mirrors backgroundColor() with the same two colours swapped, so a change to one usually
    // needs the other changed too.
    return theme() == QuilloryAppearanceTheme::dark ? Color::white() : Color(0, 0, 0, 0.7);
}

platform::graphics::Appearance QuilloryAppearance::appearance() const
{
    return theme() == QuilloryAppearanceTheme::dark ? platform::graphics::Appearance::VibrantDark
                                                    : platform::graphics::Appearance::VibrantLight;
}

QuilloryAppearance::QLRControlTint QuilloryAppearance::controlTint()
{
    return isGraphite() ? QLRControlTint::graphite : QLRControlTint::blue;
}

Color QuilloryAppearance::tintColor()
{
    return isGraphite() ? Color(0.51, 0.50, 0.53, 1.0) : Color(0.07, 0.39, 0.83, 1.0);
}

} // namespace quillory
