/*
 * Keeps the painted pixels of a window as ascending, separate spans for each pixel row. A reset
 * fixes the size and empties the rows; an update then rescans one area of an image and splices
 * what it finds between the old spans on either side. Point tests read the rows directly, while
 * the rectangle list goes through a ShapeRegion, which merges equal rows. Until the first reset
 * the size is zero, so an update changes nothing.
 */
#include "platform/x11/PaintedShape.h"

#include "platform/x11/ShapeRegion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::x11 {

void PaintedShape::reset(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_rows.assign(std::size_t(m_height), {});
}

void PaintedShape::update(const QImage& pixels, const QRect& area)
{
    // Clipped to the shape and to the image, so the row and scan line indices below stay in range.
    const QRect rect = area.intersected(QRect(0, 0, m_width, m_height)).intersected(pixels.rect());
    if (rect.isEmpty())
        return;
    const bool alpha = pixels.hasAlphaChannel();
    const QImage* source = &pixels;
    QImage converted;
    if (alpha && pixels.format() != QImage::Format_ARGB32_Premultiplied && pixels.format() != QImage::Format_ARGB32) {
        // Converts just the clipped part. The new image starts at (x0, rect.top()), which offsetX
        // and offsetY subtract again.
        converted = pixels.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        source = &converted;
    }
    const int x0 = rect.left();
    const int x1 = rect.right() + 1;
    const int offsetX = source == &converted ? x0 : 0;
    const int offsetY = source == &converted ? rect.top() : 0;
    std::vector<Span> kept;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::vector<Span>& row = m_rows[std::size_t(y)];
        kept.clear();
        // Spans left of the area, the scanned ones, then spans right of it.
        for (const Span& s : row) {
            // A span crossing the area is cut: for an area [4, 8), an old [2, 10) leaves [2, 4)
            // here and [8, 10) after the scan.
            if (s.first < x0)
                kept.emplace_back(s.first, std::min(s.second, x0));
        }
        if (!alpha) {
            kept.emplace_back(x0, x1);
        } else {
            const auto* line = reinterpret_cast<const QRgb*>(source->constScanLine(y - offsetY));
            int x = x0;
            while (x < x1) {
                // Most of a drag panel is wholly clear: skip it four pixels at a time.
                for (; x + 4 <= x1; x += 4) {
                    // Any set bit ends the skip, even a faint pixel's; the alpha test below then
                    // decides. memcpy avoids a misaligned 64-bit read.
                    std::uint64_t quad[2];
                    std::memcpy(quad, line + (x - offsetX), sizeof quad);
                    if (quad[0] | quad[1])
                        break;
                }
                while (x < x1 && qAlpha(line[x - offsetX]) < alphaThreshold)
                    ++x;
                if (x == x1)
                    break;
                const int begin = x;
                while (x < x1 && qAlpha(line[x - offsetX]) >= alphaThreshold)
                    ++x;
                kept.emplace_back(begin, x);
            }
        }
        for (const Span& s : row) {
            if (s.second > x1)
                kept.emplace_back(std::max(s.first, x1), s.second);
        }
        // Spans meeting at the area's edges join.
        row.clear();
        for (const Span& s : kept) {
            if (!row.empty() && s.first <= row.back().second)
                row.back().second = std::max(row.back().second, s.second);
            else
                row.push_back(s);
        }
    }
}

bool PaintedShape::contains(int x, int y) const
{
    if (y < 0 || y >= m_height)
        return false;
    for (const Span& s : m_rows[std::size_t(y)]) {
        if (x >= s.first && x < s.second)
            return true;
    }
    return false;
}

PixelRects PaintedShape::rects() const
{
    // Rows and spans arrive in order and apart, so the region has nothing to sort.
    ShapeRegion region;
    for (int y = 0; y < m_height; ++y) {
        for (const Span& s : m_rows[std::size_t(y)])
            region.addRect(PixelRect{s.first, y, s.second - s.first, 1});
    }
    return region.rects();
}

} // namespace platform::x11
