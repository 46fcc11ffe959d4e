/*
 * Builds web and mail addresses from settings and hands them to the workspace to open. Web
 * addresses go through openURL(), which encodes the whole text, while the feedback mail is encoded
 * piece by piece and opened directly. Each setting is looked up when it is needed, so a changed
 * value takes effect on the next call. The defaults pointer and the access prompt are process-wide
 * state shared by all callers.
 */
#include "settings/QuilloryIntrovert.h"

#include "core/DefaultsManager.h"
#include "core/QuilloryInfo.h"
#include "model/RemindersAccess.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Workspace.h"
#include "platform/ui/SharingService.h"
#include "toolkit/StringExtensions.h"

#include <QGuiApplication>

namespace quillory {

namespace {

using platform::foundation::Defaults;
using platform::foundation::StandardOutput::writeLine;

// Not owned: the object passed to setDefaults() must outlive its use here. Null means the standard
// defaults.
Defaults* g_defaults = nullptr;
QuilloryIntrovert::AccessPrompt& accessPrompt()
{
    static QuilloryIntrovert::AccessPrompt prompt;
    return prompt;
}

const QString siteDefault = QStringLiteral("https://www.tessaly.io");

Defaults& defaults() { return g_defaults ? *g_defaults : Defaults::standard(); }

// The written value, else the registered one, else the built-in default.
QString setting(const QString& key)
{
    // Only a missing value falls through, so a stored value wins over the built-in one.
    if (auto value = defaults().stringForKey(key))
        return *value;
    // A key that is not in the map yields an empty string.
    return QuilloryIntrovert::registeredDefaults().value(key).toString();
}

QString site()
{
    QString text = setting(DefaultsManager::SupportSiteURL());
    // Callers append paths that start with a slash, so "host//" is cut to "host" first. Text made
    // only of slashes ends up empty, which also ends the loop.
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// The reminders access prompt again; it is a window of its own, so it needs a screen.
platform::Status showRemindersAccessPrompt()
{
    if (!QGuiApplication::primaryScreen())
        return platform::Error::make(QStringLiteral("io.tessaly.Quillory.reminders"), 2,
                                     QStringLiteral("There is no display to ask for access to reminders on."));
    // Success means the prompt was requested; it does not tell whether access was granted.
    RemindersAccess::showAccessPrompt();
    return platform::Status::success();
}

void printInvalid(const QString& address)
{
    writeLine(QStringLiteral("openURL") + QStringLiteral(" Not valid URL: ") + address + u' ');
}

} // namespace

QVariantMap QuilloryIntrovert::registeredDefaults()
{
    using platform::ui::SharingServiceName;
    using platform::ui::SharingServiceProvider;
    return {
        {DefaultsManager::SupportSiteURL(), siteDefault},
        {DefaultsManager::SocialProfileURL(), QStringLiteral("https://twitter.com/")},
        {DefaultsManager::SocialHandle(), QStringLiteral("QuilloryApp")},
        {DefaultsManager::SupportMailAddress(), QStringLiteral("support@tessaly.io")},
        {DefaultsManager::RatingPageURL(), siteDefault + QStringLiteral("/quillory/")},
        {DefaultsManager::FacebookShareTemplate(), SharingServiceProvider::builtInTemplate(SharingServiceName::PostOnFacebook)},
        {DefaultsManager::TwitterShareTemplate(), SharingServiceProvider::builtInTemplate(SharingServiceName::PostOnTwitter)},
        {DefaultsManager::LinkedInShareTemplate(), SharingServiceProvider::builtInTemplate(SharingServiceName::PostOnLinkedIn)},
        {DefaultsManager::SinaWeiboShareTemplate(), SharingServiceProvider::builtInTemplate(SharingServiceName::PostOnSinaWeibo)},
    };
}

void QuilloryIntrovert::setDefaults(Defaults* defaults) { g_defaults = defaults; }

void QuilloryIntrovert::openURL(const QString& address)
{
    const auto url = queryEncodedURL(address);
    if (!url) {
        printInvalid(address);
        return;
    }
    (void)platform::foundation::Workspace::shared().openURL(*url);
}

QString QuilloryIntrovert::productHomePageURL()
{
    return site() + QStringLiteral("/quillory/");
}

QString QuilloryIntrovert::socialHandle()
{
    return setting(DefaultsManager::SocialHandle());
}

void QuilloryIntrovert::openStorePage()
{
    // The rating page is a setting of its own, so changing the support site does not move it.
    openURL(setting(DefaultsManager::RatingPageURL()));
}

void QuilloryIntrovert::openFAQ()
{
    openURL(site() + QStringLiteral("/quillory/faq"));
}

void QuilloryIntrovert::openMakerWebsite()
{
    openURL(site());
}

void QuilloryIntrovert::openSocialPage()
{
    QString profile = setting(DefaultsManager::SocialProfileURL());
    // Both "profile" and "profile/" lead to "profile/handle".
    if (!profile.endsWith(u'/'))
        profile += u'/';
    openURL(profile + socialHandle());
}

QString QuilloryIntrovert::feedbackMailAddress()
{
    return feedbackMailAddress(platform::foundation::Bundle::operatingSystemName());
}

QString QuilloryIntrovert::feedbackMailAddress(const QString& operatingSystemName)
{
    const QString name = QuilloryInfo::appName();
    const QString body = QStringLiteral("\n\n") + name + u'\n' + QuilloryInfo::versionString() + u'\n' + operatingSystemName;
    const auto address = queryEncoded(setting(DefaultsManager::SupportMailAddress()));
    // Subject and body stand between "?" and "&" in the mail address, where a raw "&" would end
    // the value early, so they use the component encoder.
    const auto subject = componentEncoded(name);
    const auto encodedBody = componentEncoded(body);
    // One value that cannot be encoded voids the whole address; sendFeedbackMail() takes the empty
    // string as failure.
    if (!address || !subject || !encodedBody)
        return {};
    return QStringLiteral("mailto:") + *address + QStringLiteral("?subject=") + *subject + QStringLiteral("&body=") + *encodedBody;
}

void QuilloryIntrovert::sendFeedbackMail()
{
    // Already encoded value by value: handed on as it is, not encoded a second time.
    const QString address = feedbackMailAddress();
    // Strict parsing rejects malformed text, where Qt's tolerant mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid()) {
        // Prints the setting as stored, since the built address may be empty at this point.
        printInvalid(QStringLiteral("mailto:") + setting(DefaultsManager::SupportMailAddress()));
        return;
    }
    (void)platform::foundation::Workspace::shared().openURL(url);
}

void QuilloryIntrovert::openSecurityPreferences()
{
    // A prompt that has been set replaces the built-in one entirely, including its check for a
    // screen.
    const platform::Status shown = accessPrompt() ? accessPrompt()() : showRemindersAccessPrompt();
    if (!shown)
        writeLine(shown.error().localizedDescription);
}

void QuilloryIntrovert::setAccessPrompt(AccessPrompt prompt) { accessPrompt() = std::move(prompt); }

} // namespace quillory
