/*
 * Runs the appearance object against a fake system setting that the tests switch between light and
 * dark and give an accent colour. Theme, colours and tint are read back after each switch, and an
 * observer in the fixture counts the notifications reposted inside the program.
 */
#include "toolkit/QuilloryAppearance.h"

#include "platform/services/Appearance.h"

#include <gtest/gtest.h>

using namespace quillory;
using platform::foundation::NotificationCenter;
using platform::services::AccentColor;
using platform::services::FixedAppearance;
using platform::services::ScopedAppearance;

namespace {

class QuilloryAppearanceTest : public ::testing::Test {
protected:
    // The order of these members matters: the scope is built from the system appearance, so that
    // must be created before it and destroyed after it. The counter likewise precedes the observer
    // that increments it.
    FixedAppearance system{false};
    ScopedAppearance scope{system};
    int localPosts = 0;
    platform::foundation::ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        AppleInterface::localNotification, nullptr, [this](const auto& n) {
            // Checked inside the handler, so it applies to each post: the local notification
            // carries no object.
            EXPECT_EQ(n.object, nullptr);
            ++localPosts;
        });
};

void expectColor(const Color& c, double r, double g, double b, double a)
{
    EXPECT_DOUBLE_EQ(c.red(), r);
    EXPECT_DOUBLE_EQ(c.green(), g);
    EXPECT_DOUBLE_EQ(c.blue(), b);
    EXPECT_DOUBLE_EQ(c.alpha(), a);
}

} // namespace

TEST_F(QuilloryAppearanceTest, ThemeAndItsColoursFollowTheSystemAtEveryRead)
{
    QuilloryAppearance appearance;
    EXPECT_EQ(appearance.theme(), QuilloryAppearanceTheme::light);
    expectColor(appearance.backgroundColor(), 1, 1, 1, 1);
    expectColor(appearance.textColor(), 0, 0, 0, 0.7);
    EXPECT_EQ(appearance.appearance(), platform::graphics::Appearance::VibrantLight);

    // The appearance object from above is kept, so the new values show that it reads the system
    // again and does not hold on to what it saw at creation.
    system.set(true, std::nullopt);
    EXPECT_EQ(appearance.theme(), QuilloryAppearanceTheme::dark);
    expectColor(appearance.backgroundColor(), 0, 0, 0, 0.7);
    expectColor(appearance.textColor(), 1, 1, 1, 1);
    EXPECT_EQ(appearance.appearance(), platform::graphics::Appearance::VibrantDark);
}

TEST_F(QuilloryAppearanceTest, ControlTintIsGraphiteOnlyForAGreyAccent)
{
    struct Case { std::optional<AccentColor> accent; QuilloryAppearance::QLRControlTint tint; double red; };
    // Grey does not mean exactly equal components: 0.5, 0.5, 0.52 differ by 0.02 and still give
    // graphite, while 0.2, 0.5, 0.9 give blue. No accent at all also gives blue.
    const Case cases[] = {
        {std::nullopt, QuilloryAppearance::QLRControlTint::blue, 0.07},
        {AccentColor{0.2, 0.5, 0.9}, QuilloryAppearance::QLRControlTint::blue, 0.07},
        {AccentColor{0.5, 0.5, 0.52}, QuilloryAppearance::QLRControlTint::graphite, 0.51},
    };
    for (const Case& c : cases) {
        system.set(false, c.accent);
        EXPECT_EQ(QuilloryAppearance::controlTint(), c.tint);
        EXPECT_DOUBLE_EQ(QuilloryAppearance::tintColor().red(), c.red);
    }
    // The last case leaves the grey accent in place, so this reads the whole graphite colour.
    expectColor(QuilloryAppearance::tintColor(), 0.51, 0.50, 0.53, 1.0);
}

TEST_F(QuilloryAppearanceTest, EachSystemChangeIsRepostedOnceWhileTheObjectLives)
{
    // The fixture's observer is already listening, so a count of zero means that nobody reposted
    // the change.
    system.set(true, std::nullopt);
    EXPECT_EQ(localPosts, 0) << "nothing is reposted before an appearance object exists";
    {
        // Lives only to the end of this block, so the change made after it must leave the count at
        // 2.
        QuilloryAppearance appearance;
        system.set(false, std::nullopt);
        EXPECT_EQ(localPosts, 1);
        system.set(true, std::nullopt);
        EXPECT_EQ(localPosts, 2);
    }
    system.set(false, std::nullopt);
    EXPECT_EQ(localPosts, 2) << "a destroyed appearance object no longer listens";
}
