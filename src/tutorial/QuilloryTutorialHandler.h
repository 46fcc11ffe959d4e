#pragma once

#include "statusitem/QuilloryTutorialDelegate.h"

#include <memory>

namespace platform::ui {
class Window;
}

namespace quillory {

class FakeStatusItemView;
class QuilloryTutorial;
class TutorialPanelViewController;

// Builds and owns the tutorial's window: a clear panel over the main screen at the
// shielding level, above every window, docks and tray, that takes the mouse and holds
// the keyboard while it shows; on it the tutorial panel with a fake status item where
// the real one is, just below the dragged oval, and the tutorial that plays there.
class QuilloryTutorialHandler final : public QuilloryTutorialHandling, public QuilloryTutorialDelegate {
public:
    // `statusItemRect` is read once, here: it places the fake status item.
    explicit QuilloryTutorialHandler(const platform::graphics::Rect& statusItemRect);
    ~QuilloryTutorialHandler() override;
    QuilloryTutorialHandler(const QuilloryTutorialHandler&) = delete;
    QuilloryTutorialHandler& operator=(const QuilloryTutorialHandler&) = delete;

    QuilloryTutorial* quilloryTutorial() const { return m_quilloryTutorial.get(); }
    platform::ui::Window* tutorialPanelWindow() const { return m_window.get(); }
    TutorialPanelViewController* tutorialPanelViewController() const { return m_tutorialPanelViewController; }
    FakeStatusItemView* fakeStatusItemView() const { return m_fakeStatusItemView; }

    // QuilloryTutorialHandling.
    platform::graphics::Rect statusItemRect() const override { return m_statusItemRect; }
    void setStatusItemRect(const platform::graphics::Rect& rect) override { m_statusItemRect = rect; }
    bool hasTutorial() const override { return m_quilloryTutorial != nullptr; }
    void setTutorialDelegate(QuilloryTutorialDelegate* delegate) override;
    void startTutorial() override;

    // QuilloryTutorialDelegate: nothing to do; the coordinator is the delegate told.
    void tutorialDidFinish() override {}

private:
    platform::graphics::Rect m_statusItemRect;
    std::unique_ptr<platform::ui::Window> m_window;
    TutorialPanelViewController* m_tutorialPanelViewController = nullptr;
    FakeStatusItemView* m_fakeStatusItemView = nullptr;
    // Declared last: it goes first, while the panel it plays on still exists.
    std::unique_ptr<QuilloryTutorial> m_quilloryTutorial;
};

} // namespace quillory
