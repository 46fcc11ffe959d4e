#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::graphics {

class DrawingContext;

// An image of a logical size: pixels from a resource, or drawn on demand by a handler.
// Copying is cheap. A missing named image is an empty image (isNull()), which draws nothing.
class Image {
public:
    // Draws the image's content into `rect` (its own y-up space, (0, 0) at the lower left).
    using DrawingHandler = std::function<void(DrawingContext& context, const Rect& rect)>;

    Image() = default;

    // Looks `name` up in the search paths (the Qt resource ":/images" first), preferring
    // NAME@2x.png for the pixel ratio 2, else NAME.png. A name ending in "Template" makes a
    // template image. Missing: an empty image, with a log line.
    static Image named(const QString& name);
    // Folders searched after the Qt resource, in order (the program's data folder, tests).
    static void setSearchPaths(const QStringList& folders);
    static QStringList searchPaths();

    // Pixels with `scale` device pixels per point.
    static Image fromQImage(const QImage& image, double scale = 1.0);
    // A transparent image of a size (a button's blank image).
    static Image empty(Size size);
    // Drawn by `handler` into its own cleared buffer at the destination's pixel ratio.
    static Image drawn(Size size, DrawingHandler handler);
    // The desktop icon theme's icon of `name` at `size`; empty when the theme has none.
    static Image themed(const QString& name, Size size);

    bool isNull() const { return !m_d; }
    Size size() const;
    bool isTemplate() const;
    // A copy drawn as a template (shape only) or not.
    Image asTemplate(bool isTemplate) const;
    // A new image of the same size: this one drawn, then `color` filled source-in, so only
    // the shape and transparency remain, in `color`. Never a template.
    Image tinted(const Color& color) const;

    // Draws the content into `rect` of `context` (no template tint applied).
    void draw(DrawingContext& context, const Rect& rect) const;
    // The pixels at `devicePixelRatio` (size × ratio device pixels, ratio recorded),
    // cleared and freshly drawn. Templates come out untinted.
    QImage rasterized(double devicePixelRatio) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_d;
};

} // namespace platform::graphics
