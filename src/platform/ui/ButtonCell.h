#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/TrackingArea.h"

namespace platform::ui {

class Button;
class View;

// The part of a button that decides its look while pressed or hovered. A button makes its
// cell through its class's factory and attaches it before `setUp()` runs, so set-up can
// reach the control view. A cell that tracks the pointer adds its own area over the
// button's bounds; the area follows them and holds the cell weakly.
class ButtonCell : public TrackingAreaOwner {
public:
    ButtonCell() = default;
    ~ButtonCell() override;
    ButtonCell(const ButtonCell&) = delete;
    ButtonCell& operator=(const ButtonCell&) = delete;

    Button* controlView() const { return m_controlView; }

    // Runs once, after the cell was attached to its button.
    virtual void setUp() {}
    // Told when the button is pressed (true) and released (false).
    virtual void highlight(bool flag, const graphics::Rect& frame, View* controlView);
    bool isHighlighted() const { return m_highlighted; }

    bool refusesFirstResponder() const { return m_refusesFirstResponder; }
    void setRefusesFirstResponder(bool refuses) { m_refusesFirstResponder = refuses; }

    // Toggles the sender's state when it is an on/off button, then sends its action.
    virtual void performClick(Button& sender);

    // Adds a tracking area (entered and exited, always active) over the control view's
    // bounds, owned by this cell. Without a control view nothing is added.
    void addTrackingAreaToControlView();

private:
    friend class Button;
    void attach(Button* button) { m_controlView = button; }
    void setHighlightedFlag(bool flag) { m_highlighted = flag; }

    Button* m_controlView = nullptr;
    TrackingArea* m_trackingArea = nullptr;
    bool m_highlighted = false;
    bool m_refusesFirstResponder = false;
};

} // namespace platform::ui
