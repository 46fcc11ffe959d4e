#pragma once

#include <QString>

namespace quillory {

// Every defaults key the program reads or writes: "io.tessaly.Quillory." + the name.
// Nothing else names a key. Each text is built once, on first use.
class DefaultsManager {
public:
    DefaultsManager() = delete;

    static const QString& AutomaticallyRemoveOldTimers();
    static const QString& TimeIntervalForAutomaticRemoval();
    static const QString& QuilloryAppearanceOption();
    static const QString& ShowCountdownInMenuBar();
    static const QString& ThemeColor();
    static const QString& ModelStorageType();
    static const QString& FirstLaunch();
    static const QString& OpenAtLogin();
    static const QString& ScreenshotMode();
    static const QString& lastUpdatedSystemVersion();
    static const QString& DebugCoreData();
    static const QString& DisableTimerCreation();
    static const QString& enableLogging();
    // The support links' addresses and the share pages' templates.
    static const QString& SupportSiteURL();
    static const QString& SocialProfileURL();
    static const QString& SocialHandle();
    static const QString& SupportMailAddress();
    static const QString& RatingPageURL();
    static const QString& FacebookShareTemplate();
    static const QString& TwitterShareTemplate();
    static const QString& LinkedInShareTemplate();
    static const QString& SinaWeiboShareTemplate();

    static QString prefix() { return QStringLiteral("io.tessaly.Quillory."); }

    // The registered TimeIntervalForAutomaticRemoval, in seconds.
    static constexpr double defaultTimeIntervalForAutomaticRemoval = 57600;
};

} // namespace quillory
