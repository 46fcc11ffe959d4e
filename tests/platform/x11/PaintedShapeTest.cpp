#include "platform/x11/PaintedShape.h"

#include <QPainter>

#include <gtest/gtest.h>

using platform::x11::PaintedShape;
using platform::x11::PixelRect;
using platform::x11::PixelRects;

namespace {

QImage clearImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The rectangles cover each pixel once where the image is at least half opaque, and
// nowhere else.
void expectMatches(const PaintedShape& shape, const QImage& image)
{
    const PixelRects rects = shape.rects();
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int count = 0;
            for (const PixelRect& r : rects)
                count += r.contains(x, y) ? 1 : 0;
            const int want = qAlpha(image.pixel(x, y)) >= PaintedShape::alphaThreshold ? 1 : 0;
            if (count != want || shape.contains(x, y) != bool(want))
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

void paintOvalAndLine(QImage& image, QPointF oval, QPointF lineStart)
{
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(image.rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20, 230), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lineStart, oval);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20, 230));
    p.drawEllipse(oval, 11, 11);
    // A faint shadow below the cut-off: it must not show.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(oval + QPointF(0, 14), 11, 3);
}

TEST(PaintedShape, FollowsWhatWasPaintedAndRescansOnlyTheRepaintedArea)
{
    QImage image = clearImage(200, 160);
    PaintedShape shape;
    shape.reset(image.width(), image.height());
    EXPECT_TRUE(shape.rects().empty());

    paintOvalAndLine(image, QPointF(60, 100), QPointF(190, 5));
    shape.update(image, image.rect());
    expectMatches(shape, image);
    EXPECT_TRUE(shape.contains(60, 100));
    EXPECT_FALSE(shape.contains(60, 114)); // the shadow

    // The oval moves: only its old and new places are read again.
    paintOvalAndLine(image, QPointF(40, 130), QPointF(190, 5));
    shape.update(image, QRect(20, 0, 180, 160));
    expectMatches(shape, image);
    EXPECT_FALSE(shape.contains(60, 100));

    // An area not read again keeps its old shape even if the pixels changed under it.
    QImage stale = image;
    stale.fill(Qt::transparent);
    shape.update(stale, QRect(0, 0, 10, 10));
    EXPECT_TRUE(shape.contains(40, 130));
}

TEST(PaintedShape, SpansCutByTheAreaEdgeJoinAgain)
{
    QImage image = clearImage(100, 20);
    image.fill(Qt::black);
    PaintedShape shape;
    shape.reset(100, 20);
    shape.update(image, image.rect());
    // Rescanning the middle of a fully painted row leaves one span per row: one rect.
    shape.update(image, QRect(30, 0, 40, 20));
    const PixelRects rects = shape.rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects.front(), (PixelRect{0, 0, 100, 20}));

    // Clearing the middle splits each row in two.
    QPainter(&image).fillRect(QRect(30, 0, 40, 20), QColor(0, 0, 0, 0));
    QImage cleared = clearImage(100, 20);
    QPainter p(&cleared);
    p.fillRect(QRect(0, 0, 30, 20), Qt::black);
    p.fillRect(QRect(70, 0, 30, 20), Qt::black);
    p.end();
    shape.update(cleared, QRect(30, 0, 40, 20));
    EXPECT_EQ(shape.rects().size(), 2u);
    expectMatches(shape, cleared);
}

TEST(PaintedShape, AreasOutsideTheWindowAndOpaqueImages)
{
    PaintedShape shape;
    shape.reset(50, 40);
    QImage opaque(50, 40, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    shape.update(opaque, QRect(-10, -10, 30, 25)); // clipped to the window
    EXPECT_TRUE(shape.contains(0, 0));
    EXPECT_TRUE(shape.contains(19, 14));
    EXPECT_FALSE(shape.contains(20, 14));
    EXPECT_FALSE(shape.contains(19, 15));
    shape.update(opaque, QRect(60, 60, 10, 10)); // wholly outside: nothing
    EXPECT_EQ(shape.rects().size(), 1u);

    shape.reset(0, 0);
    shape.update(opaque, opaque.rect());
    EXPECT_TRUE(shape.rects().empty());
    EXPECT_FALSE(shape.contains(0, 0));
}

} // namespace
