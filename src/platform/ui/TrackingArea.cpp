/*
 * Sets up a tracking area and picks the rectangle that counts.
 */
#include "platform/ui/TrackingArea.h"

#include "platform/ui/View.h"

namespace platform::ui {

TrackingArea::TrackingArea(const graphics::Rect& rect, std::uint32_t options, TrackingAreaOwner* owner)
    : m_rect(rect)
    , m_options(options)
    , m_owner(owner)
    , m_inside((options & AssumeInside) != 0)
{
}

graphics::Rect TrackingArea::effectiveRect() const
{
    // Before a view adopts the area, m_view is null and the stored rect is used.
    if (has(InVisibleRect) && m_view)
        return m_view->bounds();
    return m_rect;
}

} // namespace platform::ui
