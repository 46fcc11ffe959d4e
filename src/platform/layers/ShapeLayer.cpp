/*
 * Draws a path, fill first and stroke over it, and works out how much area that ink can cover.
 * Setters, and animation writes that go through them, store a value by way of change(), which
 * invalidates around the assignment. strokeReach() turns width, cap and join into a margin that
 * both contentExtent() and changedArea() add around the path. Stroke start and end are stored as
 * given and clamped to 0…1 where they are used.
 */
#include "platform/layers/ShapeLayer.h"

#include <algorithm>
#include <cmath>

namespace platform::layers {

using graphics::Color;
using graphics::Rect;

template <class F> void ShapeLayer::change(F&& f)
{
    // The first call must run while the old values still stand, since the extent depends on path,
    // width, cap and join. With only the second, a path that moved or shrank would leave its old
    // ink on screen.
    invalidateSubtree();
    f();
    invalidateSubtree();
}

void ShapeLayer::setPath(const graphics::Path& path)
{
    // An equal value returns before change(), so setting the same thing again invalidates nothing;
    // every setter here does this.
    if (path == m_path)
        return;
    change([&] { m_path = path; });
}

void ShapeLayer::setFillColor(std::optional<Color> c)
{
    if (c == m_fill)
        return;
    change([&] { m_fill = c; });
}

void ShapeLayer::setStrokeColor(std::optional<Color> c)
{
    if (c == m_stroke)
        return;
    change([&] { m_stroke = c; });
}

void ShapeLayer::setLineWidth(double w)
{
    if (w == m_lineWidth)
        return;
    change([&] { m_lineWidth = w; });
}

void ShapeLayer::setLineCap(graphics::LineCap cap)
{
    if (cap == m_cap)
        return;
    change([&] { m_cap = cap; });
}

void ShapeLayer::setLineJoin(graphics::LineJoin join)
{
    if (join == m_join)
        return;
    change([&] { m_join = join; });
}

void ShapeLayer::setStrokeStart(double s)
{
    if (s == m_strokeStart)
        return;
    change([&] { m_strokeStart = s; });
}

void ShapeLayer::setStrokeEnd(double e)
{
    if (e == m_strokeEnd)
        return;
    change([&] { m_strokeEnd = e; });
}

bool ShapeLayer::readProperty(AnimatableProperty p, AnimatableValue& out) const
{
    switch (p) {
    case AnimatableProperty::StrokeStart: out = AnimatableValue(m_strokeStart); return true;
    case AnimatableProperty::StrokeEnd: out = AnimatableValue(m_strokeEnd); return true;
    case AnimatableProperty::LineWidth: out = AnimatableValue(m_lineWidth); return true;
    // An unset colour reads as clear, so an animation has a colour to start from.
    case AnimatableProperty::StrokeColor: out = AnimatableValue(m_stroke.value_or(Color::clear())); return true;
    case AnimatableProperty::FillColor: out = AnimatableValue(m_fill.value_or(Color::clear())); return true;
    default: return Layer::readProperty(p, out);
    }
}

bool ShapeLayer::writeProperty(AnimatableProperty p, const AnimatableValue& v)
{
    switch (p) {
    // Going through the setters gives animated values the same equality check and invalidation as
    // direct calls.
    case AnimatableProperty::StrokeStart: setStrokeStart(v[0]); return true;
    case AnimatableProperty::StrokeEnd: setStrokeEnd(v[0]); return true;
    case AnimatableProperty::LineWidth: setLineWidth(v[0]); return true;
    case AnimatableProperty::StrokeColor: setStrokeColor(v.color()); return true;
    case AnimatableProperty::FillColor: setFillColor(v.color()); return true;
    default: return Layer::writeProperty(p, v);
    }
}

void ShapeLayer::drawContent(graphics::DrawingContext& context, const Rect& dirty) const
{
    // The base class draws first, so the path lies over whatever it paints.
    Layer::drawContent(context, dirty);
    if (m_path.isEmpty())
        return;
    // The fill takes the whole path; stroke start and end trim only the stroke.
    if (m_fill)
        context.fill(m_path, *m_fill);
    if (!m_stroke || m_lineWidth <= 0)
        return;
    const double start = std::clamp(m_strokeStart, 0.0, 1.0);
    const double end = std::clamp(m_strokeEnd, 0.0, 1.0);
    if (start >= end)
        return; // not even a cap dot
    // A full range strokes the path itself and skips the trimming.
    const graphics::Path stroked = (start <= 0 && end >= 1) ? m_path : m_path.trimmed(start, end);
    context.stroke(stroked, *m_stroke, m_lineWidth, m_cap, m_join);
}

std::optional<std::pair<graphics::Point, graphics::Point>> ShapeLayer::loneSegment() const
{
    const LayerState& s = presentation();
    const auto& e = m_path.elements();
    // Each test rules out other ink, such as a fill, a background, a border, sublayers or
    // contents, or a path that is not exactly one move and one line.
    if (m_fill || !m_stroke || m_lineWidth <= 0 || !sublayers().empty() || s.backgroundColor || s.borderWidth > 0
        || hasDrawHook() || !contents().isNull() || e.size() != 2 || e[0].type != graphics::Path::ElementType::MoveTo
        || e[1].type != graphics::Path::ElementType::LineTo)
        return std::nullopt;
    const double start = std::clamp(m_strokeStart, 0.0, 1.0);
    const double end = std::clamp(m_strokeEnd, 0.0, 1.0);
    if (start >= end)
        return std::nullopt;
    const graphics::Point a = e[0].points[0], b = e[1].points[0];
    // Start 0.25 and end 0.75 on a line from (0,0) to (100,0) give (25,0) and (75,0).
    return std::pair{a + (b - a) * start, a + (b - a) * end};
}

namespace {

// Whether two drawn segments meet anywhere (a join), a close counting as one.
bool hasJoins(const graphics::Path& path)
{
    // Segments since the last move: move, line, move, line has no join, while move, line, line
    // returns true at its second line.
    int inSubpath = 0;
    for (const auto& e : path.elements()) {
        if (e.type == graphics::Path::ElementType::MoveTo)
            inSubpath = 0;
        else if (++inSubpath > 1 || e.type == graphics::Path::ElementType::Close)
            return true;
    }
    return false;
}

} // namespace

double ShapeLayer::strokeReach() const
{
    if (!m_stroke)
        return 0;
    // Half the width each side; a square cap's corner a little more; a miter as far as
    // a generous limit allows, but only where segments meet (a single line has none).
    double reach = m_cap == graphics::LineCap::Square ? m_lineWidth / 2 * M_SQRT2 : m_lineWidth / 2;
    // Width 4 with a butt cap reaches 2; with miter joins in the path it reaches 2 + 20 = 22.
    if (m_join == graphics::LineJoin::Miter && hasJoins(m_path))
        reach += m_lineWidth * 5;
    return reach;
}

Rect ShapeLayer::contentExtent() const
{
    Rect extent = Layer::contentExtent();
    if (m_path.isEmpty())
        return extent;
    const double pad = strokeReach();
    // Negative insets grow the rectangle, here by the reach plus one unit on each side. An empty
    // path returns earlier, so its bounds are never padded into the extent.
    return extent.united(m_path.bounds().insetBy(-pad - 1, -pad - 1));
}

std::vector<Rect> ShapeLayer::changedArea() const
{
    const LayerState& s = presentation();
    // Only a bare stroked path of straight lines, shadowed or not, is cut into pieces;
    // anything else repaints its whole extent.
    if (m_fill || !m_stroke || !sublayers().empty() || s.backgroundColor || s.borderWidth > 0
        || hasDrawHook() || !contents().isNull() || (s.shadow.opacity > 0 && s.shadow.path))
        return Layer::changedArea();
    // Stroke start and end are not applied below: the pieces cover the whole path, which contains
    // any trimmed part of it.
    std::vector<Rect> out;
    double pad = strokeReach() + 1;
    // With radius 5 and offset (3, 4) this adds 10 + 1 + 5 = 16 on every side, whichever way the
    // offset points.
    if (s.shadow.opacity > 0) // as far as the blur and the offset carry it (see subtreeExtent)
        pad += s.shadow.radius * 2 + 1 + std::hypot(s.shadow.offset.width, s.shadow.offset.height);
    std::optional<graphics::Point> current;
    graphics::Point subpathStart;
    constexpr double kPiece = 200; // fewer, longer pieces: each piece costs its rows again
    auto addLine = [&](graphics::Point a, graphics::Point b) {
        const double len = a.distanceTo(b);
        // A line of 450 gives ceil(2.25) = 3 pieces of 150; the minimum of 1 keeps a zero-length
        // line as one padded square.
        const int n = std::max(1, int(std::ceil(len / kPiece)));
        for (int i = 0; i < n; ++i) {
            const graphics::Point p = a + (b - a) * (double(i) / n);
            const graphics::Point q = a + (b - a) * (double(i + 1) / n);
            // A level or upright piece has no height or width of its own, so the padding alone
            // gives it area.
            out.push_back(Rect(std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(q.x - p.x), std::fabs(q.y - p.y)).insetBy(-pad, -pad));
        }
    };
    for (const auto& e : m_path.elements()) {
        switch (e.type) {
        case graphics::Path::ElementType::MoveTo:
            current = subpathStart = e.points[0];
            break;
        case graphics::Path::ElementType::LineTo:
            if (current)
                addLine(*current, e.points[0]);
            current = e.points[0];
            break;
        case graphics::Path::ElementType::Close:
            if (current)
                addLine(*current, subpathStart);
            // A close returns the current point to the subpath's start, so a line that follows
            // without a move begins there.
            current = subpathStart;
            break;
        default:
            return Layer::changedArea(); // curves: their control box
        }
    }
    // A path that is empty or holds only moves yields no pieces and falls back to the base class's
    // area.
    if (out.empty())
        return Layer::changedArea();
    return out;
}

} // namespace platform::layers
