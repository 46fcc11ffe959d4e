/*
 * Checks tinting, template drawing, drawing handlers and lookup by name for images. Sizes are in
 * points and the scale is chosen when an image is rasterised, so the tests compute which pixel to
 * probe from both. The shared test picture is opaque on its left half and transparent on its
 * right, which shows at once whether the shape survived.
 */
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/QtCoordinates.h"

#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::graphics;

namespace {

// 10 × 10 points: left half opaque black, right half transparent.
QImage halfBlack(int scale)
{
    QImage img(10 * scale, 10 * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(0, 0, 5 * scale, 10 * scale, Qt::black);
    return img;
}

} // namespace

TEST(Image, TintKeepsTheShapeAndTransparencyInTheColour)
{
    const Image source = Image::fromQImage(halfBlack(1));
    // Scale 2 turns 10 points into 20 pixels with the edge at x = 10, so x = 3 must be red and x =
    // 16 clear.
    const QImage tinted = source.tinted(Color::rgb(1, 0, 0)).rasterized(2);
    ASSERT_EQ(tinted.size(), QSize(20, 20));
    EXPECT_EQ(tinted.pixelColor(3, 10), QColor(255, 0, 0));
    EXPECT_EQ(tinted.pixelColor(16, 10).alpha(), 0);
    EXPECT_EQ(source.rasterized(1).pixelColor(2, 5), QColor(0, 0, 0)); // the source is unchanged

    // With nothing opaque in the source, a tint that filled the whole rectangle would show up
    // here.
    QImage clear(8, 8, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const QImage stillClear = Image::fromQImage(clear).tinted(Color::white()).rasterized(1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(stillClear.pixelColor(x, y).alpha(), 0);
}

TEST(Image, TemplatesAreDrawnInTheContextTint)
{
    // The picture is black and the tint below is white, so a white pixel proves that the
    // template's own colour was replaced and its alpha kept.
    const Image tmpl = Image::fromQImage(halfBlack(1)).asTemplate(true);
    QImage out(10, 10, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setTransform(QtCoordinates(10).flipTransform());
        DrawingContext ctx(p, Rect(0, 0, 10, 10), 1);
        ctx.setTemplateTint(Color::white());
        ctx.drawImage(tmpl, Rect(0, 0, 10, 10));
    }
    EXPECT_EQ(out.pixelColor(2, 5), QColor(255, 255, 255));
    EXPECT_EQ(out.pixelColor(8, 5).alpha(), 0);
}

TEST(Image, DrawingHandlerDrawsAtTheDestinationPixelRatioRightWayUp)
{
    QSize seen;
    const Image drawn = Image::drawn(Size(4, 2), [&](DrawingContext& ctx, const Rect& rect) {
        // Records the size of the device that the handler paints on: 4 by 2 points at scale 3 must
        // give 12 by 6 pixels, not a small picture enlarged afterwards.
        seen = QSize(int(ctx.painter().device()->width()), int(ctx.painter().device()->height()));
        // Covers y from 0 to 1 of 2 points, which is rows 3 to 5 of the image once flipped. Row 5
        // is therefore opaque and row 0 clear.
        ctx.fillRect(Rect(0, 0, rect.width(), rect.height() / 2), Color::black()); // lower half, y-up
    });
    const QImage px = drawn.rasterized(3);
    EXPECT_EQ(seen, QSize(12, 6));
    EXPECT_EQ(px.size(), QSize(12, 6));
    EXPECT_EQ(px.pixelColor(1, 5).alpha(), 255); // bottom row in Qt's image
    EXPECT_EQ(px.pixelColor(1, 0).alpha(), 0);
    EXPECT_EQ(Image::empty(Size(16, 14)).size(), Size(16, 14));
}

TEST(Image, NamedImagesFromFoldersPreferTheDoubleResolution)
{
    QTemporaryDir dir;
    ASSERT_TRUE(halfBlack(1).save(dir.filePath(QStringLiteral("IconTemplate.png"))));
    // Has 20 by 20 pixels, yet the image must still report 10 by 10 points, since @2x means two
    // pixels to a point.
    ASSERT_TRUE(halfBlack(2).save(dir.filePath(QStringLiteral("IconTemplate@2x.png"))));
    Image::setSearchPaths({dir.path()});
    const Image icon = Image::named(QStringLiteral("IconTemplate"));
    ASSERT_FALSE(icon.isNull());
    // Nothing here calls asTemplate(); the ending "Template" of the name is enough.
    EXPECT_TRUE(icon.isTemplate());
    EXPECT_EQ(icon.size(), Size(10, 10));
    EXPECT_EQ(icon.rasterized(2).pixelColor(19, 10).alpha(), 0);

    std::vector<QString> log;
    // The sink writes to a local vector, so the former one is put back before the vector goes out
    // of scope.
    auto previous = platform::foundation::SystemLog::setSink([&](const QString& l) { log.push_back(l); });
    EXPECT_TRUE(Image::named(QStringLiteral("Missing")).isNull());
    // The file exists in the search folder, but a name that climbs out with ".." must not find
    // anything.
    EXPECT_TRUE(Image::named(QStringLiteral("../IconTemplate")).isNull());
    platform::foundation::SystemLog::setSink(previous);
    // The two failed lookups together leave one log line.
    EXPECT_EQ(log.size(), 1u);
    // The search paths are shared by all images, and the temporary folder is deleted when the test
    // ends.
    Image::setSearchPaths({});
}
