/*
 * Keeps the store choice and the countdown switch in memory and announces changes through the
 * notification centre. A store change runs in two steps: setModelStorage remembers the old choice
 * and posts, then a success or failure notification leads to saving the new choice or restoring
 * the old one. The countdown needs no such answer and is saved at once.
 */
#include "core/QuillorySettings.h"

#include "core/DefaultsManager.h"
#include "core/QLRLog.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/Defaults.h"

namespace quillory {

using platform::foundation::Defaults;
using platform::foundation::Notification;
using platform::foundation::NotificationCenter;

const QString& QuillorySettings::updatedModelStorageNotification()
{
    static const QString name = QStringLiteral("io.tessaly.Quillory.QuilloryUpdatedModelStorage");
    return name;
}

const QString& QuillorySettings::updatedCountdownInMenubarSettingNotification()
{
    static const QString name = QStringLiteral("io.tessaly.Quillory.QuilloryUpdatedCountdownInMenubarSettingNotification");
    return name;
}

QuillorySettings& QuillorySettings::shared()
{
    static QuillorySettings settings(Defaults::standard(), NotificationCenter::defaultCenter());
    return settings;
}

QuillorySettings::QuillorySettings(Defaults& defaults, NotificationCenter& nc)
    : m_defaults(defaults)
    , m_nc(nc)
{
    if (auto stored = m_defaults.stringForKey(DefaultsManager::ModelStorageType())) {
        // A missing or unknown text leaves LocalCoreData in place, with no previous choice and no
        // notification.
        if (auto storage = modelStorageFromRawValue(*stored))
            setModelStorage(*storage);
    }
    // Goes through the setter, so the value just read is written back and announced.
    setShowCountdownInMenubar(m_defaults.boolForKey(DefaultsManager::ShowCountdownInMenuBar()));

    // Added after the initial values are set, so an answer posted during those first notifications
    // does not reach this object. The callbacks hold this, which is one reason the class cannot be
    // copied.
    m_successObserver = m_nc.addObserver(StoreNotifications::remindersSuccessfulLoading, nullptr,
                                         [this](const Notification&) { modelStorageChangeSuccessful(); });
    m_failureObserver = m_nc.addObserver(StoreNotifications::remindersUnsuccessful, nullptr,
                                         [this](const Notification&) { modelStorageChangeUnsuccessful(); });
}

QuillorySettings::~QuillorySettings() = default;

ModelStorage QuillorySettings::modelStorage() const
{
    return m_modelStorage;
}

void QuillorySettings::setModelStorage(ModelStorage storage)
{
    QLR_LOG(rawValue(storage));
    // Must come before the next assignment, or the choice to go back to would be lost.
    m_previousModelStorage = m_modelStorage;
    m_modelStorage = storage;
    // Posted last, so observers that read the settings already see the new choice.
    m_nc.post(updatedModelStorageNotification(), this);
}

bool QuillorySettings::showCountdownInMenubar() const
{
    return m_showCountdownInMenubar;
}

void QuillorySettings::setShowCountdownInMenubar(bool show)
{
    m_showCountdownInMenubar = show;
    m_defaults.setBool(DefaultsManager::ShowCountdownInMenuBar(), show);
    m_nc.post(updatedCountdownInMenubarSettingNotification(), this);
}

void QuillorySettings::modelStorageChangeSuccessful()
{
    m_defaults.setString(DefaultsManager::ModelStorageType(), rawValue(m_modelStorage));
}

void QuillorySettings::modelStorageChangeUnsuccessful()
{
    // Nothing was set before, so there is nothing to return to and the defaults stay untouched.
    if (!m_previousModelStorage)
        return;
    // If LocalCoreData was replaced by another store that failed, this makes LocalCoreData current
    // and the failed one previous, and posts again so that observers switch back. The value is
    // passed as a copy, so overwriting m_previousModelStorage inside the setter does no harm.
    setModelStorage(*m_previousModelStorage);
    m_defaults.setString(DefaultsManager::ModelStorageType(), rawValue(m_modelStorage));
}

} // namespace quillory
