#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/foundation/Weak.h"
#include "platform/ui/Screen.h"
#include "statusitem/QuilloryTutorialDelegate.h"
#include "tutorial/SimulationAnimation.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillory {

class TutorialPanelViewController;

// Replays the drag-to-create gesture on the tutorial panel without the mouse: the real
// pointer hides and a drawn one glides to the fake status item, the oval springs up
// and travels 400 points down with its line and time popover, is released and slides
// home, and the real pointer comes back where the drag ended. The screen dims and the
// "Drag & Drop" hint shows meanwhile. No timer is made: the release's outcome is not read.
//
// Each step is started by the end of the one before (delayed main-queue calls and
// animation completions), all holding the tutorial weakly. A tutorial plays once; its
// owner keeps it until tutorialDidFinish() and releases it after that call returns.
class QuilloryTutorial final : public SimulationAnimationDelegate, public platform::foundation::Weakable {
public:
    static inline const QString willStartNotification =
        QStringLiteral("io.tessaly.Quillory.QuilloryTutorialWillStartNotification");
    // The drawn pointer's tip within its image; its frame origin is the target less this.
    static constexpr platform::graphics::Point fakeCursorOffset{5.0, 19.0};
    // From the status item's centre to where the simulated drag ends, for a bar at the
    // top: 400 points down and 10 to the left.
    static constexpr platform::graphics::Point simulatedDragTranslation{-10.0, -400.0};
    // The same away from a bar at `edge`, as a real drag there goes.
    static platform::graphics::Point simulatedDragTranslationFrom(platform::ui::ScreenEdge edge);

    // The panel outlives the tutorial.
    explicit QuilloryTutorial(TutorialPanelViewController& panelViewController);
    ~QuilloryTutorial() override;
    QuilloryTutorial(const QuilloryTutorial&) = delete;
    QuilloryTutorial& operator=(const QuilloryTutorial&) = delete;

    TutorialPanelViewController& panelViewController() const { return m_panelViewController; }
    QuilloryTutorialDelegate* delegate() const { return m_delegate; }
    void setDelegate(QuilloryTutorialDelegate* delegate) { m_delegate = delegate; }
    // From the simulated release until finishSimulation() has run.
    bool active() const { return m_active; }
    bool cancelSimulation() const { return m_cancelSimulation; }
    void setCancelSimulation(bool cancel) { m_cancelSimulation = cancel; }
    bool backgroundIsClear() const { return m_backgroundIsClear; }
    // The drawn pointer, made on first use.
    platform::ui::ImageView& fakeMouseCursor();
    bool isPlaying() const { return m_started && !m_finished; }

    // Plays the scene; returns once its first step is scheduled. A second call is ignored.
    void startTutorial();
    void finishSimulation();
    void animationDidEnd(SimulationAnimation& animation) override;
    // The run's simulated drag while it plays.
    SimulationAnimation* simulationAnimation() const { return m_simulation.get(); }

private:
    void afterDelay(double seconds, void (QuilloryTutorial::*step)());
    void moveFakeCursorToStatusItem(std::function<void()> completion);
    void pointAtStatusItem();
    void showDraggedView();
    void runSimulation();
    void simulateMouseUp();
    void fadeTutorialHints();
    void fadeHint(platform::ui::View& view);
    void animateBackground(std::function<void()> completion);
    void endTutorial(QuilloryTutorialDelegate* delegate);
    void showPointer();

    TutorialPanelViewController& m_panelViewController;
    QuilloryTutorialDelegate* m_delegate = nullptr;
    bool m_active = false;
    bool m_cancelSimulation = false;
    bool m_backgroundIsClear = true;
    bool m_started = false;
    bool m_finished = false;
    bool m_pointerHidden = false;
    std::unique_ptr<platform::ui::ImageView> m_ownedFakeMouseCursor;
    platform::foundation::WeakRef<platform::ui::ImageView> m_fakeMouseCursor;
    std::unique_ptr<SimulationAnimation> m_simulation;
};

} // namespace quillory
