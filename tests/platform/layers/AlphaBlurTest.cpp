/*
 * Compares blurAlpha, which works in place, with a slow reference that runs three box blurs over
 * every row and column. Each case paints a transparent image, copies it, blurs the copy with
 * referenceBlur and the original with blurAlpha, and demands equal pixels. A separate test covers
 * a radius of zero.
 */
#include "platform/layers/AlphaBlur.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Three box blurs, each over every pixel of every row and then every column, with the
// edge pixels repeated: what the shadow blur must equal.
void referenceBlur(QImage& image, int radius)
{
    const int w = image.width(), h = image.height();
    auto at = [&](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(image.scanLine(y))[x]; };
    // Holds the unblurred values of one row or column, since the results overwrite the image while
    // neighbours still need the old ones. The longer side fits both uses.
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                line[x] = qAlpha(at(x, y));
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                // Positions off the edge read the edge pixel. With radius 3, a lone 255 at x = 0
                // is counted four times there, so the result is 1020 / 7 = 145.
                for (int k = -radius; k <= radius; ++k)
                    sum += line[std::clamp(x + k, 0, w - 1)];
                // Integer division drops the fraction in every pass, so the order of passes and
                // the rounding are part of the expected result.
                at(x, y) = qRgba(0, 0, 0, sum / (2 * radius + 1));
            }
        }
        for (int x = 0; x < w; ++x) {
            // Columns read what the row step has just written, not the pass's input.
            for (int y = 0; y < h; ++y)
                line[y] = qAlpha(at(x, y));
            for (int y = 0; y < h; ++y) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += line[std::clamp(y + k, 0, h - 1)];
                at(x, y) = qRgba(0, 0, 0, sum / (2 * radius + 1));
            }
        }
    }
}

struct BlurCase {
    const char* name;
    QSize size;
    int radius;
    std::function<void(QImage&)> paint;
};

class AlphaBlurCases : public ::testing::TestWithParam<BlurCase> {};

TEST_P(AlphaBlurCases, EqualsThreeFullBoxBlurs)
{
    const BlurCase& c = GetParam();
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    c.paint(image);
    // Taken before the blur, which overwrites its input.
    QImage expected = image.copy();
    referenceBlur(expected, c.radius);
    platform::layers::blurAlpha(image, c.radius);
    // Counting gives one failure with a total instead of one for each pixel.
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

void diagonalLine(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, image.height() - 3), QPointF(image.width() - 4, 2));
}

// An opaque image stays so because 5 * 255 / 5 = 255. In the single row a column window reads the
// same pixel nine times, so the vertical step changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, AlphaBlurCases,
    ::testing::Values(
        BlurCase{"DiagonalLine", QSize(120, 90), 2, diagonalLine},
        BlurCase{"CornerPixelsRepeatAtTheEdges", QSize(20, 15), 3,
                 [](QImage& i) {
                     i.setPixel(0, 0, qRgba(0, 0, 0, 255));
                     i.setPixel(19, 14, qRgba(0, 0, 0, 200));
                 }},
        BlurCase{"AllOpaqueStaysOpaque", QSize(16, 9), 2, [](QImage& i) { i.fill(Qt::black); }},
        BlurCase{"Nothing", QSize(30, 30), 2, [](QImage&) {}},
        BlurCase{"OneRowWiderThanTheRadius", QSize(40, 1), 4, [](QImage& i) { i.setPixel(20, 0, qRgba(0, 0, 0, 255)); }},
        BlurCase{"Noise", QSize(37, 23), 1,
                 [](QImage& i) {
                     // A fixed seed paints the same noise in each run. About one pixel in four
                     // gets an alpha from 0 to 255.
                     QRandomGenerator random(7);
                     for (int y = 0; y < i.height(); ++y)
                         for (int x = 0; x < i.width(); ++x)
                             if (random.bounded(4) == 0)
                                 i.setPixel(x, y, qRgba(0, 0, 0, int(random.bounded(256))));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlphaBlur, NoRadiusLeavesTheImageAlone)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    // The fill is coloured on purpose for this check: a blur that writes black pixels with
    // averaged alpha would lose the colour even at radius zero.
    image.fill(QColor(10, 20, 30, 40));
    const QImage before = image.copy();
    platform::layers::blurAlpha(image, 0);
    EXPECT_EQ(image, before);
}

} // namespace
