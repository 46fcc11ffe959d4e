#pragma once

#include "platform/layers/Layer.h"
#include "platform/ui/Label.h"
#include "platform/foundation/Weak.h"
#include "statusitem/PanelViewController.h"

#include <memory>

namespace quillory {

// The drag panel the tutorial plays on: the dragged oval, line and time popover of the
// real gesture, over a fake status item, with an arrow pointing at it and the words
// "Drag & Drop" (below and left of the item; mirrored to stay on the screen when the bar
// stands at the bottom or the left). No key does anything here, Escape included. The backdrop that dims
// the screen is its own layer beneath everything, so it can be left unpainted where no
// compositor would blend it.
class TutorialPanelViewController final : public PanelViewController {
public:
    using PanelViewController::PanelViewController;

    void viewDidLoad() override;
    // The fake status item lies in this panel's own window: that window is fitted to
    // the main screen before the rectangle is read.
    platform::graphics::Rect statusItemRectInWindow() override;
    void keyDown(const platform::ui::KeyEvent& event) override;
    void flagsChanged(const platform::ui::KeyEvent& event) override;

    platform::ui::ImageView* arrowImageView() const { return m_arrowImageView.get(); }
    platform::ui::Label* tutorialText() const { return m_tutorialText.get(); }
    // Covers the whole panel; its background colour is the dimming.
    platform::layers::Layer& backdropLayer();

private:
    platform::foundation::WeakRef<platform::ui::ImageView> m_arrowImageView;
    platform::foundation::WeakRef<platform::ui::Label> m_tutorialText;
    platform::layers::LayerPtr m_backdropLayer;
};

namespace TutorialHelper {
// 205 × 120 points, white on the dark theme and black on the light one, read once;
// pointing at the status item of a bar at `edge`.
std::unique_ptr<platform::ui::ImageView> makeArrowImageView(platform::ui::ScreenEdge edge = platform::ui::ScreenEdge::Top);
// The arrow from the lower left of its box up to its upper right corner; mirrored top to
// bottom for a bar at the bottom, left to right for one at the left.
platform::graphics::Image arrowImage(bool white, platform::ui::ScreenEdge edge = platform::ui::ScreenEdge::Top);
} // namespace TutorialHelper

} // namespace quillory
