/*
 * Pins the palette's colour components and the mapping from the toolkit's font weights to the
 * platform's. A derived palette shows which colours are looked up through overridable methods and
 * which stay fixed. The font test also listens to the system log, so a silent fallback to another
 * weight would be noticed.
 */
#include "platform/foundation/SystemLog.h"
#include "toolkit/QLRColor.h"
#include "toolkit/QLRFont.h"

#include <gtest/gtest.h>

using namespace quillory;
using platform::graphics::FontWeight;

namespace {

// Uses non-fatal checks, so one wrong colour reports every component that differs, not just the
// first.
void expectComponents(const Color& color, double r, double g, double b, double a)
{
    EXPECT_DOUBLE_EQ(color.red(), r);
    EXPECT_DOUBLE_EQ(color.green(), g);
    EXPECT_DOUBLE_EQ(color.blue(), b);
    EXPECT_DOUBLE_EQ(color.alpha(), a);
}

// Each override differs from the value it replaces, so a result reveals which method it came from.
struct BrightPalette : QLRColor {
    Color darkGray() const override { return Color(0.5, 0.5, 0.5, 1); }
    Color white() const override { return Color(1, 0, 0, 1); }
    Color secondaryLabel() const override { return Color(0, 0, 1, 1); }
};

} // namespace

TEST(QLRColorTest, FixedComponentsAreExactFractions)
{
    const QLRColor palette;
    expectComponents(palette.darkGray(), 0.23, 0.23, 0.26, 1.0);
    expectComponents(palette.white(), 1, 1, 1, 1);
    expectComponents(palette.text(), 1, 1, 1, 1);
    expectComponents(palette.lightGray(), 0.96, 0.96, 0.96, 1.0);
    expectComponents(palette.faintBlack(), 0, 0, 0, 0.1);
    expectComponents(palette.translucentGray(), 0.3, 0.3, 0.3, 0.5);
    expectComponents(palette.translucentBlack(), 0.0, 0.0, 0.0, 0.7);
    expectComponents(QLRColor::red(), 0.99, 0.38, 0.36, 1.0);
    expectComponents(QLRColor::yellow(), 0.99, 0.74, 0.25, 1.0);
    expectComponents(QLRColor::green(), 0.2, 0.78, 0.29, 1.0);
    expectComponents(QLRColor::rgb(0.1, 0.2, 0.3, 0.4), 0.1, 0.2, 0.3, 0.4);
    // A dynamic colour can resolve differently by appearance, so only that property is checked
    // here, not components.
    EXPECT_TRUE(palette.secondaryLabel().isDynamic());
    EXPECT_EQ(palette.background(), palette.darkGray());
}

TEST(QLRColorTest, DerivedPaletteIsFollowedExceptByText)
{
    const BrightPalette palette;
    // Reading through the base type shows that the base methods reach the overrides: background
    // follows darkGray to 0.5, and secondaryText follows secondaryLabel to blue.
    const QLRColor& base = palette;
    expectComponents(base.background(), 0.5, 0.5, 0.5, 1);
    expectComponents(base.secondaryText(), 0, 0, 1, 1);
    // The override of white is red, so a text colour that followed it would give 1, 0, 0. It stays
    // 1, 1, 1.
    expectComponents(base.text(), 1, 1, 1, 1);
}

TEST(QLRFontTest, EveryWeightMapsToThePlatformWeightOfItsPlace)
{
    // The position in this list is the enumerator's number, since the loop casts the index to a
    // weight. A weight inserted in the middle must be inserted here at the same place.
    const FontWeight expected[] = {FontWeight::UltraLight, FontWeight::Thin, FontWeight::Light,
                                   FontWeight::Regular, FontWeight::Medium, FontWeight::Semibold,
                                   FontWeight::Bold, FontWeight::Heavy, FontWeight::Black};
    QStringList log;
    auto previous = platform::foundation::SystemLog::setSink([&](const QString& line) { log << line; });
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto weight = static_cast<QLRFontWeight>(i);
        EXPECT_EQ(systemWeight(weight), expected[i]);
        EXPECT_EQ(hashValue(weight), i);
        const Font font = QLRFont::fontOfSize(15, weight);
        EXPECT_DOUBLE_EQ(font.size(), 15);
        EXPECT_EQ(font.weight(), expected[i]);
    }
    // Restored before the checks that follow, because the sink refers to the local list.
    platform::foundation::SystemLog::setSink(previous);
    EXPECT_TRUE(log.isEmpty()) << "the desktop's font has every weight: no fallback line";
    EXPECT_EQ(QLRFontWeight::QLRFontWeightSemibold, QLRFontWeight::QLRFontWeightSemibold);
    EXPECT_NE(QLRFontWeight::QLRFontWeightSemibold, QLRFontWeight::QLRFontWeightBold);
}
