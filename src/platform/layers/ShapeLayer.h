#pragma once

#include "platform/layers/Layer.h"

#include <optional>
#include <utility>

namespace platform::layers {

// A layer that draws a path: filled, then stroked. The path lies in the layer's bounds
// space and is not clipped to the bounds (a shape layer often has zero bounds).
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::shared_ptr<ShapeLayer>(new ShapeLayer()); }

    const graphics::Path& path() const { return m_path; }
    void setPath(const graphics::Path& path);
    // None: not filled / not stroked.
    std::optional<graphics::Color> fillColor() const { return m_fill; }
    void setFillColor(std::optional<graphics::Color> color);
    std::optional<graphics::Color> strokeColor() const { return m_stroke; }
    void setStrokeColor(std::optional<graphics::Color> color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    graphics::LineCap lineCap() const { return m_cap; }
    void setLineCap(graphics::LineCap cap);
    graphics::LineJoin lineJoin() const { return m_join; }
    void setLineJoin(graphics::LineJoin join);
    // Fractions of the path's arc length; only the part between them is stroked, and
    // nothing at all (no cap dot) when start >= end. As set; clamped when drawn.
    double strokeStart() const { return m_strokeStart; }
    void setStrokeStart(double start);
    double strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(double end);

    bool readProperty(AnimatableProperty property, AnimatableValue& out) const override;
    bool writeProperty(AnimatableProperty property, const AnimatableValue& value) override;
    void drawContent(graphics::DrawingContext& context, const graphics::Rect& dirty) const override;
    graphics::Rect contentExtent() const override;
    std::vector<graphics::Rect> changedArea() const override;

    // The one straight segment drawn, with the stroke start and end applied, when the layer
    // draws nothing but that stroke (so its shadow is the shadow of a line).
    std::optional<std::pair<graphics::Point, graphics::Point>> loneSegment() const;

protected:
    ShapeLayer() = default;

private:
    // How far the stroke reaches beyond the path's points.
    double strokeReach() const;
    // Invalidates the old extent, runs `change`, invalidates the new one.
    template <class F> void change(F&& f);

    graphics::Path m_path;
    std::optional<graphics::Color> m_fill = graphics::Color::black();
    std::optional<graphics::Color> m_stroke;
    double m_lineWidth = 1;
    graphics::LineCap m_cap = graphics::LineCap::Butt;
    graphics::LineJoin m_join = graphics::LineJoin::Miter;
    double m_strokeStart = 0;
    double m_strokeEnd = 1;
};

} // namespace platform::layers
