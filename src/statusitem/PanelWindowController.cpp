/*
 * Puts the drag panel in a borderless, clear window at the shielding level and passes gesture
 * calls on to it. The constructor builds the window around a PanelViewController, and the methods
 * defined below forward to that controller, which keeps the gesture state. The one decision made
 * here is ignoresRelease, which reads the panel's press counter.
 */
#include "statusitem/PanelWindowController.h"

#include "platform/ui/Window.h"
#include "statusitem/PanelViewController.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "toolkit/ToolkitViews.h"

namespace quillory {

namespace ui = platform::ui;

PanelWindowController::PanelWindowController(QuilloryStatusItemView& statusItemView)
    // Key-capable although borderless: Escape and the modifiers must reach the panel.
    : m_window(std::make_unique<CustomPanel>(platform::graphics::Rect(0, 0, 1, 1), ui::WindowStyle::borderless))
{
    m_window->setIdentifier(QStringLiteral("QLRPanelWindowController"));
    m_window->setBackgroundColor(platform::graphics::Color::clear());
    m_window->setLevel(ui::WindowLevel::shielding);
    m_window->setOpaque(false);
    m_window->setIgnoresMouseEvents(true);
    auto panel = std::make_unique<PanelViewController>(statusItemView);
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // window then holds the controller, so this pointer is good for as long as m_window keeps its
    // content.
    m_panelViewController = panel.get();
    m_window->setContentViewController(std::move(panel));
}

// Defaulted here because the header only forward-declares Window, and unique_ptr needs the
// complete type to delete it.
PanelWindowController::~PanelWindowController() = default;

void PanelWindowController::didMouseDown(const ui::MouseEvent& event)
{
    m_panelViewController->didMouseDown(event);
}

void PanelWindowController::didMouseDragged(const ui::MouseEvent& event)
{
    m_panelViewController->didMouseDragged(event);
}

void PanelWindowController::showWindowAndStartDrag()
{
    m_panelViewController->showWindowAndStartDrag();
}

void PanelWindowController::didMouseUp(const ui::MouseEvent& event, std::function<void()> completion)
{
    m_panelViewController->didMouseUp(event, std::move(completion));
}

// A release counts when the counter is exactly 1; at 0 or 2, for example, this returns true.
bool PanelWindowController::ignoresRelease() const
{
    return m_panelViewController->mouseDownUpCounter() != 1;
}

std::optional<QDateTime> PanelWindowController::deliveryDate() const
{
    return m_panelViewController->deliveryDate();
}

bool PanelWindowController::cancelTimer() const
{
    return m_panelViewController->cancelTimer();
}

ui::View& PanelWindowController::statusItemView()
{
    return m_panelViewController->statusItemView();
}

std::optional<platform::graphics::Rect> PanelWindowController::statusItemRectInWindow()
{
    return m_panelViewController->statusItemRectInWindow();
}

} // namespace quillory
