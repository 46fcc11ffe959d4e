#include "platform/x11/ShapeRegion.h"

#include <algorithm>
#include <cmath>

namespace platform::x11 {

void ShapeRegion::addSpan(int row, int begin, int end)
{
    if (end <= begin)
        return;
    auto& spans = m_rows[row];
    spans.emplace_back(begin, end);
    std::sort(spans.begin(), spans.end());
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    spans = std::move(merged);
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
    addSegment(cx, cy, cx, cy, 2 * r);
}

namespace {

struct Interval {
    double begin = 1;
    double end = 0;
    bool empty() const { return !(begin <= end); }
};

Interval intersect(Interval a, Interval b) { return {std::max(a.begin, b.begin), std::min(a.end, b.end)}; }

// Values of x with lo <= k x + c <= hi.
Interval solveLinear(double k, double c, double lo, double hi)
{
    constexpr double inf = 1e300;
    if (k == 0)
        return (c >= lo && c <= hi) ? Interval{-inf, inf} : Interval{};
    double a = (lo - c) / k;
    double b = (hi - c) / k;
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
    if (!(r > 0))
        return;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length = std::hypot(dx, dy);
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
        const int end = int(std::floor(hull.end - 0.5)) + 1;
        addSpan(row, begin, end);
    }
}

bool ShapeRegion::contains(int x, int y) const
{
    auto row = m_rows.find(y);
    if (row == m_rows.end())
        return false;
    for (const Span& s : row->second) {
        if (x >= s.first && x < s.second)
            return true;
    }
    return false;
}

PixelRects ShapeRegion::rects() const
{
    PixelRects out;
    // Open rectangles of the previous row, by span, grown while the next row repeats it.
    std::map<Span, std::size_t> open;
    int previousRow = 0;
    bool first = true;
    for (const auto& [row, spans] : m_rows) {
        std::map<Span, std::size_t> next;
        const bool adjacent = !first && row == previousRow + 1;
        for (const Span& s : spans) {
            auto found = adjacent ? open.find(s) : open.end();
            if (found != open.end()) {
                out[found->second].height += 1;
                next.emplace(s, found->second);
            } else {
                out.push_back(PixelRect{s.first, row, s.second - s.first, 1});
                next.emplace(s, out.size() - 1);
            }
        }
        open = std::move(next);
        previousRow = row;
        first = false;
    }
    return out;
}

} // namespace platform::x11
