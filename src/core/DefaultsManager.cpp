/*
 * Builds the full text of each defaults key by putting the common prefix before a fixed name.
 * Every function follows one pattern: a function-local static is made on the first call, and later
 * calls return a reference to that same string. Callers such as QLRLog and QuillorySettings hand
 * these references to the defaults. The texts identify stored values, so changing a name or the
 * prefix makes the program look under another key and miss what was saved before.
 */
#include "core/DefaultsManager.h"

namespace quillory {

const QString& DefaultsManager::AutomaticallyRemoveOldTimers()
{
    // Initialising a local static is thread-safe in C++, and the string lives until the program's
    // statics are destroyed, so a caller may keep the reference.
    static const QString key = prefix() + QStringLiteral("AutomaticallyRemoveOldTimers");
    return key;
}

// The value is in seconds; the registered 57600 is 16 hours (57600 / 3600).
const QString& DefaultsManager::TimeIntervalForAutomaticRemoval()
{
    static const QString key = prefix() + QStringLiteral("TimeIntervalForAutomaticRemoval");
    return key;
}

const QString& DefaultsManager::QuilloryAppearanceOption()
{
    static const QString key = prefix() + QStringLiteral("QuilloryAppearanceOption");
    return key;
}

const QString& DefaultsManager::ShowCountdownInMenuBar()
{
    static const QString key = prefix() + QStringLiteral("ShowCountdownInMenuBar");
    return key;
}

const QString& DefaultsManager::ThemeColor()
{
    static const QString key = prefix() + QStringLiteral("ThemeColor");
    return key;
}

// Holds the raw value of a ModelStorage. QuillorySettings reads it at creation and writes it only
// after a switch was confirmed or rolled back.
const QString& DefaultsManager::ModelStorageType()
{
    static const QString key = prefix() + QStringLiteral("ModelStorageType");
    return key;
}

const QString& DefaultsManager::FirstLaunch()
{
    // The result is "io.tessaly.Quillory.FirstLaunch": the prefix already ends in a dot, so the
    // name is added without one.
    static const QString key = prefix() + QStringLiteral("FirstLaunch");
    return key;
}

const QString& DefaultsManager::OpenAtLogin()
{
    static const QString key = prefix() + QStringLiteral("OpenAtLogin");
    return key;
}

const QString& DefaultsManager::ScreenshotMode()
{
    static const QString key = prefix() + QStringLiteral("ScreenshotMode");
    return key;
}

const QString& DefaultsManager::lastUpdatedSystemVersion()
{
    static const QString key = prefix() + QStringLiteral("lastUpdatedSystemVersion");
    return key;
}

const QString& DefaultsManager::DebugCoreData()
{
    static const QString key = prefix() + QStringLiteral("DebugCoreData");
    return key;
}

const QString& DefaultsManager::DisableTimerCreation()
{
    static const QString key = prefix() + QStringLiteral("DisableTimerCreation");
    return key;
}

// QLRLog looks this key up for every trace call. Its name starts with a small letter, unlike most
// others, and must stay so to match stored values.
const QString& DefaultsManager::enableLogging()
{
    static const QString key = prefix() + QStringLiteral("enableLogging");
    return key;
}

const QString& DefaultsManager::SupportSiteURL()
{
    static const QString key = prefix() + QStringLiteral("SupportSiteURL");
    return key;
}

const QString& DefaultsManager::SocialProfileURL()
{
    static const QString key = prefix() + QStringLiteral("SocialProfileURL");
    return key;
}

const QString& DefaultsManager::SocialHandle()
{
    static const QString key = prefix() + QStringLiteral("SocialHandle");
    return key;
}

const QString& DefaultsManager::SupportMailAddress()
{
    static const QString key = prefix() + QStringLiteral("SupportMailAddress");
    return key;
}

const QString& DefaultsManager::RatingPageURL()
{
    static const QString key = prefix() + QStringLiteral("RatingPageURL");
    return key;
}

const QString& DefaultsManager::FacebookShareTemplate()
{
    static const QString key = prefix() + QStringLiteral("FacebookShareTemplate");
    return key;
}

const QString& DefaultsManager::TwitterShareTemplate()
{
    static const QString key = prefix() + QStringLiteral("TwitterShareTemplate");
    return key;
}

const QString& DefaultsManager::LinkedInShareTemplate()
{
    static const QString key = prefix() + QStringLiteral("LinkedInShareTemplate");
    return key;
}

const QString& DefaultsManager::SinaWeiboShareTemplate()
{
    static const QString key = prefix() + QStringLiteral("SinaWeiboShareTemplate");
    return key;
}

} // namespace quillory
