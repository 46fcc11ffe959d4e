#include "platform/layers/AlphaBlur.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::layers {

namespace {

// The columns [first, last] of a row outside which its plane row holds zeros; empty
// when first > last.
struct Run {
    int first = 0;
    int last = -1;
    bool isEmpty() const { return first > last; }
};

// An alpha plane that is zero outside each row's run, so passes touch only the runs.
// Its storage is kept between blurs (all zero again, its runs cleared when done), so a
// blur neither allocates nor clears the whole plane.
struct Plane {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t>& alpha;
    std::vector<Run> runs;

    Plane(int width, int height, std::vector<std::uint8_t>& storage)
        : w(width)
        , h(height)
        , alpha(storage)
        , runs(std::size_t(height))
    {
        const std::size_t size = std::size_t(width) * std::size_t(height);
        if (alpha.size() < size)
            alpha.resize(size, 0);
    }
    ~Plane()
    {
        for (int y = 0; y < h; ++y)
            rewrite(y, Run{});
    }
    Plane(const Plane&) = delete;
    Plane& operator=(const Plane&) = delete;
    std::uint8_t* row(int y) { return alpha.data() + std::size_t(y) * std::size_t(w); }
    const std::uint8_t* row(int y) const { return alpha.data() + std::size_t(y) * std::size_t(w); }
    // Clears row y back to zeros and gives it a new run.
    std::uint8_t* rewrite(int y, Run run)
    {
        std::uint8_t* r = row(y);
        const Run old = runs[std::size_t(y)];
        if (!old.isEmpty())
            std::fill(r + old.first, r + old.last + 1, 0);
        runs[std::size_t(y)] = run;
        return r;
    }
};

// One box blur along each row (edges repeat), into `out`.
void blurRows(const Plane& in, Plane& out, int r, const std::vector<std::uint8_t>& quotient)
{
    const int w = in.w;
    for (int y = 0; y < in.h; ++y) {
        const Run run = in.runs[std::size_t(y)];
        if (run.isEmpty()) {
            out.rewrite(y, run);
            continue;
        }
        // Beyond r of the run every window holds zeros only.
        const Run wide{std::max(0, run.first - r), std::min(w - 1, run.last + r)};
        std::uint8_t* dst = out.rewrite(y, wide);
        const std::uint8_t* src = in.row(y);
        int sum = 0;
        for (int k = -r; k <= r; ++k)
            sum += src[std::clamp(wide.first + k, 0, w - 1)];
        // Clamped reads only where the window crosses an edge of the row.
        const int inner0 = std::max(wide.first, r), inner1 = std::min(wide.last, w - 2 - r);
        int x = wide.first;
        for (; x < inner0 && x <= wide.last; ++x) {
            dst[x] = quotient[std::size_t(sum)];
            sum += src[std::min(x + r + 1, w - 1)] - src[std::max(x - r, 0)];
        }
        for (; x <= inner1; ++x) {
            dst[x] = quotient[std::size_t(sum)];
            sum += src[x + r + 1] - src[x - r];
        }
        for (; x <= wide.last; ++x) {
            dst[x] = quotient[std::size_t(sum)];
            sum += src[std::min(x + r + 1, w - 1)] - src[std::max(x - r, 0)];
        }
    }
}

// One box blur along each column (edges repeat), into `out`: a running sum per column,
// to which only the runs of the rows entering and leaving the window add.
void blurColumns(const Plane& in, Plane& out, int r, const std::vector<std::uint8_t>& quotient,
                 std::vector<int>& sums)
{
    const int h = in.h;
    sums.assign(std::size_t(in.w), 0);
    // Entering and leaving rows in loops of their own, simple enough to vectorise.
    auto add = [&](int y) {
        const Run run = in.runs[std::size_t(y)];
        const std::uint8_t* src = in.row(y);
        int* sum = sums.data();
        for (int x = run.first; x <= run.last; ++x)
            sum[x] += src[x];
    };
    auto subtract = [&](int y) {
        const Run run = in.runs[std::size_t(y)];
        const std::uint8_t* src = in.row(y);
        int* sum = sums.data();
        for (int x = run.first; x <= run.last; ++x)
            sum[x] -= src[x];
    };
    for (int k = -r; k <= r; ++k)
        add(std::clamp(k, 0, h - 1));
    for (int y = 0; y < h; ++y) {
        Run reach{in.w, -1};
        for (int k = -r; k <= r; ++k) {
            const Run& run = in.runs[std::size_t(std::clamp(y + k, 0, h - 1))];
            if (!run.isEmpty()) {
                reach.first = std::min(reach.first, run.first);
                reach.last = std::max(reach.last, run.last);
            }
        }
        std::uint8_t* dst = out.rewrite(y, reach);
        for (int x = reach.first; x <= reach.last; ++x)
            dst[x] = quotient[std::size_t(sums[std::size_t(x)])];
        add(std::min(y + r + 1, h - 1));
        subtract(std::max(y - r, 0));
    }
}

// The first pixel that is not wholly clear, or w; four at a time over the clear ones.
int firstPainted(const QRgb* px, int w)
{
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        std::uint64_t pair[2];
        std::memcpy(pair, px + x, sizeof pair);
        if (pair[0] | pair[1])
            break;
    }
    while (x < w && !px[x])
        ++x;
    return x;
}

// The last pixel that is not wholly clear, in a row that has one.
int lastPainted(const QRgb* px, int w)
{
    int end = w; // [end, w) is clear
    for (; end >= 4; end -= 4) {
        std::uint64_t pair[2];
        std::memcpy(pair, px + end - 4, sizeof pair);
        if (pair[0] | pair[1])
            break;
    }
    int last = end - 1;
    while (!px[last])
        --last;
    return last;
}

// The planes and column sums of a blur, kept between blurs. Painting happens on one
// thread at a time, but each thread gets its own.
struct BlurScratch {
    std::vector<std::uint8_t> a, b;
    std::vector<int> sums;
};

BlurScratch& blurScratch()
{
    thread_local BlurScratch scratch;
    return scratch;
}

// The quotients of a window sum by the window's size, per radius (sums stay within
// 255 × size).
const std::vector<std::uint8_t>& quotients(int radius)
{
    thread_local std::vector<std::vector<std::uint8_t>> tables;
    if (tables.size() <= std::size_t(radius))
        tables.resize(std::size_t(radius) + 1);
    std::vector<std::uint8_t>& quotient = tables[std::size_t(radius)];
    if (quotient.empty()) {
        const int size = 2 * radius + 1;
        quotient.resize(std::size_t(255 * size + 1));
        for (std::size_t sum = 0; sum < quotient.size(); ++sum)
            quotient[sum] = std::uint8_t(int(sum) / size);
    }
    return quotient;
}

// Blurs the alpha of `source` and writes it in `color` into `out` wherever the blur
// reached; with radius 0 only the colour changes. Painted pixels are looked for within
// `windows` (null: whole rows); where `clear` is set, those columns of `out` are cleared
// first. `out` may be `source`.
void blurInto(const QImage& source, QImage& out, int radius, QRgb color, const std::vector<RowSpan>* windows,
              bool clear)
{
    const int w = source.width(), h = source.height();
    BlurScratch& scratch = blurScratch();
    Plane a(w, h, scratch.a), b(w, h, scratch.b);
    for (int y = 0; y < h; ++y) {
        int from = 0, to = w - 1;
        if (windows) {
            const RowSpan window = y < int(windows->size()) ? (*windows)[std::size_t(y)] : RowSpan{};
            from = std::max(0, window.first);
            to = std::min(w - 1, window.last);
        }
        if (from > to)
            continue;
        const auto* px = reinterpret_cast<const QRgb*>(source.constScanLine(y)) + from;
        const int n = to - from + 1;
        const int first = firstPainted(px, n);
        if (first == n)
            continue;
        const int last = lastPainted(px, n);
        std::uint8_t* dst = a.row(y) + from;
        for (int x = first; x <= last; ++x)
            dst[x] = std::uint8_t(qAlpha(px[x]));
        a.runs[std::size_t(y)] = {from + first, from + last};
    }
    if (radius > 0) {
        const std::vector<std::uint8_t>& quotient = quotients(radius);
        for (int pass = 0; pass < 3; ++pass) {
            blurRows(a, b, radius, quotient);
            blurColumns(b, a, radius, quotient, scratch.sums);
        }
    }
    // The runs only grew, so every pixel that held anything is written again.
    const int cr = qRed(color), cg = qGreen(color), cb = qBlue(color), ca = qAlpha(color);
    QRgb shade[256];
    for (int v = 0; v < 256; ++v) {
        const int alpha = v * ca / 255;
        shade[v] = qRgba(cr * alpha / 255, cg * alpha / 255, cb * alpha / 255, alpha);
    }
    for (int y = 0; y < h; ++y) {
        const Run run = a.runs[std::size_t(y)];
        QRgb* px = nullptr;
        if (clear && windows && y < int(windows->size())) {
            const RowSpan window = (*windows)[std::size_t(y)];
            const int from = std::max(0, window.first), to = std::min(w - 1, window.last);
            if (from <= to) {
                px = reinterpret_cast<QRgb*>(out.scanLine(y));
                std::memset(px + from, 0, std::size_t(to - from + 1) * sizeof(QRgb));
            }
        }
        if (run.isEmpty())
            continue;
        if (!px)
            px = reinterpret_cast<QRgb*>(out.scanLine(y));
        const std::uint8_t* src = a.row(y);
        for (int x = run.first; x <= run.last; ++x)
            px[x] = shade[src[x]];
    }
}

} // namespace

void blurAlpha(QImage& image, int radius)
{
    if (radius <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurInto(image, image, radius, qRgba(0, 0, 0, 255), nullptr, false);
}

void releaseBlurScratch()
{
    blurScratch() = BlurScratch();
}

QImage shadowImage(const QImage& source, int radius, const QColor& color)
{
    if (source.isNull())
        return {};
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(source.devicePixelRatio());
    blurInto(out, out, std::max(0, radius), color.rgba(), nullptr, false);
    return out;
}

void shadowInto(const QImage& source, QImage& out, int radius, const QColor& color, const std::vector<RowSpan>& windows)
{
    if (source.isNull() || out.size() != source.size() || source.format() != QImage::Format_ARGB32_Premultiplied
        || out.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    blurInto(source, out, std::max(0, radius), color.rgba(), &windows, true);
}

} // namespace platform::layers
