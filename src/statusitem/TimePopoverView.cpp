/*
 * Places a dark bubble beside an anchor and draws its arrow on the side facing it. Showing it
 * picks the side, shifts the content to make room for the arrow and then moves the view; drawing
 * reads the chosen side back.
 */
#include "statusitem/TimePopoverView.h"

#include "platform/graphics/Path.h"

namespace quillory {

using namespace platform::graphics;

// The content is kept by reference and must outlive this view. Its width is read once, here, with
// the arrow's length added.
TimePopoverView::TimePopoverView(platform::ui::View& content)
    : View(Rect(0, 0, content.frame().width() + arrowLength, content.frame().height()))
    , m_content(content)
{
    setAppearance(Appearance::VibrantDark);
    setHidden(true);
    // It follows the pointer through the whole drag: moved, not redrawn.
    layer().setShouldRasterize(true);
}

void TimePopoverView::showRelativeToRect(const Rect& anchor)
{
    const Size size = frame().size;
    double x = anchor.minX() - size.width;
    bool onRight = true;
    // At a width of 108 and an anchor starting at 100, x would be -8, so the popover moves to the
    // anchor's right edge.
    if (superview() && x < superview()->bounds().minX()) {
        x = anchor.maxX();
        onRight = false;
    }
    const double y = anchor.midY() - size.height / 2;
    // Only a change of side alters the picture; otherwise the rasterized layer is just moved.
    if (onRight != m_arrowOnRight) {
        m_arrowOnRight = onRight;
        m_content.setFrameOrigin(Point(onRight ? 0 : arrowLength, 0));
        setNeedsDisplay();
    }
    setFrameOrigin(Point(std::round(x), std::round(y)));
    setHidden(false);
}

void TimePopoverView::close() { setHidden(true); }

void TimePopoverView::draw(DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    const Rect b = bounds();
    // The body leaves a strip of arrowLength free on the arrow's side.
    const Rect body = m_arrowOnRight ? Rect(0, 0, b.width() - arrowLength, b.height())
                                     : Rect(arrowLength, 0, b.width() - arrowLength, b.height());
    const Color background = Color::rgb(0.23, 0.23, 0.26, 1);
    context.fill(Path::roundedRect(body, 4), background);
    Path::Builder arrow;
    const double midY = b.midY();
    if (m_arrowOnRight) {
        arrow.moveTo(Point(body.maxX(), midY - arrowHalfWidth));
        arrow.lineTo(Point(b.maxX(), midY));
        arrow.lineTo(Point(body.maxX(), midY + arrowHalfWidth));
    } else {
        arrow.moveTo(Point(body.minX(), midY - arrowHalfWidth));
        arrow.lineTo(Point(0, midY));
        arrow.lineTo(Point(body.minX(), midY + arrowHalfWidth));
    }
    arrow.close();
    context.fill(arrow.build(), background);
}

} // namespace quillory
