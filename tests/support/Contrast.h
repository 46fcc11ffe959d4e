#pragma once

// How well drawn text stands out from what lies behind it, read from pixels: the
// contrast ratio of the web's accessibility rules, 1 (none) to 21 (black on white).
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace testsupport {

inline double relativeLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ground of `box` is its most frequent colour; the text is the pixel that differs
// most from it. Pixels that are not opaque (beyond a rounded corner) are no one's
// ground, and the box's outermost pixel lines (a border, a neighbour's edge) are left
// out. A box with nothing drawn on its ground gives 1.
inline double textContrast(const QImage& image, const QRect& box)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect inside = box.adjusted(1, 1, -1, -1).intersected(argb.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (const QRgb p = argb.pixel(x, y); qAlpha(p) == 255)
                ++counts[p];
    if (counts.isEmpty())
        return 1;
    QRgb ground = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        best = std::max(best, contrastRatio(QColor(ground), QColor(it.key())));
    return best;
}

} // namespace testsupport
