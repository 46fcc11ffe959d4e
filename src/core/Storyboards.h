#pragma once

#include <QString>

namespace quillory {

// Names of the interface descriptions the program builds in code; kept because
// callers look objects up by them. Each text is made once, on first use.
namespace Storyboards::Main {
const QString& name();                     // "Main"
const QString& settingsWindowController(); // "SettingsWindowController"
const QString& feedbackViewController();   // "FeedbackViewController"
} // namespace Storyboards::Main

namespace Nib::WindowControllers {
const QString& panelWindowController();            // "QLRPanelWindowController"
const QString& quickDescriptionWindowController(); // "QuickDescriptionWindowController"
} // namespace Nib::WindowControllers

namespace Nib::ViewControllers {
const QString& panelViewController();            // "PanelViewController"
const QString& timerDisplayViewController();     // "TimerDisplayViewController"
const QString& quickDescriptionViewController(); // "QuickDescriptionViewController"
const QString& tableViewController();            // "TableViewController"
} // namespace Nib::ViewControllers

// The helper program registered as login item.
namespace QuilloryLoginHelper {
const QString& bundleIdentifier(); // "io.tessaly.Quillory-Helper"
} // namespace QuilloryLoginHelper

} // namespace quillory
