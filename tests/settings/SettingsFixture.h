#pragma once

#include "core/DefaultsManager.h"
#include "core/QuillorySettings.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "settings/QLRSettingsWindowController.h"
#include "settings/QuilloryIntrovert.h"
#include "support/ManualClockFixture.h"
#include "support/RecordingWorkspace.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace quillory::test {

// A settings object of its own whose every change is recorded.
class RecordingSettings : public QuillorySettings {
public:
    using QuillorySettings::QuillorySettings;
    void setModelStorage(ModelStorage storage) override
    {
        requested.push_back(storage);
        QuillorySettings::setModelStorage(storage);
    }
    std::vector<ModelStorage> requested;
};

// Defaults in a file of their own, a settings object and centre of their own, a recording
// workspace, the system log and standard output captured, the login item answered as set.
class SettingsTest : public testsupport::ManualClockTest {
protected:
    SettingsTest()
    {
        m_previousLog = platform::foundation::SystemLog::setSink([this](const QString& line) { log << line; });
        m_previousOut = platform::foundation::StandardOutput::setSink([this](const QString& line) { out << line; });
        QuilloryIntrovert::setDefaults(defaults.get());
        QuilloryIntrovert::setAccessPrompt([this] {
            ++accessPrompts;
            return accessPromptAnswer;
        });
    }
    ~SettingsTest() override
    {
        controller.reset();
        QuilloryIntrovert::setAccessPrompt({});
        QuilloryIntrovert::setDefaults(nullptr);
        platform::foundation::StandardOutput::setSink(m_previousOut);
        platform::foundation::SystemLog::setSink(m_previousLog);
    }

    // The settings object reads the defaults when made: set them first.
    RecordingSettings& settings()
    {
        if (!m_settings)
            m_settings = std::make_unique<RecordingSettings>(*defaults, nc);
        return *m_settings;
    }

    // A settings object made afresh from the defaults as they are now.
    void resetSettings()
    {
        controller.reset();
        m_settings.reset();
    }

    QLRSettingsViewController& open()
    {
        QLRSettingsViewController::Environment environment;
        environment.defaults = defaults.get();
        environment.settings = &settings();
        environment.setLoginItemEnabled = [this](const QString& identifier, bool on) {
            loginCalls.push_back({identifier, on, defaults->boolForKey(DefaultsManager::OpenAtLogin())});
            return loginAnswer;
        };
        controller = std::make_unique<QLRSettingsWindowController>(environment);
        clock.advance(1.0);
        return controller->settingsViewController();
    }

    struct LoginCall {
        QString identifier;
        bool on;
        bool storedAtCall;
    };

    QTemporaryDir dir;
    std::unique_ptr<platform::foundation::Defaults> defaults =
        std::make_unique<platform::foundation::Defaults>(dir.filePath(QStringLiteral("defaults")));
    platform::foundation::NotificationCenter nc;
    testsupport::RecordingWorkspace workspace;
    std::unique_ptr<QLRSettingsWindowController> controller;
    QStringList log;
    QStringList out;
    std::vector<LoginCall> loginCalls;
    bool loginAnswer = true;
    int accessPrompts = 0;
    platform::Status accessPromptAnswer;

private:
    std::unique_ptr<RecordingSettings> m_settings;
    platform::foundation::SystemLog::Sink m_previousLog;
    platform::foundation::StandardOutput::Sink m_previousOut;
};

} // namespace quillory::test
