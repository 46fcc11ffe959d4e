/*
 * Checks how QuillorySettings loads, changes, rolls back and announces the storage choice and the
 * countdown switch. A test builds the settings on the fixture's Defaults and centre, then drives
 * them through their setters or through store notifications posted on that centre. The results are
 * read from three sides: the getters, the recorded posts and the defaults. A storage choice is
 * expected to reach the defaults only after a store notification, while the countdown is written
 * at once. The settings must be built after SetUp(), or the posts from their constructor would go
 * unrecorded.
 */
#include "core/DefaultsManager.h"
#include "core/QuillorySettings.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/NotificationCenter.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace quillory;
using platform::foundation::Defaults;
using platform::foundation::Notification;
using platform::foundation::NotificationCenter;
using platform::foundation::ObserverToken;

namespace {

// Private defaults with the registered values, a private centre, and a record of
// what the settings posted (with the stored choice as each observer saw it).
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        // ShowCountdownInMenuBar has no registered value, and the first test expects it to read as
        // off.
        defaults->registerDefaults({{DefaultsManager::ModelStorageType(), QStringLiteral("LocalCoreData")},
                                    {DefaultsManager::FirstLaunch(), true}});
        storageToken = center.addObserver(QuillorySettings::updatedModelStorageNotification(), nullptr,
                                          [this](const Notification& n) {
                                              // The cast needs the poster to pass the
                                              // QuillorySettings itself as the notification's
                                              // object; the centre carries no type to check.
                                              auto* s = static_cast<const QuillorySettings*>(n.object);
                                              posts << QStringLiteral("storage:") + rawValue(s->modelStorage());
                                          });
        countdownToken = center.addObserver(QuillorySettings::updatedCountdownInMenubarSettingNotification(), nullptr,
                                            [this](const Notification&) {
                                                // Read from the defaults and not from the settings,
                                                // so the entry shows what was already written when
                                                // the post arrived.
                                                posts << QStringLiteral("countdown:")
                                                        + (defaults->boolForKey(DefaultsManager::ShowCountdownInMenuBar())
                                                               ? "on" : "off");
                                            });
    }
    // Falls back to the registered value, so "LocalCoreData" here does not prove that anything was
    // written.
    QString storedChoice() { return defaults->stringForKey(DefaultsManager::ModelStorageType()).value_or("none"); }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    NotificationCenter center;
    QStringList posts;
    // Declared after the centre and the list, so the tokens are destroyed before both.
    ObserverToken storageToken;
    ObserverToken countdownToken;
};

TEST_F(Settings, FirstLaunchReadsTheRegisteredChoiceAndAnnouncesBoth)
{
    QuillorySettings settings(*defaults, center);
    EXPECT_EQ(settings.modelStorage(), ModelStorage::LocalCoreData);
    // With only the registered value to load, the previous choice equals the current one and is
    // not empty.
    EXPECT_EQ(settings.previousModelStorage(), ModelStorage::LocalCoreData);
    EXPECT_FALSE(settings.showCountdownInMenubar());
    EXPECT_EQ(posts, (QStringList{"storage:LocalCoreData", "countdown:off"}));
}

TEST_F(Settings, StoredChoiceThatIsNoRawValueIsIgnored)
{
    // Raw values are case-sensitive: "reminders" does not match "Reminders", so the load finds no
    // choice and posts nothing for storage.
    defaults->setString(DefaultsManager::ModelStorageType(), QStringLiteral("reminders"));
    QuillorySettings settings(*defaults, center);
    EXPECT_EQ(settings.modelStorage(), ModelStorage::LocalCoreData);
    EXPECT_FALSE(settings.previousModelStorage().has_value());
    EXPECT_EQ(posts, QStringList{"countdown:off"});
    // A rollback without a previous choice changes and writes nothing.
    center.post(StoreNotifications::remindersUnsuccessful);
    EXPECT_EQ(storedChoice(), QStringLiteral("reminders"));
    EXPECT_EQ(posts, QStringList{"countdown:off"});
}

TEST_F(Settings, SettingTheSameChoiceStillPostsAndShiftsThePrevious)
{
    defaults->setString(DefaultsManager::ModelStorageType(), QStringLiteral("Reminders"));
    QuillorySettings settings(*defaults, center);
    EXPECT_EQ(settings.modelStorage(), ModelStorage::Reminders);
    // Only Reminders was stored, yet loading it leaves LocalCoreData as the choice to roll back
    // to.
    EXPECT_EQ(settings.previousModelStorage(), ModelStorage::LocalCoreData);
    posts.clear();
    settings.setModelStorage(ModelStorage::Reminders);
    // The repeated set pushes LocalCoreData out, so a rollback from here would land on Reminders
    // again.
    EXPECT_EQ(settings.previousModelStorage(), ModelStorage::Reminders);
    EXPECT_EQ(posts, QStringList{"storage:Reminders"});
}

TEST_F(Settings, RefusedSwitchRestoresAndWritesThePreviousChoice)
{
    QuillorySettings settings(*defaults, center);
    posts.clear();
    settings.setModelStorage(ModelStorage::Reminders);
    EXPECT_EQ(storedChoice(), QStringLiteral("LocalCoreData")); // chosen, not yet confirmed
    center.post(StoreNotifications::remindersUnsuccessful, &center);
    EXPECT_EQ(settings.modelStorage(), ModelStorage::LocalCoreData);
    // The rollback swaps the two: the refused Reminders becomes the previous choice.
    EXPECT_EQ(settings.previousModelStorage(), ModelStorage::Reminders);
    EXPECT_EQ(posts, (QStringList{"storage:Reminders", "storage:LocalCoreData"}));
    EXPECT_TRUE(defaults->objectForKey(DefaultsManager::ModelStorageType()).has_value());
    // A second Defaults on the same file has no registered values, so the string it returns must
    // come from the file.
    Defaults reread(defaults->filePath());
    EXPECT_EQ(reread.stringForKey(DefaultsManager::ModelStorageType()), QStringLiteral("LocalCoreData"));
}

TEST_F(Settings, GrantedSwitchIsWrittenOnlyWhenTheSuccessArrives)
{
    QuillorySettings settings(*defaults, center);
    settings.setModelStorage(ModelStorage::Reminders);
    Defaults reread(defaults->filePath());
    EXPECT_FALSE(reread.stringForKey(DefaultsManager::ModelStorageType()).has_value());
    center.post(StoreNotifications::remindersSuccessfulLoading, &center);
    EXPECT_EQ(storedChoice(), QStringLiteral("Reminders"));
    // This object read the file before the success was posted and sees the new value only after
    // reloading.
    reread.reload();
    EXPECT_EQ(reread.stringForKey(DefaultsManager::ModelStorageType()), QStringLiteral("Reminders"));
}

TEST_F(Settings, CountdownIsWrittenBeforeItIsAnnounced)
{
    QuillorySettings settings(*defaults, center);
    posts.clear();
    settings.setShowCountdownInMenubar(true);
    // Setting the same value again is not filtered out; it posts a second "countdown:on".
    settings.setShowCountdownInMenubar(true);
    settings.setShowCountdownInMenubar(false);
    EXPECT_EQ(posts, (QStringList{"countdown:on", "countdown:on", "countdown:off"}));

    settings.setShowCountdownInMenubar(true);
    QuillorySettings later(*defaults, center);
    EXPECT_TRUE(later.showCountdownInMenubar());
}

TEST_F(Settings, ObserverChangingTheChoiceDuringTheAnnouncement)
{
    QuillorySettings settings(*defaults, center);
    posts.clear();
    // A nested set from inside delivery (the settings window does this on a refusal).
    auto token = center.addObserver(QuillorySettings::updatedModelStorageNotification(), nullptr,
                                    [&, done = false](const Notification&) mutable {
                                        if (!done) {
                                            // Set before the nested call, because that call posts
                                            // again and re-enters this observer; set afterwards,
                                            // the nesting would never end.
                                            done = true;
                                            settings.setModelStorage(ModelStorage::LocalCoreData);
                                        }
                                    });
    settings.setModelStorage(ModelStorage::Reminders);
    EXPECT_EQ(settings.modelStorage(), ModelStorage::LocalCoreData);
    EXPECT_EQ(settings.previousModelStorage(), ModelStorage::Reminders);
    // The fixture's observer was added first, so it notes Reminders before the nested set changes
    // the choice.
    EXPECT_EQ(posts, (QStringList{"storage:Reminders", "storage:LocalCoreData"}));
}

} // namespace
