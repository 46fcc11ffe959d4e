/*
 * Takes a screen point through window coordinates into those of the window's content view; without
 * a content view the answer is a default Point.
 */
#include "toolkit/DrawingExtensions.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace quillory {

Point convertScreenPointToWindow(const platform::ui::Window& window, Point screenPoint)
{
    const Point inWindow = window.convertPointFromScreen(screenPoint);
    const auto* content = window.contentView();
    if (!content)
        return {};
    return content->convertPointFromView(inWindow, nullptr);
}

} // namespace quillory
