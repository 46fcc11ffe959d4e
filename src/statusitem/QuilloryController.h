#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Weak.h"
#include "statusitem/QuickDescriptionWindowController.h"
#include "statusitem/QuilloryTutorialDelegate.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
struct MouseEvent;
class View;
class Window;
} // namespace platform::ui

namespace quillory {

class QuilloryController;
class QuilloryStatusItemView;

class QuilloryControllerDelegate : public QuickDescriptionWindowControllerDelegate {
public:
    virtual void quilloryControllerDidCreateReminderWithTitle(QuilloryController& sender, const QString& title,
                                                              const QDateTime& startDate, const QDateTime& dueDate)
        = 0;
    virtual void quilloryControllerWillCreateReminder(QuilloryController& sender) = 0;
    // A gesture that had announced a timer ended without one (a short or cancelled drag,
    // or a release the panel ignored after Escape).
    virtual void quilloryControllerDidEndWithoutReminder(QuilloryController&) {}
};

// What the coordinator needs of the drag panel: the gesture's events, its window and
// its result. The release settles the result; the completion runs once the oval is
// back in the status item.
class GesturePanel {
public:
    virtual ~GesturePanel() = default;
    virtual void didMouseDown(const platform::ui::MouseEvent& event) = 0;
    virtual void didMouseDragged(const platform::ui::MouseEvent& event) = 0;
    virtual void showWindowAndStartDrag() = 0;
    virtual void didMouseUp(const platform::ui::MouseEvent& event, std::function<void()> completion) = 0;
    // True when the next release would be ignored (Escape already ended the drag): no
    // completion follows it.
    virtual bool ignoresRelease() const { return false; }
    virtual std::optional<QDateTime> deliveryDate() const = 0;
    virtual bool cancelTimer() const = 0;
    // The full-screen panel window, if it loaded.
    virtual platform::ui::Window* panelWindow() = 0;
    // The status item's icon view, under which the quick-description window hangs.
    virtual platform::ui::View& statusItemView() = 0;
    // Where the status item is in the panel window's coordinates; none without a panel.
    virtual std::optional<platform::graphics::Rect> statusItemRectInWindow() { return std::nullopt; }
};

// Turns a press on the status item into a timer: forwards the events to the drag
// panel, and when a released gesture has a date, reports the timer and opens the
// quick-description window under the icon. The result of a gesture is taken when its
// release is decided, so a new press during the oval's animation cannot change it,
// and only the completion of the latest gesture orders the panel out.
//
// It also starts the tutorial when the timer list asks for a simulated timer creation,
// on a tutorial window of its own, and lets that go when the tutorial has finished. A
// request while a run plays is ignored: the run hides the pointer once and shows it
// once, and fades by its own state.
class QuilloryController final : public QuickDescriptionWindowControllerDelegate,
                                 public QuilloryTutorialDelegate,
                                 public platform::foundation::Weakable {
public:
    using QuickDescriptionFactory = std::function<std::unique_ptr<QuickDescriptionWindowController>()>;
    // Posted by the timer list's add button; the object is not read.
    static inline const QString simulateTimerCreationNotification =
        QStringLiteral("io.tessaly.Quillory.SimulateTimerCreationNotification");
    using TutorialHandlerFactory =
        std::function<std::unique_ptr<QuilloryTutorialHandling>(const platform::graphics::Rect& statusItemRect)>;

    QuilloryController(std::unique_ptr<GesturePanel> panel, QuickDescriptionFactory makeQuickDescription);
    // The program's coordinator: the full-screen drag panel for this icon view, and the
    // quick-description window with its real content. The view outlives the coordinator.
    explicit QuilloryController(QuilloryStatusItemView& statusItemView);
    ~QuilloryController() override;
    QuilloryController(const QuilloryController&) = delete;
    QuilloryController& operator=(const QuilloryController&) = delete;

    QuilloryControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QuilloryControllerDelegate* delegate) { m_delegate = delegate; }

    GesturePanel& panel() const { return *m_panel; }
    QuickDescriptionWindowController* quickDescriptionWindowController() const { return m_quickDescription.get(); }
    // A gesture was started and its panel is still up.
    bool isGestureLive() const { return m_liveGesture != 0; }

    void start();
    void didMouseDown(const platform::ui::MouseEvent& event);
    void didMouseDragged(const platform::ui::MouseEvent& event);
    void didMouseUp(const platform::ui::MouseEvent& event);

    // Makes the tutorial handler; the application fills it. Without it no tutorial starts.
    TutorialHandlerFactory startTutorialHook;
    void startTutorial();
    // The handler of the run that plays, made on first use; none while there is no
    // panel, no factory, or between runs.
    QuilloryTutorialHandling* quilloryTutorialHandler();
    bool isTutorialPlaying() const { return m_tutorialPlaying; }
    // QuilloryTutorialDelegate.
    void tutorialDidFinish() override;

    // QuickDescriptionWindowControllerDelegate, relayed.
    void quickDescriptionDidSaveDescription(QuickDescriptionWindowController& sender, const QString& text) override;
    void quickDescriptionDidCancelReminder(QuickDescriptionWindowController& sender) override;
    void quickDescriptionWillDismiss(QuickDescriptionWindowController& sender) override;
    void quickDescriptionDidDismiss(QuickDescriptionWindowController& sender) override;
    void quickDescriptionDidShowActivity(QuickDescriptionWindowController& sender) override;

private:
    struct Outcome {
        bool decided = false;
        std::optional<QDateTime> deliveryDate;
        bool cancelTimer = true;
    };
    void complete(unsigned gesture, const QDateTime& startDate, const Outcome& outcome);

    std::unique_ptr<GesturePanel> m_panel;
    QuickDescriptionFactory m_makeQuickDescription;
    QuilloryControllerDelegate* m_delegate = nullptr;
    std::unique_ptr<QuickDescriptionWindowController> m_quickDescription;
    // Earlier windows still popping out.
    std::vector<std::unique_ptr<QuickDescriptionWindowController>> m_retired;
    std::unique_ptr<QuilloryTutorialHandling> m_quilloryTutorialHandler;
    bool m_tutorialPlaying = false;
    platform::foundation::ObserverToken m_simulateTimerCreationObservation;
    unsigned m_gestureCounter = 0;
    // The gesture whose panel is up, 0 for none.
    unsigned m_liveGesture = 0;
};

} // namespace quillory
