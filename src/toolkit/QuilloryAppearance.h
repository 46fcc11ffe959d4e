#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"

#include <QString>

#include <memory>

namespace quillory {

using platform::graphics::Color;

enum class QuilloryAppearanceTheme { dark, light };

// Listens to the system's theme announcement and reposts it inside the application.
// It stops listening when it goes.
class AppleInterface {
public:
    static inline const QString localNotification = QStringLiteral("XAppleInterfaceThemeChangedNotification");

    AppleInterface();
    // Posts the local notification, with no object, on the default centre.
    void post();

private:
    platform::foundation::ObserverToken m_token;
};

// The theme and control tint of the system, and the colours that follow from them.
// Every answer reads the system's global keys anew.
class QuilloryAppearance {
public:
    enum class QLRControlTint { blue, graphite };

    // The one instance, made on first use; from then on theme changes are reposted.
    static QuilloryAppearance& sharedInstance();

    QuilloryAppearance();
    virtual ~QuilloryAppearance();
    QuilloryAppearance(const QuilloryAppearance&) = delete;
    QuilloryAppearance& operator=(const QuilloryAppearance&) = delete;

    virtual QuilloryAppearanceTheme theme() const;
    virtual Color backgroundColor() const;
    virtual Color textColor() const;
    virtual platform::graphics::Appearance appearance() const;

    static QLRControlTint controlTint();
    static Color tintColor();

    AppleInterface& appleInterface() { return *m_appleInterface; }

private:
    std::unique_ptr<AppleInterface> m_appleInterface;
};

} // namespace quillory
