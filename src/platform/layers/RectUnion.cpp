/*
 * Turns rectangle lists into compact repaint areas in two independent ways. One sweeps integer
 * rectangles from top to bottom and emits disjoint, banded pieces that a QRegion can take over
 * whole. The other keeps a short list of floating-point pieces, merging by area cost, and its
 * pieces may still overlap.
 */
#include "platform/layers/RectUnion.h"

#include <algorithm>

namespace platform::layers {

QRegion regionOfRects(const std::vector<QRect>& rects)
{
    std::vector<QRect> valid;
    valid.reserve(rects.size());
    for (const QRect& r : rects)
        if (!r.isEmpty())
            valid.push_back(r.normalized());
    if (valid.size() <= 1)
        return valid.empty() ? QRegion() : QRegion(valid.front());

    // Bands between every top and bottom edge; within a band, the x-intervals of the
    // rectangles that cover it, joined where they overlap or touch. Half-open spans.
    std::vector<int> edges;
    edges.reserve(valid.size() * 2);
    for (const QRect& r : valid) {
        edges.push_back(r.top());
        // QRect::bottom() is top + height - 1, so the exclusive edge is computed from the height.
        edges.push_back(r.top() + r.height());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Sorting by left edge lets the sweep compare each rectangle with the last span only.
    std::sort(valid.begin(), valid.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });

    // QRegion::setRects wants y-x sorted rectangles, one height per band, none abutting
    // sideways. Bands whose spans equal the band above are joined to it.
    std::vector<QRect> out;
    std::size_t previousBand = 0; // index in `out` where the band above starts
    std::size_t previousCount = 0;
    std::vector<std::pair<int, int>> spans;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i];
        const int y1 = edges[i + 1];
        spans.clear();
        for (const QRect& r : valid) {
            // Every top and bottom is an edge, so a rectangle covers a band fully or not at all.
            // Tops 0 and 5 with height 10 give bands 0–5, 5–10 and 10–15.
            if (r.top() > y0 || r.top() + r.height() < y1)
                continue;
            const int x0 = r.left();
            const int x1 = r.left() + r.width();
            if (!spans.empty() && x0 <= spans.back().second)
                spans.back().second = std::max(spans.back().second, x1);
            else
                spans.emplace_back(x0, x1);
        }
        if (spans.empty()) {
            // A gap ends the run: with a zero count the next band cannot match and starts afresh.
            previousCount = 0;
            continue;
        }
        bool same = previousCount == spans.size() && out[previousBand].bottom() + 1 == y0;
        for (std::size_t k = 0; same && k < spans.size(); ++k) {
            const QRect& above = out[previousBand + k];
            same = above.left() == spans[k].first && above.left() + above.width() == spans[k].second;
        }
        if (same) {
            for (std::size_t k = 0; k < spans.size(); ++k)
                out[previousBand + k].setBottom(y1 - 1);
            // previousBand stays put, so a third equal band can extend the same rectangles.
            continue;
        }
        previousBand = out.size();
        previousCount = spans.size();
        for (const auto& [x0, x1] : spans)
            out.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    QRegion region;
    region.setRects(out.data(), int(out.size()));
    return region;
}

namespace {
double area(const graphics::Rect& r) { return r.width() * r.height(); }
} // namespace

void addDirtyPiece(std::vector<graphics::Rect>& pieces, graphics::Rect rect, std::size_t maxPieces)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = pieces.begin(); it != pieces.end(); ++it) {
            // A 10×10 piece moved by 2 joins (120 ≤ 200); two touching only at a corner do not
            // (400 > 200).
            if (area(it->united(rect)) <= area(*it) + area(rect)) {
                rect = rect.united(*it);
                pieces.erase(it);
                merged = true;
                // The erase invalidates the iterator, and the grown rect may now join pieces
                // already passed over, so the scan restarts.
                break;
            }
        }
    }
    // At least one piece is allowed even for a limit of 0, so the list below is never empty.
    if (pieces.size() < std::max<std::size_t>(1, maxPieces)) {
        pieces.push_back(rect);
        return;
    }
    auto best = std::min_element(pieces.begin(), pieces.end(), [&rect](const graphics::Rect& a, const graphics::Rect& b) {
        return area(a.united(rect)) - area(a) < area(b.united(rect)) - area(b);
    });
    const graphics::Rect joined = best->united(rect);
    pieces.erase(best);
    // The joined box may now absorb others; the list is one shorter, so the recursion ends.
    addDirtyPiece(pieces, joined, maxPieces);
}

} // namespace platform::layers
