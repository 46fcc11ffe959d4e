#pragma once

#include "platform/ui/View.h"

namespace quillory {

// The drag's time popover, drawn inside the full-screen panel so it never takes the
// pointer: a dark rounded panel with an arrow pointing at the oval, holding one content
// view. It hangs to the left of the oval, or to the right where the screen ends.
class TimePopoverView : public platform::ui::View {
public:
    static constexpr double arrowLength = 8;
    static constexpr double arrowHalfWidth = 8;

    explicit TimePopoverView(platform::ui::View& content);

    bool isShown() const { return !isHidden(); }
    // `anchor` in the superview's coordinates; the arrow points at its left edge (or at
    // its right edge when the popover would leave the superview on the left).
    void showRelativeToRect(const platform::graphics::Rect& anchor);
    void close();
    bool arrowOnRight() const { return m_arrowOnRight; }

    void draw(platform::graphics::DrawingContext& context, const platform::graphics::Rect& dirtyRect) override;
    View* hitTest(platform::graphics::Point) override { return nullptr; }

private:
    platform::ui::View& m_content;
    bool m_arrowOnRight = true;
};

} // namespace quillory
