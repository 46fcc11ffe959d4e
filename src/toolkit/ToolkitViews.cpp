/*
 * Wraps buttons in view controllers for touch bar items and draws a separator as a solid fill or a
 * fading gradient. A button's ownership passes from the caller into the controller's view, and the
 * controller then goes to the item. The separator settles its colour on first use and draws both
 * styles with it.
 */
#include "toolkit/ToolkitViews.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "toolkit/LayoutAnchor.h"

namespace quillory {

using platform::graphics::Color;
using platform::graphics::GradientStop;

void QLRViewController::loadView() { setView(std::make_unique<platform::ui::View>()); }

std::unique_ptr<QLRViewController> buttonItemViewController(std::unique_ptr<platform::ui::View> button)
{
    auto controller = std::make_unique<QLRViewController>();
    platform::ui::View& view = controller->view();
    // The move leaves `button` empty, so the layout call must use the reference that addSubview()
    // returns.
    platform::ui::View& added = view.addSubview(std::move(button));
    layoutWithSubview(view, added, platform::graphics::EdgeInsets());
    return controller;
}

void addButton(platform::ui::CustomTouchBarItem& item, std::unique_ptr<platform::ui::View> button)
{
    item.setViewController(buttonItemViewController(std::move(button)));
}

QLRSeparatorView::QLRSeparatorView(const platform::graphics::Rect& frame)
    : View(frame)
{
}

Color QLRSeparatorView::backgroundColor()
{
    // Fills in the system colour only when none is set, and keeps it in the member for later
    // calls.
    if (!m_backgroundColor)
        m_backgroundColor = Color::system(platform::graphics::SystemColor::SecondaryLabel);
    return *m_backgroundColor;
}

void QLRSeparatorView::draw(platform::graphics::DrawingContext& context, const platform::graphics::Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    if (useSolidLineSeparator()) {
        context.setBlendMode(platform::graphics::BlendMode::SourceOver);
        // One flat colour looks the same wherever it is cut, so filling just the dirty part is
        // enough.
        context.fillRect(dirtyRect, backgroundColor());
        return;
    }
    const Color color = backgroundColor();
    // The ends use the same colour at zero alpha, so only the opacity changes along the fade and
    // the hue does not drift.
    const Color clear = color.withAlpha(0.0);
    // The whole gradient across the bounds, left to right, whatever part is dirty.
    context.fillLinearGradient(platform::graphics::Path::rect(bounds()),
                               {GradientStop{0.0, clear}, GradientStop{0.5, color}, GradientStop{1.0, clear}}, 0.0);
}

} // namespace quillory
