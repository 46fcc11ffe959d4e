#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform::foundation {
class Defaults;
}

namespace quillory {

// The places outside the program the settings window and the feedback page send the user
// to, opened in the user's browser and mail program. The addresses are settings (keys in
// DefaultsManager); registeredDefaults() gives their values until a key is written.
class QuilloryIntrovert {
public:
    QuilloryIntrovert() = delete;

    // The values to register for every address and share page template.
    static QVariantMap registeredDefaults();
    // The defaults the addresses are read from (the standard ones until set; tests).
    static void setDefaults(platform::foundation::Defaults* defaults);

    // Encodes `address` for a query (blanks as %20) and opens it; an address that gives
    // no URL only prints "openURL Not valid URL: <address> ".
    static void openURL(const QString& address);

    static QString productHomePageURL();
    static QString socialHandle();
    static void openStorePage();
    static void openFAQ();
    static void openMakerWebsite();
    static void openSocialPage();
    // A mail to support: the application's name as subject, a body of two empty lines,
    // the name, the version text and the operating system's name.
    static void sendFeedbackMail();
    // The address sendFeedbackMail() opens, every value encoded as one query component.
    static QString feedbackMailAddress();
    static QString feedbackMailAddress(const QString& operatingSystemName);
    // Asks again for access to the reminder lists (there is no system pane to send the
    // user to): the reminders access prompt; a failure prints its description.
    static void openSecurityPreferences();

    // Replaces the prompt openSecurityPreferences() shows (tests); empty restores it.
    using AccessPrompt = std::function<platform::Status()>;
    static void setAccessPrompt(AccessPrompt prompt);
};

} // namespace quillory
