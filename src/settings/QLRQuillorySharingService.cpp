/*
 * Builds the share picker's list and lets the share pages take their templates from the user's
 * settings. The template source is installed once, ahead of the first list.
 */
#include "settings/QLRQuillorySharingService.h"

#include "core/DefaultsManager.h"
#include "platform/foundation/Defaults.h"
#include "settings/QuilloryIntrovert.h"

namespace quillory {

namespace {

using platform::ui::SharingServiceName;

// The templates come from the settings, with their registered values.
void useTemplateSettings()
{
    // The initializer of a function-local static runs once, even with concurrent callers, so later
    // calls do not set the source again.
    static const bool installed = [] {
        platform::ui::SharingServiceProvider::setTemplateSource([](SharingServiceName name) {
            QString key;
            switch (name) {
            case SharingServiceName::PostOnFacebook: key = DefaultsManager::FacebookShareTemplate(); break;
            case SharingServiceName::PostOnTwitter: key = DefaultsManager::TwitterShareTemplate(); break;
            case SharingServiceName::PostOnLinkedIn: key = DefaultsManager::LinkedInShareTemplate(); break;
            case SharingServiceName::PostOnSinaWeibo: key = DefaultsManager::SinaWeiboShareTemplate(); break;
            // Messages, e-mail and Tencent Weibo have no template key and get a null string.
            default: return QString();
            }
            // A stored template wins; the registered one serves a user who has stored none.
            if (auto value = platform::foundation::Defaults::standard().stringForKey(key))
                return *value;
            return QuilloryIntrovert::registeredDefaults().value(key).toString();
        });
        return true;
    }();
    (void)installed;
}

} // namespace

std::vector<platform::ui::SharingService> QLRQuillorySharingService::sharingServices()
{
    useTemplateSettings();
    std::vector<platform::ui::SharingService> services;
    for (SharingServiceName name : {SharingServiceName::ComposeMessage, SharingServiceName::ComposeEmail,
                                    SharingServiceName::PostOnFacebook, SharingServiceName::PostOnTwitter,
                                    SharingServiceName::PostOnLinkedIn, SharingServiceName::PostOnSinaWeibo,
                                    SharingServiceName::PostOnTencentWeibo}) {
        // A service that the lookup does not return is skipped, so the list can be shorter than
        // seven, while the order of the names is kept.
        if (auto service = platform::ui::SharingService::named(name))
            services.push_back(std::move(*service));
    }
    return services;
}

} // namespace quillory
