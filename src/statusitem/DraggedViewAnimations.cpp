/*
 * Runs a bouncy spring on the oval layer's scale and, on each frame the spring applies, derives
 * the icon's opacity from the layer's current width. Both public calls end in popLayer, which
 * picks the end values and the key by direction. The spring's callbacks hold a plain pointer to
 * this object, so it must live as long as a running spring does.
 */
#include "statusitem/DraggedViewAnimations.h"

#include "platform/layers/Animation.h"
#include "platform/layers/Transaction.h"
#include "statusitem/MenubarIconController.h"
#include "statusitem/StatusItemLog.h"

namespace quillory {

using namespace platform::layers;

namespace {
constexpr const char* kType = "DraggedViewAnimations";
}

DraggedViewAnimations::DraggedViewAnimations(Layer& backgroundOvalLayer, MenubarIconController& whiteMenuBarIcon)
    : m_backgroundOvalLayer(backgroundOvalLayer)
    , m_whiteMenuBarIcon(whiteMenuBarIcon)
    , m_max(backgroundOvalLayer.frame().width())
{
    logCall(kType, QStringLiteral("init(backgroundOvalLayer:whiteMenuBarIcon:)"));
}

void DraggedViewAnimations::animateDraggingView()
{
    logCall(kType, QStringLiteral("animateDraggingView()"));
    m_whiteMenuBarIcon.menuBarLayer().removeAllLayerAnimations();
    m_backgroundOvalLayer.removeAllLayerAnimations();
    popLayer(m_backgroundOvalLayer, false, nullptr);
}

void DraggedViewAnimations::animateOutDraggingView(Completion completion)
{
    logCall(kType, QStringLiteral("animateOutDraggingView"));
    popLayer(m_backgroundOvalLayer, true, std::move(completion));
}

void DraggedViewAnimations::popLayer(Layer& layer, bool reverse, Completion completion)
{
    logCall(kType, QStringLiteral("popLayer(_:reverse:completionBlock:)"));
    auto spring = SpringAnimation::make(AnimatableProperty::Scale);
    spring->setFromValue(reverse ? AnimatableValue(1.0, 1.0) : AnimatableValue(0.0, 0.0));
    spring->setToValue(reverse ? AnimatableValue(0.0, 0.0) : AnimatableValue(1.0, 1.0));
    spring->setBounciness(12.0);
    spring->setReachedTarget([this](Animation& a) { reachedTarget(a); });
    spring->setAppliedFrame([this](Animation&) { appliedFrame(); });
    // The finished flag is ignored, so the caller's completion runs however the spring ends. It
    // may be empty: animateDraggingView passes nullptr.
    spring->setCompletion([completion = std::move(completion)](Animation&, bool) {
        if (completion)
            completion();
    });
    layer.addAnimation(spring, reverse ? kScaleDown : kScaleUp);
}

void DraggedViewAnimations::reachedTarget(Animation& animation)
{
    logCall(kType, QStringLiteral("animationDidReachToValue"));
    // The spring-out ends at its first touch of zero instead of bouncing below it.
    auto out = m_backgroundOvalLayer.animation(kScaleDown);
    // Both directions report here, so the pointer is compared with the spring stored under
    // kScaleDown; a scale-up is left to overshoot and settle.
    if (out && out.get() == &animation)
        m_backgroundOvalLayer.removeAnimation(kScaleDown);
}

void DraggedViewAnimations::appliedFrame()
{
    logCall(kType, QStringLiteral("animationDidApply"));
    const double w = m_backgroundOvalLayer.frame().width();
    const double span = m_max - m_min;
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    // With m_max 22 and m_min 16, a width of 22 gives 1, 19 gives 0.5 and 16 gives 0. A zero or
    // negative span gives 1 instead of a division by zero.
    m_whiteMenuBarIcon.menuBarLayer().setOpacity(span > 0 ? static_cast<float>((w - m_min) / span) : 1.0f);
}

} // namespace quillory
