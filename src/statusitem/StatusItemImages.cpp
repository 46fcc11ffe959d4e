#include "statusitem/StatusItemImages.h"

#include "statusitem/QLRMenuBarIcon.h"

#include <algorithm>
#include <cmath>

namespace quillory {

using namespace platform::graphics;

Image statusItemImage(const QString& name)
{
    Image image = Image::named(name);
    if (!image.isNull())
        return image;
    const bool white = name.contains(QLatin1String("White"));
    const bool active = name.contains(QLatin1String("Active"));
    // The 16-point dial centred in the 21-point item, scaled from its paths to whatever
    // square it is drawn into; while active the hand has gone into the dragged oval.
    Image drawn = Image::drawn(Size(21, 21), [white, active](DrawingContext& context, const Rect& rect) {
        const double side = std::min(rect.width(), rect.height());
        const double scale = side / 21.0;
        context.translate(rect.midX() - 8 * scale, rect.midY() - 8 * scale);
        context.concat(AffineTransform::scale(scale, scale));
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

void StatusItemImageView::setTint(std::optional<Color> tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    setNeedsDisplay();
}

void StatusItemImageView::draw(DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    if (m_image.isNull())
        return;
    platform::graphics::DrawingContext::StateSaver saver(context);
    if (m_tint)
        context.setTemplateTint(*m_tint);
    context.drawImage(m_image, glyphRect(bounds(), context.devicePixelRatio()));
}

Rect StatusItemImageView::glyphRect(const Rect& bounds, double devicePixelRatio)
{
    // 21 points of a 22-point bar, as much of any other slot, never wider than the slot.
    const double side = std::min(bounds.height() * 21.0 / 22.0, bounds.width());
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Whole device pixels, so the glyph's edges fall on the same pixels at every size.
    const double sidePixels = std::round(side * ratio);
    const double x = std::floor((bounds.width() * ratio - sidePixels) / 2) / ratio;
    const double y = std::floor((bounds.height() * ratio - sidePixels) / 2) / ratio;
    return Rect(bounds.x() + x, bounds.y() + y, sidePixels / ratio, sidePixels / ratio);
}

} // namespace quillory
