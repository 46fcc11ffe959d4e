/*
 * Builds the settings window around its view controller and fixes its size once, during
 * construction. The width is a constant, and the height is measured from the content after the
 * title and content are in place.
 */
#include "settings/QLRSettingsWindowController.h"

#include "platform/foundation/Localized.h"

namespace quillory {

namespace ui = platform::ui;
using platform::graphics::Rect;

QLRSettingsWindowController::QLRSettingsWindowController() : QLRSettingsWindowController(QLRSettingsViewController::Environment{}) {}

QLRSettingsWindowController::QLRSettingsWindowController(QLRSettingsViewController::Environment environment)
{
    const std::uint32_t style = ui::WindowStyle::titled | ui::WindowStyle::closable | ui::WindowStyle::fullSizeContentView;
    m_window = std::make_unique<ui::Window>(Rect(0, 0, windowWidth, 0), style);
    m_window->setContentViewController(std::make_unique<QLRSettingsViewController>(std::move(environment)));
    // The window managers here draw the title, so it names the window.
    m_window->setTitle(platform::foundation::localized(QStringLiteral("Preferences"), QStringLiteral("Preferences")));

    // The width is the window's; the height whatever the content's constraints need.
    ui::View& content = *m_window->contentView();
    // The width constraint must be active before measuring, because wrapped or stretched content
    // can need a different height at another width.
    auto width = content.widthAnchor().constraintEqualToConstant(windowWidth);
    width->setActive(true);
    // Rounding up keeps the last fraction of a point visible: 300.2 gives 301, not 300.
    const double height = std::ceil(content.fittingSize().height);
    m_window->setFrame(Rect(0, 0, windowWidth, height));
    content.layoutSubtreeIfNeeded();
}

QLRSettingsWindowController::~QLRSettingsWindowController() = default;

QLRSettingsViewController& QLRSettingsWindowController::settingsViewController() const
{
    // The unchecked cast holds because the constructor installs exactly this controller type.
    return static_cast<QLRSettingsViewController&>(*m_window->contentViewController());
}

} // namespace quillory
