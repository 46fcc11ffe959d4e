/*
 * Holds pictures that are either loaded pixels or a handler that draws on demand, and paints both
 * through a DrawingContext. Copies of an Image share one Data block, so changes such as
 * asTemplate() build a new block and leave other holders untouched. draw() renders a handler into
 * a buffer of its own before placing it, which lets handlers use blend modes without touching what
 * lies beneath. rasterized() runs the same path into a new QImage.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/SystemLog.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/QtCoordinates.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>

#include <cmath>

namespace platform::graphics {

// An image has either pixels or a handler; when a handler is set, draw() ignores the pixels. The
// size is in points and can differ from pixels divided by scale, as themed() shows.
struct Image::Data {
    Size size;
    QImage pixels;     // y-down, as loaded
    double scale = 1;  // device pixels per point of `pixels`
    DrawingHandler handler;
    bool isTemplate = false;
};

namespace {

QStringList& searchPathList()
{
    static QStringList paths;
    return paths;
}

} // namespace

void Image::setSearchPaths(const QStringList& folders)
{
    searchPathList() = folders;
}

QStringList Image::searchPaths()
{
    return searchPathList();
}

Image Image::named(const QString& name)
{
    // A name must be a plain file name, so that the lookup stays inside the listed folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return Image();
    // Built-in resources come first and win over a file of the same name in a search folder.
    QStringList folders{QStringLiteral(":/images")};
    folders += searchPathList();
    for (const QString& folder : folders) {
        // Within a folder the double-resolution file is preferred, but a 1x file in an earlier
        // folder still beats a 2x file in a later one.
        for (const auto& [suffix, scale] : {std::pair{QStringLiteral("@2x.png"), 2.0}, std::pair{QStringLiteral(".png"), 1.0}}) {
            const QString file = folder + QLatin1Char('/') + name + suffix;
            if (!QFileInfo::exists(file))
                continue;
            QImage pixels(file);
            // A file that can't be decoded counts as absent, and the search goes on.
            if (pixels.isNull())
                continue;
            Image image = fromQImage(pixels, scale);
            if (name.endsWith(QLatin1String("Template")))
                image = image.asTemplate(true);
            return image;
        }
    }
    foundation::SystemLog::write(QStringLiteral("Image not found: ") + name);
    return Image();
}

Image Image::fromQImage(const QImage& pixels, double scale)
{
    if (pixels.isNull() || scale <= 0)
        return Image();
    auto d = std::make_shared<Data>();
    d->pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    d->scale = scale;
    // A file 64 pixels wide is 32 points wide at scale 2 and 64 at scale 1.
    d->size = Size(pixels.width() / scale, pixels.height() / scale);
    Image image;
    image.m_d = d;
    return image;
}

Image Image::empty(Size size)
{
    // The handler draws nothing, which leaves a transparent picture that still has a size.
    return drawn(size, [](DrawingContext&, const Rect&) {});
}

Image Image::drawn(Size size, DrawingHandler handler)
{
    auto d = std::make_shared<Data>();
    d->size = size;
    d->handler = std::move(handler);
    Image image;
    image.m_d = d;
    return image;
}

Image Image::themed(const QString& name, Size size)
{
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        return Image();
    // Asks for two pixels per point: 16 by 16 points request 32 by 32 pixels.
    const QImage pixels = icon.pixmap(QSize(int(std::ceil(size.width * 2)), int(std::ceil(size.height * 2)))).toImage();
    if (pixels.isNull())
        return Image();
    Image image = fromQImage(pixels, 2.0);
    auto d = std::make_shared<Data>(*image.m_d);
    // A theme may deliver a smaller pixmap than requested, so the requested size is set explicitly
    // and layout doesn't depend on the theme.
    d->size = size;
    image.m_d = d;
    return image;
}

Size Image::size() const
{
    return m_d ? m_d->size : Size();
}

bool Image::isTemplate() const
{
    return m_d && m_d->isTemplate;
}

Image Image::asTemplate(bool on) const
{
    if (!m_d || m_d->isTemplate == on)
        return *this;
    auto d = std::make_shared<Data>(*m_d);
    d->isTemplate = on;
    Image image;
    image.m_d = d;
    return image;
}

Image Image::tinted(const Color& color) const
{
    if (!m_d)
        return Image();
    Image source = asTemplate(false);
    return drawn(size(), [source, color](DrawingContext& context, const Rect& rect) {
        source.draw(context, rect);
        // SourceIn keeps the picture's shape and replaces its colours: a pixel of alpha 0.5 under
        // a tint of alpha 0.85 ends at 0.425. This relies on the transparent buffer that draw()
        // provides, where the picture is the only content.
        context.setBlendMode(BlendMode::SourceIn);
        context.fillRect(rect, color);
    });
}

void Image::draw(DrawingContext& context, const Rect& rect) const
{
    if (!m_d || rect.isEmpty())
        return;
    if (m_d->handler) {
        const double dpr = context.devicePixelRatio() > 0 ? context.devicePixelRatio() : 1.0;
        // Drawn at the destination's size so the buffer matches the device pixels.
        const Rect dest = rect.standardized();
        // Rounded up so that a fractional edge still gets a pixel: 10.3 points at a ratio of 1.5
        // are 15.45 and take 16.
        QImage buffer(int(std::ceil(dest.width() * dpr)), int(std::ceil(dest.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        if (buffer.isNull())
            return;
        // Lets the handler draw in points while the buffer holds device pixels. It must be set
        // before a painter is opened on the buffer.
        buffer.setDevicePixelRatio(dpr);
        buffer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the buffer is drawn as an image below.
            QPainter p(&buffer);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(QtCoordinates(dest.height()).flipTransform());
            DrawingContext inner(p, Rect(0, 0, dest.width(), dest.height()), dpr);
            // A new context starts with the label colour, so the caller's tint is passed on for
            // template images drawn inside the handler.
            inner.setTemplateTint(context.templateTint());
            m_d->handler(inner, Rect(0, 0, dest.width(), dest.height()));
        }
        context.drawYDown(dest, [&](QPainter& p, const QRectF& local) { p.drawImage(local, buffer); });
        return;
    }
    // Pixels are stretched to fill rect, whatever their proportions. drawYDown() turns the axis so
    // that the y-down rows appear upright.
    context.drawYDown(rect, [&](QPainter& p, const QRectF& local) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(local, m_d->pixels);
    });
}

QImage Image::rasterized(double devicePixelRatio) const
{
    if (!m_d || devicePixelRatio <= 0)
        return QImage();
    const Size s = size();
    QImage out(int(std::ceil(s.width * devicePixelRatio)), int(std::ceil(s.height * devicePixelRatio)), QImage::Format_ARGB32_Premultiplied);
    // An image without area, or one too large to allocate, gives a null QImage.
    if (out.isNull())
        return out;
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(QtCoordinates(s.height).flipTransform());
    DrawingContext context(p, Rect(0, 0, s.width, s.height), devicePixelRatio);
    draw(context, Rect(0, 0, s.width, s.height));
    return out;
}

} // namespace platform::graphics
