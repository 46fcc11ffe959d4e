#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Events.h"
#include "platform/foundation/Weak.h"

#include <cstdint>

namespace platform::ui {

class View;

// Anything that hears a tracking area: views, and objects that are not views (cells).
class TrackingAreaOwner : public virtual foundation::Weakable {
public:
    virtual ~TrackingAreaOwner() = default;
    virtual void mouseEntered(const MouseEvent& event);
    virtual void mouseExited(const MouseEvent& event);
    virtual void mouseMoved(const MouseEvent& event);
};

// A region of a view that reports the pointer entering, leaving or moving inside it.
// The view owns its areas; an area holds its owner weakly, so nothing reaches an owner
// that is gone.
class TrackingArea {
public:
    enum Option : std::uint32_t {
        MouseEnteredAndExited = 1u << 0,
        MouseMoved = 1u << 1,
        // Active whenever the application runs; else only in the key window.
        ActiveAlways = 1u << 2,
        ActiveInKeyWindow = 1u << 3,
        // The pointer is taken to be inside at the start, so the first report is an exit.
        AssumeInside = 1u << 4,
        // The area follows the view's bounds; its own rect is ignored.
        InVisibleRect = 1u << 5,
    };

    // `rect` in the view's coordinates.
    TrackingArea(const graphics::Rect& rect, std::uint32_t options, TrackingAreaOwner* owner);

    graphics::Rect rect() const { return m_rect; }
    std::uint32_t options() const { return m_options; }
    bool has(Option o) const { return (m_options & o) != 0; }
    TrackingAreaOwner* owner() const { return m_owner.get(); }
    View* view() const { return m_view; }

    // The rectangle in the view's coordinates that counts now.
    graphics::Rect effectiveRect() const;
    bool isInside() const { return m_inside; }

private:
    friend class View;
    friend class Window;
    graphics::Rect m_rect;
    std::uint32_t m_options;
    foundation::WeakRef<TrackingAreaOwner> m_owner;
    View* m_view = nullptr;
    bool m_inside = false;
};

} // namespace platform::ui
