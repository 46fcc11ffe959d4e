#include "statusitem/StatusItemImages.h"

#include "statusitem/QLRMenuBarIcon.h"

namespace quillory {

using namespace platform::graphics;

Image statusItemImage(const QString& name)
{
    Image image = Image::named(name);
    if (!image.isNull())
        return image;
    const bool white = name.contains(QLatin1String("White"));
    const bool active = name.contains(QLatin1String("Active"));
    // The 16-point dial centred in the 21-point item; while active the hand has gone
    // into the dragged oval.
    Image drawn = Image::drawn(Size(21, 21), [white, active](DrawingContext& context, const Rect&) {
        context.translate(2.5, 2.5);
        const Color color = white ? Color::white() : Color::black();
        context.fill(QLRMenuBarIcon::circlePath(), color);
        context.fill(QLRMenuBarIcon::topIndicatorPath(), color);
        if (!active)
            context.fill(QLRMenuBarIcon::tickPath(), color);
    });
    return drawn.asTemplate(!white);
}

StatusItemImageView::StatusItemImageView(const Rect& frame) : View(frame) { setHitTestingEnabled(false); }

void StatusItemImageView::setImage(const Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

void StatusItemImageView::draw(DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    if (!m_image.isNull())
        context.drawImage(m_image, Rect(Point(), m_image.size()));
}

} // namespace quillory
