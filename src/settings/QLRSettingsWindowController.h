#pragma once

#include "settings/QLRSettingsViewController.h"

#include "platform/ui/Window.h"

#include <memory>

namespace quillory {

// The settings window: titled "Preferences", closable, never resized or minimised,
// 398 points wide and as tall as its content needs.
class QLRSettingsWindowController {
public:
    static constexpr double windowWidth = 398;

    QLRSettingsWindowController();
    explicit QLRSettingsWindowController(QLRSettingsViewController::Environment environment);
    ~QLRSettingsWindowController();
    QLRSettingsWindowController(const QLRSettingsWindowController&) = delete;
    QLRSettingsWindowController& operator=(const QLRSettingsWindowController&) = delete;

    platform::ui::Window* window() const { return m_window.get(); }
    QLRSettingsViewController& settingsViewController() const;

private:
    std::unique_ptr<platform::ui::Window> m_window;
};

} // namespace quillory
