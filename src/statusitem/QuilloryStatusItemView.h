#pragma once

#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class StatusItem;
}

namespace quillory {

class StatusItemImageView;

class QuilloryStatusItemViewDelegate {
public:
    virtual ~QuilloryStatusItemViewDelegate() = default;
    virtual void didMouseDown(const platform::ui::MouseEvent& event) = 0;
    // A drag further than the threshold from the press point.
    virtual void didMouseDragged(const platform::ui::MouseEvent& event) = 0;
    virtual void didMouseUp(const platform::ui::MouseEvent& event) = 0;
};

// The icon of the status item: at rest, highlighted or active, and the source of the
// press, drag and release that the central controller turns into a click or a gesture.
class QuilloryStatusItemView : public platform::ui::View {
public:
    explicit QuilloryStatusItemView(const platform::graphics::Rect& frame);
    ~QuilloryStatusItemView() override;

    // Not owned; the delegate outlives the view or is cleared first.
    QuilloryStatusItemViewDelegate* delegate() const { return m_delegate; }
    virtual void setDelegate(QuilloryStatusItemViewDelegate* delegate) { m_delegate = delegate; }
    platform::ui::StatusItem* statusItem() const { return m_statusItem; }
    // The glyph takes the colour the item's tray asks for, when it asks.
    virtual void setStatusItem(platform::ui::StatusItem* item);
    // Called after the glyph took a new colour, so the text beside it can follow.
    std::function<void()> onTintChanged;
    StatusItemImageView* imageView() const { return m_imageView; }
    // The glyph follows the slot the tray gives.
    void setFrame(const platform::graphics::Rect& frame) override;

    bool highlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool toggleState() const { return m_toggleState; }
    virtual void setToggleState(bool toggleState);
    double draggingThreshhold() const { return m_draggingThreshhold; }
    virtual void setDraggingThreshhold(double threshold) { m_draggingThreshhold = threshold; }
    platform::graphics::Point mouseDownPoint() const { return m_mouseDownPoint; }

    void mouseDown(const platform::ui::MouseEvent& event) override;
    void mouseDragged(const platform::ui::MouseEvent& event) override;
    void mouseUp(const platform::ui::MouseEvent& event) override;

private:
    void showImage(const platform::graphics::Image& image);

    QuilloryStatusItemViewDelegate* m_delegate = nullptr;
    platform::ui::StatusItem* m_statusItem = nullptr;
    StatusItemImageView* m_imageView = nullptr;
    bool m_highlighted = false;
    bool m_toggleState = false;
    double m_draggingThreshhold = 6.0;
    std::unique_ptr<platform::foundation::Timer> m_highlightTimer;
    // Timers of earlier presses, replaced in the field but still due to fire.
    std::vector<std::unique_ptr<platform::foundation::Timer>> m_replacedHighlightTimers;
    platform::graphics::Image m_normalStateImage;
    platform::graphics::Image m_highlightStateImage;
    platform::graphics::Image m_activeStateImage;
    platform::graphics::Point m_mouseDownPoint;
};

} // namespace quillory
