#pragma once

#include "statusitem/QuickDescriptionWindowController.h"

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
    virtual std::optional<QDateTime> deliveryDate() const = 0;
    virtual bool cancelTimer() const = 0;
    // The full-screen panel window, if it loaded.
    virtual platform::ui::Window* panelWindow() = 0;
    // The status item's icon view, under which the quick-description window hangs.
    virtual platform::ui::View& statusItemView() = 0;
};

// Turns a press on the status item into a timer: forwards the events to the drag
// panel, and when a released gesture has a date, reports the timer and opens the
// quick-description window under the icon. The result of a gesture is taken when its
// release is decided, so a new press during the oval's animation cannot change it,
// and only the completion of the latest gesture orders the panel out.
class QuilloryController final : public QuickDescriptionWindowControllerDelegate {
public:
    using QuickDescriptionFactory = std::function<std::unique_ptr<QuickDescriptionWindowController>()>;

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

    // Where the tutorial attaches: its own issue builds it.
    std::function<void()> startTutorialHook;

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
    unsigned m_gestureCounter = 0;
    // The gesture whose panel is up, 0 for none.
    unsigned m_liveGesture = 0;
    std::shared_ptr<QuilloryController*> m_alive;
};

} // namespace quillory
