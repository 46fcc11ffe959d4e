#pragma once

#include "platform/foundation/Weak.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Screen.h"

#include <memory>

namespace platform::ui {

class View;
class ViewController;
class Window;
class PopoverFrameView;

// Which side of the anchor rectangle the popover hangs on.
enum class PopoverEdge {
    Below, // centred under the rectangle, arrow pointing up
    Left,  // left of the rectangle, arrow pointing right; right of it when there is no room
    Above, // centred over the rectangle, arrow pointing down
    Right, // right of the rectangle, arrow pointing left; left of it when there is no room
};

// The edge a popover hung from an item of a bar at `edge` opens on: toward the inside.
PopoverEdge popoverEdgeAwayFrom(ScreenEdge edge);

// A frameless window with a drawn arrow that shows a controller's view next to a
// rectangle of another view. It is an ordinary window, never a pointer-grabbing popup:
// a press elsewhere (on the status item too) reaches its target. It closes when its
// window stops being the key window, which includes the application going inactive.
//
// The content controller is not owned and must outlive the popover; while shown, the
// popover holds the controller's view and gives it back when it goes.
class Popover : public foundation::Weakable {
public:
    explicit Popover(ViewController& contentViewController);
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    ViewController& contentViewController() const { return m_content; }
    Window& window() const { return *m_window; }

    // The content's size; the window adds the arrow.
    graphics::Size contentSize() const { return m_contentSize; }
    void setContentSize(graphics::Size size);

    // Closing on loss of key status (default true).
    bool closesOnResignKey() const { return m_closesOnResignKey; }
    void setClosesOnResignKey(bool closes) { m_closesOnResignKey = closes; }

    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    graphics::Color color() const { return m_color; }
    void setColor(const graphics::Color& color);
    // Fades in when shown and out when closed (default true).
    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }

    // `rect` in `positioningView`'s coordinates. Showing again moves it.
    void showRelativeToRect(const graphics::Rect& rect, const View& positioningView, PopoverEdge edge);
    void close();
    bool isShown() const { return m_shown; }

    // The arrow's size, part of the window's frame.
    static constexpr double arrowLength = 11;
    static constexpr double arrowWidth = 22;
    // Where the arrow's tip points, in window coordinates (tests).
    graphics::Point arrowTip() const;

private:
    void place();
    void layoutContent();

    ViewController& m_content;
    std::unique_ptr<Window> m_window;
    PopoverFrameView* m_frameView = nullptr;
    View* m_hostedView = nullptr;
    foundation::ObserverToken m_resignKeyToken;
    graphics::Rect m_anchorOnScreen;
    graphics::Size m_contentSize{320, 115};
    graphics::Color m_color{0.23, 0.23, 0.26, 1.0};
    PopoverEdge m_edge = PopoverEdge::Below;
    double m_borderWidth = 0;
    double m_cornerRadius = 4;
    bool m_closesOnResignKey = true;
    bool m_animates = true;
    bool m_shown = false;
};

} // namespace platform::ui
