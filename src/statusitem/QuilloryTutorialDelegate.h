#pragma once

#include "platform/graphics/Geometry.h"

namespace quillory {

// What the tutorial tells whoever started it. Only the finish matters to its owner.
class QuilloryTutorialDelegate {
public:
    virtual ~QuilloryTutorialDelegate() = default;
    // First thing of a start, before anything shows.
    virtual void tutorialWillStart() {}
    // Once the first step is scheduled.
    virtual void tutorialDidStart() {}
    // Never sent; kept so the set of answers stays complete.
    virtual void tutorialDidPause() {}
    // The scene is over and its window gone: the owner may let the tutorial go now
    // (deferred: this is sent from inside the tutorial's own code).
    virtual void tutorialDidFinish() = 0;
    // Never sent.
    virtual void tutorialDidCancel() {}
};

// The tutorial's window with its panel and scene, as the gesture coordinator holds it.
// The tutorial library builds it; the application hands the coordinator a factory.
class QuilloryTutorialHandling {
public:
    virtual ~QuilloryTutorialHandling() = default;
    // The real status item, in the coordinates of a window covering the main screen.
    virtual platform::graphics::Rect statusItemRect() const = 0;
    virtual void setStatusItemRect(const platform::graphics::Rect& rect) = 0;
    // Whether a tutorial could be built (else a start does nothing).
    virtual bool hasTutorial() const = 0;
    virtual void setTutorialDelegate(QuilloryTutorialDelegate* delegate) = 0;
    virtual void startTutorial() = 0;
};

} // namespace quillory
