/*
 * Collects shapes as half-open pixel spans, one row at a time, and turns them into rectangles. The
 * adders end in addSpan, which appends and notes whether the list is still sorted with gaps
 * between spans. The point test and the rectangle list normalise first, writing to the mutable
 * list although they are const, so a batch of additions costs one sort at most. Two threads
 * reading the same region therefore need a lock.
 */
#include "platform/x11/ShapeRegion.h"

#include <algorithm>
#include <cmath>

namespace platform::x11 {

void ShapeRegion::addSpan(int row, int begin, int end)
{
    if (end <= begin)
        return;
    if (!m_spans.empty()) {
        const Span& last = m_spans.back();
        // Touching counts as out of order too, because such spans must merge: [0, 3) followed by
        // [3, 5) on one row has to become [0, 5).
        if (row < last.row || (row == last.row && begin <= last.end))
            m_normalised = false;
    }
    m_spans.push_back({row, begin, end});
}

void ShapeRegion::normalise() const
{
    if (m_normalised)
        return;
    std::sort(m_spans.begin(), m_spans.end(),
              [](const Span& a, const Span& b) { return a.row != b.row ? a.row < b.row : a.begin < b.begin; });
    std::vector<Span> merged;
    merged.reserve(m_spans.size());
    for (const Span& s : m_spans) {
        if (!merged.empty() && merged.back().row == s.row && s.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    m_spans = std::move(merged);
    m_normalised = true;
}

bool ShapeRegion::isEmpty() const
{
    // Needs no normalising: addSpan drops empty spans, and merging leaves at least one span of a
    // non-empty list.
    return m_spans.empty();
}

void ShapeRegion::addRect(const PixelRect& rect)
{
    if (rect.isEmpty())
        return;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        addSpan(y, rect.x, rect.x + rect.width);
}

void ShapeRegion::addDisc(double cx, double cy, double r)
{
    // A segment of length zero: both end discs coincide and the band between them is skipped.
    addSegment(cx, cy, cx, cy, 2 * r);
}

namespace {

struct Interval {
    double begin = 1;
    double end = 0;
    // Written as a negation so that a NaN bound counts as empty too.
    bool empty() const { return !(begin <= end); }
};

Interval intersect(Interval a, Interval b) { return {std::max(a.begin, b.begin), std::min(a.end, b.end)}; }

// Values of x with lo <= k x + c <= hi.
Interval solveLinear(double k, double c, double lo, double hi)
{
    // Stands for unbounded. A segment with length has dx or dy non-zero, so at least one of its
    // two band conditions is bounded and their intersection stays finite.
    constexpr double inf = 1e300;
    if (k == 0)
        return (c >= lo && c <= hi) ? Interval{-inf, inf} : Interval{};
    double a = (lo - c) / k;
    double b = (hi - c) / k;
    // Dividing by a negative k swaps the bounds, hence the min and max.
    return {std::min(a, b), std::max(a, b)};
}

Interval discRow(double cx, double cy, double r, double py)
{
    const double h = r * r - (py - cy) * (py - cy);
    if (h < 0)
        return {};
    const double w = std::sqrt(h);
    return {cx - w, cx + w};
}

} // namespace

void ShapeRegion::addSegment(double x0, double y0, double x1, double y1, double width)
{
    const double r = width / 2;
    // Also turns away a NaN width, which `r <= 0` would let through.
    if (!(r > 0))
        return;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    // Rounded outwards; a row whose centre line misses the shape gives an empty hull and adds
    // nothing.
    const int top = int(std::floor(std::min(y0, y1) - r));
    const int bottom = int(std::ceil(std::max(y0, y1) + r));
    for (int row = top; row <= bottom; ++row) {
        const double py = row + 0.5;
        // The capsule is convex: on one row it is one interval, the hull of its end
        // discs' and its band's intervals.
        Interval pieces[3] = {discRow(x0, y0, r, py), discRow(x1, y1, r, py), {}};
        if (length > 0) {
            // Band: projection onto the segment within [0, length²], distance to its line <= r.
            const Interval along = solveLinear(dx, (py - y0) * dy - x0 * dx, 0, length * length);
            const Interval across = solveLinear(dy, -(py - y0) * dx - x0 * dy, -r * length, r * length);
            pieces[2] = intersect(along, across);
        }
        Interval hull;
        for (const Interval& piece : pieces) {
            if (piece.empty())
                continue;
            hull = hull.empty() ? piece : Interval{std::min(hull.begin, piece.begin), std::max(hull.end, piece.end)};
        }
        if (hull.empty())
            continue;
        // Pixels whose centre x + 0.5 lies in the interval.
        const int begin = int(std::ceil(hull.begin - 0.5));
        // The + 1 makes the end exclusive. A disc of radius 1 at (5, 5) covers about [4.13, 5.87]
        // on row 4, so begin is 4 and end is 6: pixels 4 and 5.
        const int end = int(std::floor(hull.end - 0.5)) + 1;
        addSpan(row, begin, end);
    }
}

bool ShapeRegion::contains(int x, int y) const
{
    normalise();
    // The spans are sorted by row, so a binary search finds the first one of row y.
    auto it = std::lower_bound(m_spans.begin(), m_spans.end(), y, [](const Span& s, int row) { return s.row < row; });
    for (; it != m_spans.end() && it->row == y; ++it) {
        if (x >= it->begin && x < it->end)
            return true;
    }
    return false;
}

PixelRects ShapeRegion::rects() const
{
    normalise();
    PixelRects out;
    out.reserve(m_spans.size());
    // Rectangles of the previous row, which a span repeated by the next row extends
    // instead of starting a new one.
    std::vector<std::pair<const Span*, std::size_t>> open;
    // Both lists point into m_spans, which must not change while the loop runs.
    std::vector<std::pair<const Span*, std::size_t>> next;
    std::size_t i = 0;
    while (i < m_spans.size()) {
        const int row = m_spans[i].row;
        // A skipped row ends the open rectangles: equal spans on rows 2 and 4 stay two rectangles.
        const bool adjacent = !open.empty() && open.front().first->row == row - 1;
        next.clear();
        for (; i < m_spans.size() && m_spans[i].row == row; ++i) {
            const Span& s = m_spans[i];
            // An index equal to out.size() means that no rectangle above matches and a new one
            // starts.
            std::size_t index = out.size();
            if (adjacent) {
                for (const auto& [previous, rect] : open) {
                    if (previous->begin == s.begin && previous->end == s.end) {
                        index = rect;
                        break;
                    }
                }
            }
            if (index < out.size())
                out[index].height += 1;
            else
                out.push_back(PixelRect{s.begin, row, s.end - s.begin, 1});
            next.emplace_back(&s, index);
        }
        std::swap(open, next);
    }
    return out;
}

} // namespace platform::x11
