/*
 * Checks that system colours are resolved when they are read and that fonts are measured in
 * logical pixels. The fixture feeds the appearance through a provider, so a test can switch
 * between light and dark while it holds a colour.
 */
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using namespace platform::graphics;

namespace {

class AppearanceFixture : public ::testing::Test {
protected:
    Appearance system = Appearance::Light;
    void SetUp() override { Color::setAppearanceProvider([this] { return system; }); }
    // The provider is global and captures the fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { Color::setAppearanceProvider(nullptr); }
};

} // namespace

TEST_F(AppearanceFixture, SystemColoursStayDynamicAndResolveWhenRead)
{
    const Color label = Color::system(SystemColor::Label);
    const Color stored = label; // kept in a view, resolved later
    EXPECT_TRUE(stored.isDynamic());
    EXPECT_LT(stored.red(), 0.5);
    // The same stored colour goes from dark text to light text without being fetched again.
    system = Appearance::Dark;
    EXPECT_GT(stored.red(), 0.5);
    {
        // Overrides the provider, which still says dark, until the end of the block.
        ScopedDrawingAppearance vibrantLight(Appearance::VibrantLight);
        EXPECT_LT(stored.red(), 0.5);
    }
    EXPECT_GT(stored.red(), 0.5);
    // Changing the alpha must not freeze the colour at its present components.
    const Color faded = stored.withAlpha(0.25);
    EXPECT_TRUE(faded.isDynamic());
    EXPECT_DOUBLE_EQ(faded.alpha(), 0.25);
}

TEST(Color, FixedComponentsAndAlpha)
{
    const Color c = Color::rgb(0.23, 0.23, 0.26);
    EXPECT_DOUBLE_EQ(c.blue(), 0.26);
    EXPECT_DOUBLE_EQ(Color::black().withAlpha(0.1).alpha(), 0.1);
    EXPECT_EQ(Color::clear().alpha(), 0);
    EXPECT_NE(Color::white(), Color::black());
    EXPECT_EQ(Color::rgb(1, 0, 0).toQColor(), QColor(255, 0, 0));
}

TEST(Font, WeightsAndSizesInLogicalPixels)
{
    // UltraLight ranks below Thin here, whereas Qt has Thin at 100 and ExtraLight at 200. Matching
    // the two scales by name would swap them.
    EXPECT_EQ(numericWeight(FontWeight::UltraLight), 100);
    EXPECT_EQ(numericWeight(FontWeight::Thin), 200);
    EXPECT_EQ(numericWeight(FontWeight::Black), 900);

    const Font f = Font::system(13, FontWeight::Bold);
    // The size is set in pixels; a QFont sized in points would report -1 here.
    EXPECT_EQ(f.toQFont().pixelSize(), 13);
    EXPECT_EQ(f.toQFont().weight(), QFont::Bold);
    EXPECT_GT(f.lineHeight(), 10);
    EXPECT_EQ(Font::system(14).withSize(20).toQFont().pixelSize(), 20);
    EXPECT_FALSE(Font::named(QStringLiteral("No Such Face Anywhere"), 12).has_value());
    // Needs DejaVu Sans installed on the machine that runs the test.
    ASSERT_TRUE(Font::named(QStringLiteral("DejaVu Sans"), 12).has_value());
}
