#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"

#include <QPainter>

#include <functional>
#include <utility>
#include <vector>

namespace platform::graphics {

class Image;

enum class BlendMode { SourceOver, SourceIn, Copy, Clear };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct GradientStop {
    double location = 0; // 0…1
    Color color;
};

// Drawing in y-up coordinates onto a QPainter. The painter's transform already maps the
// drawing space (a layer's bounds, an image's rectangle) to the device; the context adds
// colour resolution, blend modes, gradients and the few drawing calls our views need.
// Saves a painter's state; restores it when destroyed, on every way out of a scope.
class PainterStateSaver {
public:
    explicit PainterStateSaver(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~PainterStateSaver() { m_painter.restore(); }
    PainterStateSaver(const PainterStateSaver&) = delete;
    PainterStateSaver& operator=(const PainterStateSaver&) = delete;

private:
    QPainter& m_painter;
};

class DrawingContext {
public:
    // `painter` must already map y-up coordinates of the drawing space.
    DrawingContext(QPainter& painter, Rect dirtyRect, double devicePixelRatio);

    QPainter& painter() { return m_painter; }
    // The part that needs drawing, in the drawing space.
    Rect dirtyRect() const { return m_dirty; }
    double devicePixelRatio() const { return m_dpr; }

    void setBlendMode(BlendMode mode);
    void setAlpha(double alpha);
    void concat(const AffineTransform& t);
    void translate(double dx, double dy) { concat(AffineTransform::translation(dx, dy)); }
    void clip(const Rect& r);
    void clip(const Path& p);

    void fillRect(const Rect& r, const Color& color);
    void fill(const Path& path, const Color& color);
    void stroke(const Path& path, const Color& color, double lineWidth,
                LineCap cap = LineCap::Butt, LineJoin join = LineJoin::Miter);
    // A linear gradient clipped to `path`; angle in degrees, 0 = left to right, 90 = bottom to top.
    void fillLinearGradient(const Path& path, const std::vector<GradientStop>& stops, double angleDegrees);
    // Draws the image into `dest`; a template image is drawn in `templateTint()`.
    void drawImage(const Image& image, const Rect& dest, double opacity = 1.0);

    // The colour template images are drawn in (default: the label colour).
    Color templateTint() const { return m_templateTint; }
    void setTemplateTint(const Color& c) { m_templateTint = c; }

    // Runs `fn` with the painter mapping Qt's y-down coordinates inside `r`: (0, 0) is
    // r's upper-left corner. For text layouts and other y-down drawing.
    void drawYDown(const Rect& r, const std::function<void(QPainter&, const QRectF& local)>& fn);

    // Saves painter and context state; restores it when destroyed.
    class StateSaver {
    public:
        explicit StateSaver(DrawingContext& c) : m_painter(c.m_painter), m_c(c), m_tint(c.m_templateTint) {}
        ~StateSaver() { m_c.m_templateTint = m_tint; }
        StateSaver(const StateSaver&) = delete;
        StateSaver& operator=(const StateSaver&) = delete;

    private:
        PainterStateSaver m_painter;
        DrawingContext& m_c;
        Color m_tint;
    };

private:
    QPainter& m_painter;
    Rect m_dirty;
    double m_dpr;
    Color m_templateTint = Color::system(SystemColor::Label);
};

QPainter::CompositionMode toCompositionMode(BlendMode mode);
Qt::PenCapStyle toQt(LineCap cap);
Qt::PenJoinStyle toQt(LineJoin join);

} // namespace platform::graphics
