#pragma once

#include "platform/layers/Layer.h"

#include <QString>

#include <functional>

namespace quillory {

class MenubarIconController;

// Pops the dragged oval in when a drag starts and out when it ends: a bouncy spring on
// the scale of the oval's backdrop, with the icon inside fading in step with its size.
class DraggedViewAnimations {
public:
    using Completion = std::function<void()>;

    // Neither is owned; both outlive this object (the panel owns all three).
    DraggedViewAnimations(platform::layers::Layer& backgroundOvalLayer, MenubarIconController& whiteMenuBarIcon);
    virtual ~DraggedViewAnimations() = default;

    virtual void animateDraggingView();
    // `completion` runs once, the first time the scale reaches zero.
    virtual void animateOutDraggingView(Completion completion);

    double max() const { return m_max; }
    double min() const { return m_min; }
    static inline const QString kScaleUp = QStringLiteral("kScaleUp");
    static inline const QString kScaleDown = QStringLiteral("kScaleDown");

private:
    void popLayer(platform::layers::Layer& layer, bool reverse, Completion completion);
    void reachedTarget(platform::layers::Animation& animation);
    void appliedFrame();

    platform::layers::Layer& m_backgroundOvalLayer;
    MenubarIconController& m_whiteMenuBarIcon;
    double m_max;
    double m_min = 16.0;
};

} // namespace quillory
