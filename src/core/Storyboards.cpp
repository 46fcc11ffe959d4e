/*
 * Supplies the fixed names by which interface objects and the login helper are identified. Each
 * function returns a reference to its own local static string, so repeated calls share one text
 * and callers may keep the reference. The texts are lookup names: a change here must be matched
 * wherever the same text is written out.
 */
#include "core/Storyboards.h"

namespace quillory {

namespace Storyboards::Main {

const QString& name()
{
    static const QString text = QStringLiteral("Main");
    return text;
}

const QString& settingsWindowController()
{
    static const QString text = QStringLiteral("SettingsWindowController");
    return text;
}

const QString& feedbackViewController()
{
    static const QString text = QStringLiteral("FeedbackViewController");
    return text;
}

} // namespace Storyboards::Main

namespace Nib::WindowControllers {

const QString& panelWindowController()
{
    // The text begins with "QLR" although the function's name does not; the two need not agree.
    static const QString text = QStringLiteral("QLRPanelWindowController");
    return text;
}

const QString& quickDescriptionWindowController()
{
    static const QString text = QStringLiteral("QuickDescriptionWindowController");
    return text;
}

} // namespace Nib::WindowControllers

namespace Nib::ViewControllers {

const QString& panelViewController()
{
    static const QString text = QStringLiteral("PanelViewController");
    return text;
}

const QString& timerDisplayViewController()
{
    static const QString text = QStringLiteral("TimerDisplayViewController");
    return text;
}

const QString& quickDescriptionViewController()
{
    static const QString text = QStringLiteral("QuickDescriptionViewController");
    return text;
}

const QString& tableViewController()
{
    static const QString text = QStringLiteral("TableViewController");
    return text;
}

} // namespace Nib::ViewControllers

namespace QuilloryLoginHelper {

const QString& bundleIdentifier()
{
    // Joined by a hyphen, not a dot, so this identifier does not begin with the prefix of the
    // defaults keys.
    static const QString text = QStringLiteral("io.tessaly.Quillory-Helper");
    return text;
}

} // namespace QuilloryLoginHelper

} // namespace quillory
