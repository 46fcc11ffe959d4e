/*
 * Builds, measures, converts and cuts outlines held as shared, read-only element lists. A builder
 * appends elements while tracking the pen and the start of the current subpath, and build() copies
 * its list into a new path, so later builder calls never change a path already handed out.
 * Measuring and trimming first turn the elements into cubic segments with a table of arc lengths,
 * and trimming feeds the kept pieces back through a builder. Conversion to and from Qt paths
 * copies coordinates as they are, without flipping y.
 */
#include "platform/graphics/Path.h"

#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::graphics {

namespace {

// Kappa for a quarter ellipse made of one cubic.
constexpr double kKappa = 0.5522847498307936;

// Lives for the whole program, so elements() can return a reference even for a path without
// storage.
const std::vector<Path::Element>& emptyElements()
{
    static const std::vector<Path::Element> empty;
    return empty;
}

using Cubic = std::array<Point, 4>;

Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }

Point cubicAt(const Cubic& c, double t)
{
    const double u = 1 - t;
    return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}

// The piece of `c` between parameters t0 and t1 (de Casteljau twice).
Cubic subCubic(const Cubic& c, double t0, double t1)
{
    auto splitRight = [](const Cubic& k, double t) {
        const Point ab = lerp(k[0], k[1], t), bc = lerp(k[1], k[2], t), cd = lerp(k[2], k[3], t);
        const Point abc = lerp(ab, bc, t), bcd = lerp(bc, cd, t);
        const Point m = lerp(abc, bcd, t);
        return Cubic{m, bcd, cd, k[3]};
    };
    auto splitLeft = [](const Cubic& k, double t) {
        const Point ab = lerp(k[0], k[1], t), bc = lerp(k[1], k[2], t), cd = lerp(k[2], k[3], t);
        const Point abc = lerp(ab, bc, t), bcd = lerp(bc, cd, t);
        const Point m = lerp(abc, bcd, t);
        return Cubic{k[0], ab, abc, m};
    };
    Cubic right = t0 > 0 ? splitRight(c, t0) : c;
    if (t1 >= 1)
        return right;
    // t1 belongs to the whole cubic, so it is rescaled to the right-hand piece: t0 = 0.25 and t1 =
    // 0.75 give 0.5 / 0.75 = 2/3. With t0 <= t1, the return above also keeps t0 = 1 from dividing
    // by zero.
    const double t = (t1 - t0) / (1 - t0);
    return splitLeft(right, t);
}

// One drawn segment, every kind as a cubic (a line's controls lie on it).
struct Segment {
    Cubic cubic;
    bool isLine = false;
    bool isClose = false;
    bool startsSubpath = false; // the first segment after a move
    std::size_t subpath = 0;
    std::array<double, 33> cumulative{}; // arc length at 32 equal parameter steps
    double length() const { return cumulative.back(); }

    // Must run before length() or parameterAt(), which read only this table. It sums straight
    // chords, so a curve measures slightly short of its true arc.
    void measure()
    {
        constexpr int n = 32;
        Point prev = cubic[0];
        cumulative[0] = 0;
        for (int i = 1; i <= n; ++i) {
            const Point p = isLine ? lerp(cubic[0], cubic[3], double(i) / n) : cubicAt(cubic, double(i) / n);
            cumulative[i] = cumulative[i - 1] + prev.distanceTo(p);
            prev = p;
        }
    }

    // Parameter at which the arc length from the start equals `s`.
    double parameterAt(double s) const
    {
        constexpr int n = 32;
        if (s <= 0)
            return 0;
        if (s >= length())
            return 1;
        if (isLine)
            return s / length();
        // Here 0 < s < length() and the table starts at 0, so the entry found is at least the
        // second and i - 1 is valid. An s halfway between entries 4 and 5 gives i = 5, f = 0.5 and
        // the parameter 4.5 / 32.
        const auto it = std::lower_bound(cumulative.begin(), cumulative.end(), s);
        const int i = int(it - cumulative.begin());
        const double a = cumulative[i - 1], b = cumulative[i];
        const double f = b > a ? (s - a) / (b - a) : 0;
        return (i - 1 + f) / n;
    }
};

// A move yields no segment; it only sets the pen and begins a new subpath number. Numbers
// therefore start at 1 for a path that begins with a move, which trimmed() relies on to notice the
// first subpath.
std::vector<Segment> segmentsOf(const std::vector<Path::Element>& elements)
{
    std::vector<Segment> out;
    Point current, start;
    bool fresh = true;
    std::size_t subpath = 0;
    for (const auto& e : elements) {
        Segment s;
        switch (e.type) {
        case Path::ElementType::MoveTo:
            current = start = e.points[0];
            fresh = true;
            ++subpath;
            continue;
        case Path::ElementType::LineTo:
            s.cubic = {current, lerp(current, e.points[0], 1.0 / 3), lerp(current, e.points[0], 2.0 / 3), e.points[0]};
            s.isLine = true;
            break;
        case Path::ElementType::QuadTo:
            // Raises the quadratic to the same curve as a cubic, each control two thirds of the
            // way from an end to the old control. From (0, 0) over (3, 3) to (6, 0) the controls
            // become (2, 2) and (4, 2).
            s.cubic = {current, current + (e.points[0] - current) * (2.0 / 3), e.points[1] + (e.points[0] - e.points[1]) * (2.0 / 3), e.points[1]};
            break;
        case Path::ElementType::CubicTo:
            s.cubic = {current, e.points[0], e.points[1], e.points[2]};
            break;
        case Path::ElementType::Close:
            s.cubic = {current, lerp(current, start, 1.0 / 3), lerp(current, start, 2.0 / 3), start};
            s.isLine = true;
            s.isClose = true;
            break;
        }
        s.startsSubpath = fresh;
        s.subpath = subpath;
        fresh = false;
        s.measure();
        current = s.cubic[3];
        out.push_back(s);
        if (e.type == Path::ElementType::Close) {
            // What follows a close without a move starts at the closed subpath's start and keeps
            // its number.
            current = start;
            fresh = true;
        }
    }
    return out;
}

} // namespace

int Path::Element::pointCount() const
{
    switch (type) {
    case ElementType::MoveTo:
    case ElementType::LineTo:
        return 1;
    case ElementType::QuadTo:
        return 2;
    case ElementType::CubicTo:
        return 3;
    case ElementType::Close:
        return 0;
    }
    return 0;
}

// Compares only the points the type uses, so leftover values in the other slots don't matter.
bool Path::Element::operator==(const Element& o) const
{
    if (type != o.type)
        return false;
    for (int i = 0; i < pointCount(); ++i)
        if (!(points[i] == o.points[i]))
            return false;
    return true;
}

// Continues an existing path. The loop leaves the start of the last subpath, so a later close()
// returns to the right point.
Path::Builder::Builder(const Path& start)
    : m_elements(start.elements()), m_current(start.currentPoint())
{
    for (const auto& e : m_elements)
        if (e.type == ElementType::MoveTo)
            m_subpathStart = e.points[0];
}

bool Path::Builder::needsCurrentPoint(const char* what)
{
    if (m_current)
        return true;
    foundation::SystemLog::write(QStringLiteral("Path: %1 without a current point ignored").arg(QLatin1String(what)));
    return false;
}

Path::Builder& Path::Builder::moveTo(Point p)
{
    Element e;
    e.type = ElementType::MoveTo;
    e.points[0] = p;
    m_elements.push_back(e);
    m_current = p;
    m_subpathStart = p;
    return *this;
}

Path::Builder& Path::Builder::lineTo(Point p)
{
    if (!needsCurrentPoint("line"))
        return *this;
    Element e;
    e.type = ElementType::LineTo;
    e.points[0] = p;
    m_elements.push_back(e);
    m_current = p;
    return *this;
}

Path::Builder& Path::Builder::quadTo(Point control, Point end)
{
    if (!needsCurrentPoint("quadratic curve"))
        return *this;
    Element e;
    e.type = ElementType::QuadTo;
    e.points[0] = control;
    e.points[1] = end;
    m_elements.push_back(e);
    m_current = end;
    return *this;
}

Path::Builder& Path::Builder::cubicTo(Point c1, Point c2, Point end)
{
    if (!needsCurrentPoint("cubic curve"))
        return *this;
    Element e;
    e.type = ElementType::CubicTo;
    e.points[0] = c1;
    e.points[1] = c2;
    e.points[2] = end;
    m_elements.push_back(e);
    m_current = end;
    return *this;
}

// Does nothing without a pen or straight after another close. The pen goes back to the subpath's
// start, so a following line needs no move.
Path::Builder& Path::Builder::close()
{
    if (!m_current || m_elements.empty() || m_elements.back().type == ElementType::Close)
        return *this;
    Element e;
    e.type = ElementType::Close;
    m_elements.push_back(e);
    m_current = m_subpathStart;
    return *this;
}

// Replays the elements through the builder's own methods, which keeps the pen and subpath start in
// step. The other path's leading move keeps it from being joined to what is already here.
Path::Builder& Path::Builder::addPath(const Path& other)
{
    for (const auto& e : other.elements()) {
        switch (e.type) {
        case ElementType::MoveTo: moveTo(e.points[0]); break;
        case ElementType::LineTo: lineTo(e.points[0]); break;
        case ElementType::QuadTo: quadTo(e.points[0], e.points[1]); break;
        case ElementType::CubicTo: cubicTo(e.points[0], e.points[1], e.points[2]); break;
        case ElementType::Close: close(); break;
        }
    }
    return *this;
}

Path Path::Builder::build() const
{
    return Path(m_elements);
}

// An empty list leaves the storage null, the same state as a default path.
Path::Path(std::vector<Element> elements)
{
    if (!elements.empty())
        m_elements = std::make_shared<const std::vector<Element>>(std::move(elements));
}

const std::vector<Path::Element>& Path::elements() const
{
    return m_elements ? *m_elements : emptyElements();
}

std::optional<Point> Path::currentPoint() const
{
    const auto& els = elements();
    if (els.empty())
        return std::nullopt;
    if (els.back().type != ElementType::Close)
        return els.back().end();
    // A close holds no point of its own; the pen is then at the most recent move.
    for (auto it = els.rbegin(); it != els.rend(); ++it)
        if (it->type == ElementType::MoveTo)
            return it->points[0];
    return std::nullopt;
}

Rect Path::bounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : elements()) {
        for (int i = 0; i < e.pointCount(); ++i) {
            const Point p = e.points[i];
            // The first point seeds the box, so the origin isn't drawn into it: (5, 5) and (8, 9)
            // give the origin (5, 5) and the size 3 × 4.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            } else {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

Rect Path::pathBounds() const
{
    if (isEmpty())
        return Rect();
    // Qt works out the extremes of the curves themselves. Its y is the smallest y, which in
    // unflipped y-up numbers is the lower edge.
    const QRectF r = toQPainterPath().boundingRect();
    return Rect(r.x(), r.y(), r.width(), r.height());
}

QPainterPath Path::toQPainterPath() const
{
    QPainterPath q;
    for (const auto& e : elements()) {
        switch (e.type) {
        case ElementType::MoveTo: q.moveTo(toQPointF(e.points[0])); break;
        case ElementType::LineTo: q.lineTo(toQPointF(e.points[0])); break;
        case ElementType::QuadTo: q.quadTo(toQPointF(e.points[0]), toQPointF(e.points[1])); break;
        case ElementType::CubicTo:
            q.cubicTo(toQPointF(e.points[0]), toQPointF(e.points[1]), toQPointF(e.points[2]));
            break;
        case ElementType::Close: q.closeSubpath(); break;
        }
    }
    return q;
}

// Not an exact inverse of toQPainterPath(): Qt stores quadratics as cubics and a close as a plain
// line, so both come back in those forms.
Path Path::fromQPainterPath(const QPainterPath& q)
{
    Builder b;
    for (int i = 0; i < q.elementCount(); ++i) {
        const QPainterPath::Element e = q.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: b.moveTo({e.x, e.y}); break;
        case QPainterPath::LineToElement: b.lineTo({e.x, e.y}); break;
        // Qt spreads a curve over three elements: this one is the first control, the next two hold
        // the second control and the end. All three are consumed at once.
        case QPainterPath::CurveToElement:
            if (i + 2 < q.elementCount()) {
                const QPainterPath::Element c2 = q.elementAt(i + 1);
                const QPainterPath::Element end = q.elementAt(i + 2);
                b.cubicTo({e.x, e.y}, {c2.x, c2.y}, {end.x, end.y});
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement: break;
        }
    }
    return b.build();
}

// Works on a copy, as the list may be shared. Mapping the control points is enough, because an
// affine map of a Bézier curve is the curve of its mapped points.
Path Path::transformed(const AffineTransform& t) const
{
    std::vector<Element> out = elements();
    for (auto& e : out)
        for (int i = 0; i < e.pointCount(); ++i)
            e.points[i] = t.map(e.points[i]);
    return Path(std::move(out));
}

double Path::length() const
{
    double total = 0;
    for (const auto& s : segmentsOf(elements()))
        total += s.length();
    return total;
}

// Walks the segments with a running distance and keeps what overlaps [from, to]. With two sides of
// 10 and the fractions 0.25 and 0.75, the range is 5 to 15: the second half of the first side and
// the first half of the second. Kept quadratics come out as cubics.
Path Path::trimmed(double start, double end) const
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    if (start >= end)
        return Path();
    const std::vector<Segment> segments = segmentsOf(elements());
    double total = 0;
    for (const auto& s : segments)
        total += s.length();
    // The full range returns the path itself, with its original elements and any moves that draw
    // nothing.
    if (start <= 0 && end >= 1)
        return *this;
    if (total <= 0)
        return Path();

    const double from = start * total, to = end * total;
    Builder b;
    double at = 0;
    bool connected = false;      // the builder's pen is at this segment's start
    bool wholeSubpath = false;   // everything of this subpath so far is kept from its start
    std::size_t subpath = 0;
    for (const auto& s : segments) {
        const double a = at, z = at + s.length();
        at = z;
        if (s.subpath != subpath) {
            subpath = s.subpath;
            connected = false;
            wholeSubpath = true;
        }
        // A segment without length has no overlap to measure, so it is kept only when its position
        // lies in [from, to).
        if (z < from || a > to || (s.length() == 0 && (a < from || a >= to))) {
            connected = false;
            wholeSubpath = false;
            continue;
        }
        // Distances outside the segment are limited to 0 and 1, so a segment wholly inside the
        // range is kept entire.
        const double t0 = s.parameterAt(from - a);
        const double t1 = s.parameterAt(to - a);
        if (t0 > 0)
            wholeSubpath = false;
        const Cubic piece = s.isLine ? Cubic{lerp(s.cubic[0], s.cubic[3], t0), {}, {}, lerp(s.cubic[0], s.cubic[3], t1)}
                                     : subCubic(s.cubic, t0, t1);
        if (!connected)
            b.moveTo(piece[0]);
        // A real close returns to the builder's last move, which is the original start only if
        // nothing of the subpath was cut. A square trimmed to 0.6…1 begins partway along its top
        // edge, so its closing side is drawn as a line to the lower-left corner instead.
        if (s.isClose && wholeSubpath && t1 >= 1 && !s.startsSubpath)
            b.close();
        else if (s.isLine)
            b.lineTo(piece[3]);
        else
            b.cubicTo(piece[1], piece[2], piece[3]);
        connected = t1 >= 1;
        if (!connected)
            wholeSubpath = false;
    }
    return b.build();
}

Path Path::line(Point start, Point end)
{
    return Builder().moveTo(start).lineTo(end).build();
}

// Standardizing first makes a rectangle of negative size run the same way: counter-clockwise from
// the lower left.
Path Path::rect(const Rect& r)
{
    const Rect s = r.standardized();
    return Builder()
        .moveTo({s.minX(), s.minY()})
        .lineTo({s.maxX(), s.minY()})
        .lineTo({s.maxX(), s.maxY()})
        .lineTo({s.minX(), s.maxY()})
        .close()
        .build();
}

// Four quarter curves, counter-clockwise from the rightmost point. For a 100 × 100 rectangle at
// the origin the first control is about (100, 77.6).
Path Path::ellipse(const Rect& r)
{
    const Rect s = r.standardized();
    const double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    const double kx = rx * kKappa, ky = ry * kKappa;
    return Builder()
        .moveTo({cx + rx, cy})
        .cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry})
        .cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy})
        .cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry})
        .cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy})
        .close()
        .build();
}

Path Path::roundedRect(const Rect& r, unsigned corners, Size radii)
{
    const double x = r.x(), y = r.y();
    const double minX = r.minX(), maxX = r.maxX(), minY = r.minY(), maxY = r.maxY();
    const double rx = radii.width, ry = radii.height;
    Builder b;
    b.moveTo((corners & LowerLeft) ? Point(x + rx, y) : Point(x, y));
    if (corners & LowerRight) {
        b.lineTo({maxX - rx, minY});
        // The first control is the corner itself and the second equals the end, so the curve is
        // not a quarter ellipse. With radii of 8 its point at parameter 0.5 lies 1 from the right
        // side and 4 above the lower edge.
        b.cubicTo({maxX, minY}, {maxX, minY + ry}, {maxX, minY + ry});
    } else {
        b.lineTo({maxX, minY});
    }
    if (corners & UpperRight) {
        b.lineTo({maxX, maxY - ry});
        b.cubicTo({maxX, maxY}, {maxX - rx, maxY}, {maxX - rx, maxY});
    } else {
        b.lineTo({maxX, maxY});
    }
    if (corners & UpperLeft) {
        b.lineTo({minX + rx, maxY});
        b.cubicTo({minX, maxY}, {minX, maxY - ry}, {minX, maxY - ry});
    } else {
        b.lineTo({minX, maxY});
    }
    // Both branches end exactly on the point the outline started from, so the close adds no
    // length.
    if (corners & LowerLeft) {
        b.lineTo({x, y + ry});
        b.cubicTo({x, y}, {x + rx, y}, {x + rx, y});
    } else {
        b.lineTo({x, y});
    }
    b.close();
    return b.build();
}

Path Path::roundedRect(const Rect& r, double radius)
{
    const Rect s = r.standardized();
    // Limited to half the shorter side: a radius of 30 on 40 × 20 becomes 10. The standardized
    // size keeps the upper limit from being negative, which std::clamp requires.
    const double rad = std::clamp(radius, 0.0, std::min(s.width(), s.height()) / 2);
    if (rad <= 0)
        return rect(s);
    // Distance of each control from its corner, about 4.48 for a radius of 10. Straight sides are
    // emitted even at zero length, so each rounded result has the same ten elements.
    const double k = rad * (1 - kKappa);
    const double x0 = s.minX(), x1 = s.maxX(), y0 = s.minY(), y1 = s.maxY();
    return Builder()
        .moveTo({x0 + rad, y0})
        .lineTo({x1 - rad, y0})
        .cubicTo({x1 - k, y0}, {x1, y0 + k}, {x1, y0 + rad})
        .lineTo({x1, y1 - rad})
        .cubicTo({x1, y1 - k}, {x1 - k, y1}, {x1 - rad, y1})
        .lineTo({x0 + rad, y1})
        .cubicTo({x0 + k, y1}, {x0, y1 - k}, {x0, y1 - rad})
        .lineTo({x0, y0 + rad})
        .cubicTo({x0, y0 + k}, {x0 + k, y0}, {x0 + rad, y0})
        .close()
        .build();
}

} // namespace platform::graphics
