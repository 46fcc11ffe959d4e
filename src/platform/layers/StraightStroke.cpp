#include "platform/layers/StraightStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace platform::layers {

namespace {

constexpr int kSamplesPerPixel = 16;

// The weights of a sum of three integers each even in [-r, r]: three box blurs in one.
std::vector<double> threeBoxes(int r)
{
    const std::size_t n = std::size_t(2 * r + 1);
    std::vector<double> one(n, 1.0 / double(n));
    auto convolve = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> c(a.size() + b.size() - 1, 0.0);
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j)
                c[i + j] += a[i] * b[j];
        return c;
    };
    return convolve(convolve(one, one), one);
}

// How much of a pixel lies below x along a direction (a, b) = (|cos|, |sin|) of it: the
// pixel projects onto the direction as the sum of two even spreads of widths a and b.
struct Footprint {
    double a = 1, b = 0;
    double operator()(double x) const
    {
        const double h = (a + b) / 2, g = (a - b) / 2;
        if (x <= -h)
            return 0;
        if (x >= h)
            return 1;
        if (b < 1e-9)
            return x / a + 0.5;
        if (x < -g)
            return (x + h) * (x + h) / (2 * a * b);
        if (x <= g)
            return b / (2 * a) + (x + g) / a;
        return 1 - (h - x) * (h - x) / (2 * a * b);
    }
    double reach() const { return (a + b) / 2; }
};

// The profiles, sampled every 1/16 pixel: across the stroke by distance from its middle
// (zero beyond the table), and along it by distance inward from an end (one beyond).
struct Profiles {
    double acrossReach = 0;
    double alongReach = 0;
    std::vector<float> across;
    std::vector<unsigned char> across8; // the same in 1/255
    std::vector<float> along;           // from -alongReach on
};

void sample(Profiles& p, const std::vector<double>& weights, int spread, double width, double capReach, const Footprint& across,
            const Footprint& along)
{
    p.acrossReach = width / 2 + across.reach() + spread;
    p.alongReach = capReach + along.reach() + spread;
    p.across.assign(std::size_t(std::ceil(p.acrossReach * kSamplesPerPixel)) + 2, 0.0f);
    p.across8.resize(p.across.size());
    for (std::size_t i = 0; i < p.across.size(); ++i) {
        const double v = double(i) / kSamplesPerPixel;
        double sum = 0;
        for (int m = -spread; m <= spread; ++m)
            sum += weights[std::size_t(m + spread)] * (across(v - m + width / 2) - across(v - m - width / 2));
        p.across[i] = float(std::clamp(sum, 0.0, 1.0));
        p.across8[i] = static_cast<unsigned char>(p.across[i] * 255 + 0.5f);
    }
    p.along.assign(std::size_t(std::ceil(2 * p.alongReach * kSamplesPerPixel)) + 2, 1.0f);
    for (std::size_t i = 0; i < p.along.size(); ++i) {
        const double u = double(i) / kSamplesPerPixel - p.alongReach;
        double sum = 0;
        for (int m = -spread; m <= spread; ++m)
            sum += weights[std::size_t(m + spread)] * along(u - m + capReach);
        p.along[i] = float(std::clamp(sum, 0.0, 1.0));
    }
}

// A crisp stroke's profiles depend on its direction (the pixel's footprint across it);
// a blurred one's hardly do, and are kept while width, cap and radius stay.
const Profiles& profilesFor(const StraightStroke& s, double ux, double uy)
{
    thread_local Profiles crisp;
    if (s.blurRadius <= 0) {
        const Footprint across{std::max(std::fabs(uy), std::fabs(ux)), std::min(std::fabs(uy), std::fabs(ux))};
        sample(crisp, {1.0}, 0, s.width, s.roundCaps ? s.width / 2 : s.capReach, across, across);
        return crisp;
    }
    thread_local Profiles blurred;
    thread_local double width = -1, capReach = -1;
    thread_local int radius = -1;
    if (width != s.width || capReach != s.capReach || radius != s.blurRadius) {
        width = s.width;
        capReach = s.capReach;
        radius = s.blurRadius;
        sample(blurred, threeBoxes(radius), 3 * radius, width, capReach, Footprint{}, Footprint{});
    }
    return blurred;
}

// Each 8-bit channel of x times a / 255.
inline QRgb byteMul(QRgb x, unsigned a)
{
    unsigned t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    unsigned u = ((x >> 8) & 0xff00ffu) * a;
    u = (u + ((u >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return u | t;
}

inline int floorInt(double v)
{
    const int i = int(v);
    return i - (v < i);
}

inline int ceilInt(double v)
{
    const int i = int(v);
    return i + (v > i);
}

// lo <= k·x + d·y <= hi as a range of x on row y: both ends move linearly with y.
class Slab {
public:
    Slab(double k, double d, double lo, double hi)
        : m_flat(std::fabs(k) < 1e-12)
        , m_d(d)
        , m_lo(lo)
        , m_hi(hi)
    {
        if (m_flat)
            return;
        const double inv = 1 / k;
        m_from = (inv > 0 ? lo : hi) * inv;
        m_to = (inv > 0 ? hi : lo) * inv;
        m_slope = -d * inv;
    }
    void clip(double y, double& x0, double& x1) const
    {
        if (m_flat) {
            const double c = m_d * y;
            if (c < m_lo || c > m_hi)
                x1 = x0 - 1;
            return;
        }
        x0 = std::max(x0, m_from + m_slope * y);
        x1 = std::min(x1, m_to + m_slope * y);
    }

private:
    bool m_flat;
    double m_d, m_lo, m_hi;
    double m_from = 0, m_to = 0, m_slope = 0;
};

} // namespace

bool paintStraightStroke(QImage& image, const QRegion& clip, const StraightStroke& s)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return false;
    if (qAlpha(s.color) == 0 || s.width <= 0 || image.isNull())
        return true;
    // Nothing sensible to draw for a segment off in infinity; nothing must be drawn wrong.
    for (double v : {s.from.x(), s.from.y(), s.to.x(), s.to.y(), s.width, s.capReach})
        if (!std::isfinite(v) || std::fabs(v) > 1e7)
            return true;
    const double dxLine = s.to.x() - s.from.x(), dyLine = s.to.y() - s.from.y();
    const double length = std::hypot(dxLine, dyLine);
    // Along the segment (u) and across it (v), measured from `from`.
    const double ux = length > 0 ? dxLine / length : 1.0, uy = length > 0 ? dyLine / length : 0.0;
    const double vx = -uy, vy = ux;
    const Profiles& p = profilesFor(s, ux, uy);
    const int acrossLast = int(p.across.size()) - 1;
    const int alongLast = int(p.along.size()) - 1;
    const bool roundEnds = s.roundCaps && s.blurRadius <= 0;
    // The shade for each coverage, and what is left of the pixel below it.
    QRgb shade[256];
    unsigned char keep[256];
    for (unsigned c = 0; c < 256; ++c) {
        shade[c] = byteMul(s.color, c);
        keep[c] = static_cast<unsigned char>(255 - qAlpha(shade[c]));
    }
    // A faint shadow's tails round to nothing well before the profile ends.
    int visible = acrossLast;
    while (visible > 0 && shade[p.across8[std::size_t(visible)]] == 0)
        --visible;
    const double acrossReach = std::min(p.acrossReach, (visible + 1.0) / kSamplesPerPixel);

    // Pixel centres relative to `from`: x + 0.5 - from.x, y + 0.5 - from.y.
    const double ox = 0.5 - s.from.x(), oy = 0.5 - s.from.y();
    const Slab alongSlab(ux, uy, -p.alongReach, length + p.alongReach);
    const Slab acrossSlab(vx, vy, -acrossReach, acrossReach);
    // Where neither end is within reach, only the distance across counts.
    const Slab middleSlab(ux, uy, p.alongReach, length - p.alongReach);
    const bool hasMiddle = length > 2 * p.alongReach;

    const double grow = p.alongReach + acrossReach;
    const QRect box = QRectF(std::min(s.from.x(), s.to.x()), std::min(s.from.y(), s.to.y()), std::fabs(dxLine), std::fabs(dyLine))
                          .adjusted(-grow, -grow, grow, grow)
                          .toAlignedRect()
                          .intersected(image.rect());
    auto blend = [&](QRgb& px, unsigned coverage) {
        const QRgb below = px;
        px = below ? shade[coverage] + byteMul(below, keep[coverage]) : shade[coverage];
    };
    constexpr double kFixed = 65536.0 * kSamplesPerPixel; // 16 bits of fraction
    const auto vStep = std::int64_t(vx * kFixed);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();

    for (const QRect& piece : clip) {
        const QRect r = piece.intersected(box);
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const double py = y + oy;
            double x0 = r.left() + ox, x1 = r.right() + ox;
            alongSlab.clip(py, x0, x1);
            acrossSlab.clip(py, x0, x1);
            if (x0 > x1)
                continue;
            const int first = std::max(r.left(), ceilInt(x0 - ox));
            const int last = std::min(r.right(), floorInt(x1 - ox));
            if (first > last)
                continue;
            int middleFirst = last + 1, middleLast = last;
            if (hasMiddle) {
                double m0 = first + ox, m1 = last + ox;
                middleSlab.clip(py, m0, m1);
                if (m0 <= m1) {
                    middleFirst = std::max(first, ceilInt(m0 - ox));
                    middleLast = std::min(last, floorInt(m1 - ox));
                    if (middleFirst > middleLast)
                        middleFirst = last + 1, middleLast = last;
                }
            }
            auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
            auto ends = [&](int from, int to) {
                for (int x = from; x <= to; ++x) {
                    const double px = x + ox;
                    const double u = ux * px + uy * py;
                    const double v = vx * px + vy * py;
                    if (roundEnds) {
                        // The stroke is everything within half its width of the segment.
                        const double off = u < 0 ? u : u > length ? u - length : 0.0;
                        const int across = int(std::hypot(off, v) * kSamplesPerPixel + 0.5);
                        if (across <= acrossLast && p.across8[std::size_t(across)])
                            blend(row[x], p.across8[std::size_t(across)]);
                        continue;
                    }
                    const int across = int(std::fabs(v) * kSamplesPerPixel + 0.5);
                    if (across > acrossLast)
                        continue;
                    // The blur of an interval: the blurs of its two ends' steps, less one.
                    const int i0 = int((u + p.alongReach) * kSamplesPerPixel + 0.5);
                    const int i1 = int((length - u + p.alongReach) * kSamplesPerPixel + 0.5);
                    const double a0 = i0 < 0 ? 0.0 : i0 < alongLast ? p.along[std::size_t(i0)] : 1.0;
                    const double a1 = i1 < 0 ? 0.0 : i1 < alongLast ? p.along[std::size_t(i1)] : 1.0;
                    const double a = p.across[std::size_t(across)] * std::max(0.0, a0 + a1 - 1);
                    if (const unsigned coverage = unsigned(std::min(a, 1.0) * 255 + 0.5))
                        blend(row[x], coverage);
                }
            };
            ends(first, middleFirst - 1);
            if (middleFirst <= middleLast) {
                std::int64_t v = std::int64_t((vx * (middleFirst + ox) + vy * py) * kFixed);
                const unsigned char* profile = p.across8.data();
                const auto lastIndex = std::int64_t(acrossLast);
                for (int x = middleFirst; x <= middleLast; ++x, v += vStep) {
                    const std::int64_t across = std::min(((v < 0 ? -v : v) + 0x8000) >> 16, lastIndex);
                    if (const unsigned coverage = profile[across])
                        blend(row[x], coverage);
                }
            }
            ends(std::max(middleLast + 1, first), last);
        }
    }
    return true;
}

} // namespace platform::layers
