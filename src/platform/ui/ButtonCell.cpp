/*
 * Gives a button's cell its default behaviour: redrawing on highlight, toggling and sending on a
 * click, and tracking the pointer through an area that the button holds and the cell removes.
 */
#include "platform/ui/ButtonCell.h"

#include "platform/ui/Button.h"

namespace platform::ui {

ButtonCell::~ButtonCell()
{
    // Unreachable from the tracking area before anything of the cell goes.
    revokeWeakHandles();
    if (m_controlView && m_trackingArea)
        m_controlView->removeTrackingArea(*m_trackingArea);
}

void ButtonCell::highlight(bool, const graphics::Rect&, View*)
{
    if (m_controlView)
        m_controlView->setNeedsDisplay();
}

void ButtonCell::performClick(Button& sender)
{
    if (!sender.isEnabled())
        return;
    switch (sender.buttonType()) {
    case ButtonType::Switch:
    case ButtonType::Toggle:
    case ButtonType::PushOnPushOff:
        // The state changes before the action is sent, so the action reads the new value.
        sender.setState(sender.state() == ControlState::On ? ControlState::Off : ControlState::On);
        break;
    default:
        break;
    }
    sender.sendAction();
}

void ButtonCell::addTrackingAreaToControlView()
{
    if (!m_controlView)
        return;
    // Removing the earlier area first means a second call replaces it and does not leave two.
    if (m_trackingArea)
        m_controlView->removeTrackingArea(*m_trackingArea);
    m_trackingArea = &m_controlView->addTrackingArea(std::make_unique<TrackingArea>(
        m_controlView->bounds(),
        TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways | TrackingArea::InVisibleRect, this));
}

} // namespace platform::ui
