#pragma once

#include "statusitem/QuilloryController.h"

#include <memory>

namespace platform::ui {
class Window;
}

namespace quillory {

class PanelViewController;
class QuilloryStatusItemView;

// The full-screen drag panel as the gesture coordinator drives it: a clear window at
// the shielding level that ignores the pointer (the press, drags and release keep
// arriving at the status item's icon), with the drag panel as its content.
class PanelWindowController final : public GesturePanel {
public:
    // The icon view outlives the controller.
    explicit PanelWindowController(QuilloryStatusItemView& statusItemView);
    ~PanelWindowController() override;
    PanelWindowController(const PanelWindowController&) = delete;
    PanelWindowController& operator=(const PanelWindowController&) = delete;

    PanelViewController& panelViewController() const { return *m_panelViewController; }

    void didMouseDown(const platform::ui::MouseEvent& event) override;
    void didMouseDragged(const platform::ui::MouseEvent& event) override;
    void showWindowAndStartDrag() override;
    void didMouseUp(const platform::ui::MouseEvent& event, std::function<void()> completion) override;
    bool ignoresRelease() const override;
    std::optional<QDateTime> deliveryDate() const override;
    bool cancelTimer() const override;
    platform::ui::Window* panelWindow() override { return m_window.get(); }
    platform::ui::View& statusItemView() override;
    std::optional<platform::graphics::Rect> statusItemRectInWindow() override;

private:
    std::unique_ptr<platform::ui::Window> m_window;
    PanelViewController* m_panelViewController = nullptr;
};

} // namespace quillory
