#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <QString>

#include <optional>

namespace quillory {

// The status item's image of `name` from the resources; when the resources lack it,
// the same icon drawn from its vector form, so the tray never shows an empty item.
platform::graphics::Image statusItemImage(const QString& name);

// Shows one image as the glyph of the status item's slot: as large as the slot's height
// allows, centred; transparent to the pointer, so presses reach the status item view under it.
class StatusItemImageView : public platform::ui::View {
public:
    explicit StatusItemImageView(const platform::graphics::Rect& frame);
    const platform::graphics::Image& image() const { return m_image; }
    void setImage(const platform::graphics::Image& image);
    // The colour a template image is drawn in; none: the theme's label colour.
    void setTint(std::optional<platform::graphics::Color> tint);
    void draw(platform::graphics::DrawingContext& context, const platform::graphics::Rect& dirtyRect) override;
    // Where the glyph stands in `bounds`: 21 points of a 22-point height, square, centred
    // on whole device pixels.
    static platform::graphics::Rect glyphRect(const platform::graphics::Rect& bounds, double devicePixelRatio);

private:
    platform::graphics::Image m_image;
    std::optional<platform::graphics::Color> m_tint;
};

} // namespace quillory
