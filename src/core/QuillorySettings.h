#pragma once

#include "model/ModelStorage.h"
#include "platform/foundation/NotificationCenter.h"

#include <QString>

#include <optional>

namespace platform::foundation {
class Defaults;
}

namespace quillory {

// The two settings that take effect at once: the timer store and the menu-bar
// countdown. Each change is announced on `nc` with the settings as object. The store
// choice is written to the defaults only once the store manager reports the switch
// succeeded, and rolled back when it failed. Main thread only.
class QuillorySettings {
public:
    // Posted when modelStorage was set (also at creation and by a rollback).
    static const QString& updatedModelStorageNotification();
    // Posted when showCountdownInMenubar was set (also at creation).
    static const QString& updatedCountdownInMenubarSettingNotification();

    // The one instance, on the standard defaults and the default centre.
    static QuillorySettings& shared();

    // An instance of its own, for tests.
    QuillorySettings(platform::foundation::Defaults& defaults, platform::foundation::NotificationCenter& nc);
    virtual ~QuillorySettings();
    QuillorySettings(const QuillorySettings&) = delete;
    QuillorySettings& operator=(const QuillorySettings&) = delete;

    platform::foundation::Defaults& defaults() const { return m_defaults; }
    platform::foundation::NotificationCenter& nc() const { return m_nc; }

    std::optional<ModelStorage> previousModelStorage() const { return m_previousModelStorage; }

    virtual ModelStorage modelStorage() const;
    // Any value, the current one too: the current becomes the previous one, then the
    // notification is posted. Does not write the defaults.
    virtual void setModelStorage(ModelStorage storage);

    virtual bool showCountdownInMenubar() const;
    // Writes ShowCountdownInMenuBar first, then posts the notification.
    virtual void setShowCountdownInMenubar(bool show);

    // "RemindersSuccessfulLoadingNotification": the current choice is confirmed.
    void modelStorageChangeSuccessful();
    // "RemindersUnsuccessfulNotification": the previous choice comes back, confirmed.
    void modelStorageChangeUnsuccessful();

private:
    platform::foundation::Defaults& m_defaults;
    platform::foundation::NotificationCenter& m_nc;
    std::optional<ModelStorage> m_previousModelStorage;
    ModelStorage m_modelStorage = ModelStorage::LocalCoreData;
    bool m_showCountdownInMenubar = false;
    platform::foundation::ObserverToken m_successObserver;
    platform::foundation::ObserverToken m_failureObserver;
};

} // namespace quillory
