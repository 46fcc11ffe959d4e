/*
 * Supplies the default event hooks. Those of TrackingAreaOwner ignore the event, while those of
 * Responder pass the same event to nextResponder(), climbing until an override keeps it or the
 * chain returns null. The chain must therefore never loop.
 */
#include "platform/ui/Responder.h"

namespace platform::ui {

void TrackingAreaOwner::mouseEntered(const MouseEvent&) {}
void TrackingAreaOwner::mouseExited(const MouseEvent&) {}
void TrackingAreaOwner::mouseMoved(const MouseEvent&) {}

// Each base hook hands the event to the next responder; the chain ends quietly.
#define QUILLORY_FORWARD(hook, Event)                \
    void Responder::hook(const Event& event)         \
    {                                                \
        if (Responder* next = nextResponder())       \
            next->hook(event);                       \
    }

// The mouseEntered, mouseExited and mouseMoved versions replace the empty ones above, so tracking
// events climb the chain as well.
QUILLORY_FORWARD(mouseDown, MouseEvent)
QUILLORY_FORWARD(mouseDragged, MouseEvent)
QUILLORY_FORWARD(mouseUp, MouseEvent)
QUILLORY_FORWARD(rightMouseDown, MouseEvent)
QUILLORY_FORWARD(rightMouseUp, MouseEvent)
QUILLORY_FORWARD(mouseEntered, MouseEvent)
QUILLORY_FORWARD(mouseExited, MouseEvent)
QUILLORY_FORWARD(mouseMoved, MouseEvent)
QUILLORY_FORWARD(scrollWheel, ScrollWheelEvent)
QUILLORY_FORWARD(keyDown, KeyEvent)
QUILLORY_FORWARD(keyUp, KeyEvent)
QUILLORY_FORWARD(flagsChanged, KeyEvent)
QUILLORY_FORWARD(inputMethodEvent, InputMethodEvent)

#undef QUILLORY_FORWARD

} // namespace platform::ui
