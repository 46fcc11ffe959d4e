/*
 * Turns the progress of a timed animation into positions in the tutorial's scene. Each value is
 * stored and then applied to the panel, which is found through the delegate, so the delegate must
 * be set before start().
 */
#include "tutorial/SimulationAnimation.h"

#include "platform/ui/Label.h"
#include "statusitem/PanelViewController.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "statusitem/TimeMachine.h"
#include "statusitem/TimerDisplayViewController.h"
#include "tutorial/QuilloryTutorial.h"
#include "tutorial/TutorialPanelViewController.h"

#include <cmath>

namespace quillory {

using platform::graphics::Point;

SimulationAnimation::SimulationAnimation(double duration, platform::layers::TimingFunction curve)
    : m_animation(duration, curve)
{
    // Both handlers capture this object's address, so it must stay where it is; deleting the copy
    // operations ensures that.
    m_animation.setProgressHandler([this](float progress) { setCurrentProgress(progress); });
    m_animation.setEndHandler([this] {
        if (m_delegate)
            m_delegate->animationDidEnd(*this);
    });
}

void SimulationAnimation::setCurrentProgress(float progress)
{
    m_progress = progress;
    updateSimulatedDrag();
}

void SimulationAnimation::updateSimulatedDrag()
{
    // With no delegate, or one of another type, a frame only stores its progress; the end is still
    // reported to a delegate.
    auto* tutorial = dynamic_cast<QuilloryTutorial*>(m_delegate);
    if (!tutorial)
        return;
    TutorialPanelViewController& panel = tutorial->panelViewController();
    const double p = m_progress;
    const Point end = QuilloryTutorial::simulatedDragTranslationFrom(panel.edge());
    const Point d(end.x * p, end.y * p);
    panel.statusItemView().setToggleState(true);
    panel.translateMenuBarIcon(d);
    // The threshold is added to the distance travelled. Halfway from a top bar, d is (-5, -200),
    // so the sum is about 200.06 plus the threshold; at progress 0 it is the threshold alone.
    const double distance = std::hypot(d.x, d.y) + PanelViewController::threshold;
    panel.timerDisplayViewController().setDate(
        TimeMachine().dateForDragDistance(distance, PanelViewController::maximumTimeInterval));
    tutorial->fakeMouseCursor().setFrameOrigin(panel.statusItemRectInWindow().center() + d
                                               - QuilloryTutorial::fakeCursorOffset);
}

} // namespace quillory
