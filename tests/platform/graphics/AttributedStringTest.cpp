/*
 * Checks text whose attributes are kept as runs over UTF-16 ranges, and the layout that draws it.
 * Setting an attribute splits runs at the ends of its range, and neighbours that become equal
 * merge again, which is what makes two strings with the same look compare equal. The layout test
 * paints into an image and counts inked pixels to prove position and orientation without depending
 * on exact glyph shapes.
 */
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/QtCoordinates.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace platform::graphics;

TEST(AttributedString, RunsSplitAndMergeOverUtf16Ranges)
{
    AttributedString s(QStringLiteral("Hello world"));
    // The arguments are start and length: 6 and 5 cover "world", which leaves "Hello " as a plain
    // run of 6.
    s.setForegroundColor(Color::rgb(1, 0, 0), 6, 5);
    TextRange run;
    // The second argument receives the whole run around the index, so asking at 2 reports the
    // range from 0 to 6.
    EXPECT_FALSE(s.attributesAt(2, &run).foregroundColor.has_value());
    EXPECT_EQ(run, (TextRange{0, 6}));
    EXPECT_EQ(s.attributesAt(8, &run).foregroundColor, Color::rgb(1, 0, 0));
    EXPECT_EQ(run, (TextRange{6, 5}));
    s.setForegroundColor(Color::rgb(1, 0, 0), 0, 6); // same attributes again: one run
    s.attributesAt(0, &run);
    EXPECT_EQ(run, (TextRange{0, 11}));
    // Start 50 lies beyond the 11 units. Such a range is ignored, neither clamped to the end nor
    // treated as an error.
    s.setUnderlineStyle(1, 50, 3); // outside: nothing
    EXPECT_EQ(s.attributesAt(10).underlineStyle, 0);

    // "😀" is two UTF-16 units.
    AttributedString emoji(QStringLiteral("a\U0001F600b"));
    EXPECT_EQ(emoji.length(), 4);
    // Covers units 1 and 2, both halves of the surrogate pair, so unit 3, the "b", must stay
    // plain.
    emoji.setUnderlineStyle(1, 1, 2);
    EXPECT_EQ(emoji.attributesAt(3).underlineStyle, 0);
    EXPECT_EQ(emoji.attributesAt(2).underlineStyle, 1);
}

TEST(AttributedString, RunsCarryTheirStartsAndRemovalMergesThemBack)
{
    AttributedString s(QStringLiteral("Mail us today"));
    s.setUnderlineStyle(1, 5, 2);
    // The colour covers all 13 units, yet the underline at 5 and 6 keeps the runs apart: 0 to 5, 5
    // to 7 and 7 to 13.
    s.setForegroundColor(Color::white(), 0, s.length());
    ASSERT_EQ(s.runs().size(), 3u);
    EXPECT_EQ(s.runs()[1].start, 5);
    EXPECT_EQ(s.runs()[1].length, 2);
    EXPECT_EQ(s.runs()[2].start, 7);
    // The font and colour passed here are defaults for runs that set none. The white set above
    // wins over black.
    const auto formats = s.formats(Font::system(13), Color::black());
    ASSERT_EQ(formats.size(), 3);
    EXPECT_EQ(formats[1].start, 5);
    EXPECT_TRUE(formats[1].format.fontUnderline());
    EXPECT_EQ(formats[2].format.foreground().color(), QColor(Qt::white));

    s.removeUnderline(0, s.length());
    s.removeForegroundColor(0, s.length());
    EXPECT_EQ(s, AttributedString(QStringLiteral("Mail us today"))) << "back to one plain run";
}

TEST(AttributedString, ReplacingCharactersKeepsTheirAttributes)
{
    AttributedString s(QStringLiteral("Add description"));
    s.setForegroundColor(Color::rgb(0, 0, 1), 0, 3);
    // Three units become eight. The new text takes the blue of what it replaces, and the plain run
    // after it moves from 3 to 8.
    s.replaceCharacters({0, 3}, QStringLiteral("Edit the"));
    EXPECT_EQ(s.string(), QStringLiteral("Edit the description"));
    TextRange run;
    EXPECT_EQ(s.attributesAt(0, &run).foregroundColor, Color::rgb(0, 0, 1));
    EXPECT_EQ(run, (TextRange{0, 8}));
    EXPECT_FALSE(s.attributesAt(9).foregroundColor.has_value());

    // A range of length 0 inserts. The text before the end is plain, so the new character is plain
    // too.
    s.replaceCharacters({s.length(), 0}, QStringLiteral("!")); // insertion at the end
    EXPECT_EQ(s.string(), QStringLiteral("Edit the description!"));
    EXPECT_FALSE(s.attributesAt(s.length() - 1).foregroundColor.has_value());
    // Replacing everything with nothing must leave a valid empty string.
    s.replaceCharacters({0, s.length()}, QString());
    EXPECT_EQ(s.length(), 0);
}

TEST(TextLayout, DrawsRightWayUpInsideItsFrameAndReportsClipping)
{
    const Font font = Font::system(13);
    AttributedString text(QStringLiteral("WWWW"));
    const TextLayout layout(text, font, Color::black());
    const Size natural = layout.naturalSize();
    EXPECT_GT(natural.width, 20);
    // One pixel of spare width keeps rounding from deciding the result; half the natural width
    // must clip.
    EXPECT_FALSE(layout.isClipped(Rect(0, 0, natural.width + 1, 30)));
    EXPECT_TRUE(layout.isClipped(Rect(0, 0, natural.width / 2, 30)));

    // A 100 × 40 y-up image; the frame is its upper half. Ink must land only there.
    QImage img(100, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&img);
        // The flip turns y-up coordinates into image rows: y from 20 to 40 becomes rows 0 to 19,
        // which the loops below count as the top.
        p.setTransform(QtCoordinates(40).flipTransform());
        DrawingContext ctx(p, Rect(0, 0, 100, 40), 1);
        layout.draw(ctx, Rect(0, 20, 100, 20));
    }
    int inkTop = 0, inkBottom = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (img.pixelColor(x, y).alpha() > 128)
                (y < 20 ? inkTop : inkBottom)++;
    EXPECT_GT(inkTop, 20);
    EXPECT_EQ(inkBottom, 0);
    // Right way up: a "W" has more ink in its upper half than a flipped one would at the
    // baseline side; compare the first and last ink rows' widths.
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (img.pixelColor(x, y).alpha() > 128) {
                // Keeps the first inked row, while lastRow is overwritten until the last one. Both
                // stay at -1 if nothing was drawn, which the ASSERT below catches before the rows
                // are used.
                if (firstRow < 0)
                    firstRow = y;
                lastRow = y;
            }
    auto inkIn = [&](int y) {
        int n = 0;
        for (int x = 0; x < 100; ++x)
            n += img.pixelColor(x, y).alpha() > 128;
        return n;
    };
    ASSERT_GE(firstRow, 0);
    EXPECT_GE(inkIn(firstRow), inkIn(lastRow)); // a W's top strokes spread wider than its points
}
