#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Events.h"
#include "platform/ui/TrackingArea.h"

namespace platform::ui {

// The chain that events travel: a view, its superview (or its controller first, when
// the view is a controller's view), the controller's superview, ... , the window.
// Every hook's base implementation passes the event on to the next responder.
class Responder : public TrackingAreaOwner {
public:
    ~Responder() override = default;

    virtual Responder* nextResponder() const { return nullptr; }

    virtual void mouseDown(const MouseEvent& event);
    virtual void mouseDragged(const MouseEvent& event);
    virtual void mouseUp(const MouseEvent& event);
    virtual void rightMouseDown(const MouseEvent& event);
    virtual void rightMouseUp(const MouseEvent& event);
    void mouseEntered(const MouseEvent& event) override;
    void mouseExited(const MouseEvent& event) override;
    void mouseMoved(const MouseEvent& event) override;
    virtual void scrollWheel(const ScrollWheelEvent& event);

    virtual void keyDown(const KeyEvent& event);
    virtual void keyUp(const KeyEvent& event);
    // The full new modifier state, sent to the key window's first responder.
    virtual void flagsChanged(const KeyEvent& event);

    // Text input (only editors override these; the base passes them on).
    virtual void inputMethodEvent(const InputMethodEvent& event);
    // Where the input method should put its candidate window, in window coordinates.
    virtual graphics::Rect inputMethodCursorRect() const { return {}; }
    virtual bool acceptsInputMethod() const { return false; }

    virtual bool acceptsFirstResponder() const { return false; }
    // Return false to refuse.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }
};

} // namespace platform::ui
