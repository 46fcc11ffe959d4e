#include "SettingsFixture.h"

#include "platform/foundation/Localized.h"
#include "platform/layers/Renderer.h"
#include "platform/ui/Menu.h"
#include "settings/FeedbackViewController.h"
#include "settings/QLRQuillorySharingService.h"

#include <gtest/gtest.h>

#include <QTranslator>
#include <QUrlQuery>

#include <cmath>

using namespace quillory;
using namespace quillory::test;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::layers::Layer;
using platform::ui::View;

namespace {

// The page on a white ground, as in the settings view, shown.
class FeedbackPageTest : public SettingsTest {
protected:
    FeedbackPageTest()
    {
        ground.layer().setBackgroundColor(Color::white());
        ground.addSubview(page->takeView());
        page->viewDidAppear();
    }
    void frames(double seconds)
    {
        for (int i = 0; i < int(seconds * 60); ++i)
            clock.advance(1.0 / 60);
    }
    QString label() const { return page->feedbackLabel()->stringValue(); }
    QString left() const { return page->leftButton()->title(); }
    QString right() const { return page->rightButton()->title(); }
    double opacity(View* v) const { return v->layer().opacity(); }
    // The icon's layers at 4 device pixels a point over a box beyond the icon.
    QImage icon() const
    {
        return platform::layers::Renderer::renderToImage(ground.layer(), 4.0, Rect(page->iconView()->frame().origin - Point(8, 8),
                                                                                  platform::graphics::Size(48, 46)),
                                                         Qt::white);
    }
    // The colour at a point of the icon's own space (y-up), in the icon() image.
    static QRgb at(const QImage& image, double x, double y) { return image.pixel(int((x + 8) * 4), int((46 - 8 - y) * 4)); }

    std::unique_ptr<FeedbackViewController> page = [] {
        auto p = std::make_unique<FeedbackViewController>();
        p->view();
        return p;
    }();
    View ground{Rect(0, 0, FeedbackViewController::width, FeedbackViewController::height)};
};

bool isRed(QRgb c) { return qRed(c) > 230 && qGreen(c) < 130 && qBlue(c) < 130; }
bool isWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

TEST_F(FeedbackPageTest, TheLikedTextIsOurs)
{
    // The program's own table, read here without installing it for the other tests.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral("quillory_en"), QStringLiteral(":/i18n")));
    const QString liked = english.translate("Localizable", "FEEDBACK_USER_LIKED_TEXT");
    EXPECT_NE(liked, QStringLiteral("FEEDBACK_USER_LIKED_TEXT"));
    EXPECT_TRUE(liked.contains(QStringLiteral("Quillory")));
}

TEST_F(FeedbackPageTest, TheFirstTextsAndLayout)
{
    EXPECT_EQ(label(), QStringLiteral("Feedback\nTell us what you think about Quillory."));
    EXPECT_EQ(left(), QStringLiteral("I Like It"));
    EXPECT_EQ(right(), QStringLiteral("I Don't Like It"));
    const Rect iconFrame = page->iconView()->frame();
    EXPECT_EQ(iconFrame.size, platform::graphics::Size(32, 30));
    EXPECT_DOUBLE_EQ(iconFrame.midX(), FeedbackViewController::width / 2);
    EXPECT_GT(page->feedbackLabel()->frame().minY(), page->leftButton()->frame().maxY()) << "the text above the buttons";
    EXPECT_GE(iconFrame.minY(), page->feedbackLabel()->frame().maxY()) << "the icon on top";
    EXPECT_DOUBLE_EQ(page->leftButton()->frame().minY(), page->rightButton()->frame().minY()) << "side by side";
    EXPECT_LT(page->leftButton()->frame().maxX(), page->rightButton()->frame().minX());
    EXPECT_EQ(page->heartLayer().superlayer(), &page->iconView()->layer());
    EXPECT_FALSE(page->iconView()->layer().masksToBounds());
    // The halves over the heart, the crack on top.
    const auto& order = page->iconView()->layer().sublayers();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].get(), &page->heartLayer());
    EXPECT_EQ(order[3].get(), &page->breakLineLayer());
}

// A like: the text and buttons fade out and back with the liked texts; the buttons rate
// and share from the moment of the click. Rating twice opens the store page twice.
TEST_F(FeedbackPageTest, ALikeLeadsToRatingAndSharing)
{
    page->leftButton()->performClick();
    clock.advance(0.25);
    EXPECT_LT(opacity(page->feedbackLabel()), 0.9);
    EXPECT_EQ(left(), QStringLiteral("I Like It")) << "rewritten only once faded out";
    // During the fade the left button already rates.
    page->leftButton()->performClick();
    ASSERT_EQ(workspace.openedURLs.size(), 1);
    EXPECT_EQ(workspace.openedURLs.front(),
              QUrl(QuilloryIntrovert::registeredDefaults().value(DefaultsManager::RatingPageURL()).toString()));
    frames(1.2);
    EXPECT_EQ(label(), platform::foundation::localized("FEEDBACK_USER_LIKED_TEXT", "Feedback"));
    EXPECT_EQ(left(), QStringLiteral("Rate Quillory"));
    EXPECT_EQ(right(), QStringLiteral("Share Quillory"));
    EXPECT_DOUBLE_EQ(opacity(page->leftButton()), 1.0);
    page->leftButton()->performClick();
    frames(1.2);
    EXPECT_EQ(label(), QStringLiteral("Thank you for rating Quillory!"));
    EXPECT_EQ(workspace.openedURLs.size(), 2);
    EXPECT_EQ(left(), QStringLiteral("Rate Quillory")) << "the first choices do not come back";
}

TEST_F(FeedbackPageTest, SharingListsTheSettingsServicesGivesTheSubjectAndThanks)
{
    page->leftButton()->performClick();
    frames(1.2);
    page->rightButton()->performClick();
    platform::ui::SharingServicePicker* picker = page->sharingServicePicker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->items().size(), 1);
    EXPECT_EQ(picker->items().front().toUrl(), QUrl(QuilloryIntrovert::productHomePageURL()));
    std::vector<QString> titles;
    for (const auto& s : picker->services())
        titles.push_back(s.title());
    std::vector<QString> expected;
    for (const auto& s : QLRQuillorySharingService::sharingServices())
        expected.push_back(s.title());
    EXPECT_EQ(titles, expected);
    ASSERT_TRUE(picker->menu());
    EXPECT_EQ(picker->menu()->items().size(), expected.size());
    // The mail service: the subject reaches the address.
    std::size_t mail = 0;
    while (mail < picker->services().size() && picker->services()[mail].name() != platform::ui::SharingServiceName::ComposeEmail)
        ++mail;
    ASSERT_LT(mail, picker->services().size());
    picker->menu()->items()[mail]->performAction();
    ASSERT_EQ(workspace.openedURLs.size(), 1);
    const QUrl sent = workspace.openedURLs.front();
    EXPECT_EQ(sent.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(QUrlQuery(sent).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Quillory for Linux"));
    frames(1.2);
    EXPECT_EQ(label(), QStringLiteral("Thank you for sharing Quillory!"));
}

// A dislike, the crack drawn while the text changes: support and mail follow.
TEST_F(FeedbackPageTest, ADislikeLeadsToSupportAndMail)
{
    page->rightButton()->performClick();
    frames(1.2);
    EXPECT_EQ(label(), QStringLiteral("We are sorry you don't enjoy Quillory.\nLet us know how we can do better."));
    EXPECT_EQ(left(), QStringLiteral("Visit Support"));
    EXPECT_EQ(right(), QStringLiteral("Email Us"));
    page->leftButton()->performClick();
    ASSERT_EQ(workspace.openedURLs.size(), 1);
    EXPECT_TRUE(workspace.openedURLs.back().toString().endsWith(QStringLiteral("/quillory/faq")));
    page->rightButton()->performClick();
    ASSERT_EQ(workspace.openedURLs.size(), 2);
    EXPECT_EQ(workspace.openedURLs.back().scheme(), QStringLiteral("mailto"));
    frames(1.2);
    EXPECT_EQ(label(), QStringLiteral("Thank you for taking the time to get in touch with us."));
}

// One after the other: the text goes, then the crack; the text comes back as the halves tilt.
TEST_F(FeedbackPageTest, ADislikeOneAfterTheOtherBringsTheTextBackWithTheTilt)
{
    page->setBreakHeartConcurrently(false);
    page->rightButton()->performClick();
    clock.advance(0.3);
    EXPECT_FALSE(page->breakLineLayer().animation(FeedbackViewController::kBreakingLineAnimation)) << "not yet";
    frames(0.3);
    EXPECT_TRUE(page->breakLineLayer().animation(FeedbackViewController::kBreakingLineAnimation));
    EXPECT_EQ(left(), QStringLiteral("Visit Support")) << "written while out of sight";
    frames(0.8);
    EXPECT_DOUBLE_EQ(opacity(page->feedbackLabel()), 0.0) << "still out while the crack is drawn";
    frames(1.5);
    EXPECT_TRUE(page->isRotated());
    EXPECT_DOUBLE_EQ(opacity(page->feedbackLabel()), 1.0);
    EXPECT_DOUBLE_EQ(opacity(page->rightButton()), 1.0);
}

TEST_F(FeedbackPageTest, AReplacedFadeRunsNoCompletion)
{
    std::vector<View*> views{page->feedbackLabel()};
    int first = 0, second = 0;
    page->fadeOutExecuteClosureFadeInViews(views, [&] { ++first; });
    clock.advance(0.2);
    page->fadeOutExecuteClosureFadeInViews(views, [&] { ++second; });
    frames(1.5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_DOUBLE_EQ(opacity(page->feedbackLabel()), 1.0);
    int none = 0;
    page->fadeViews({}, true, [&] { ++none; });
    frames(1);
    EXPECT_EQ(none, 0) << "an empty list runs no handler";
}

// A dislike: the crack is drawn over 1 s, only then the heart goes and the halves tilt
// 4° apart about (20, 0) and (0, 0); the crack shows the white behind the page where
// the heart was red. A second dislike heals it.
TEST_F(FeedbackPageTest, ADislikeCracksTheHeartAndASecondHealsIt)
{
    const Point onCrack(16.27, 14.5); // halfway down its middle stroke
    EXPECT_TRUE(isRed(at(icon(), onCrack.x, onCrack.y)));
    page->dislike(*page->rightButton());
    frames(0.5);
    EXPECT_EQ(page->heartLayer().superlayer(), &page->iconView()->layer()) << "whole while the crack is drawn";
    EXPECT_FALSE(page->isRotated());
    frames(0.6);
    EXPECT_EQ(page->heartLayer().superlayer(), nullptr);
    EXPECT_TRUE(page->isRotated());
    frames(3);
    const double a = 4 * M_PI / 180;
    EXPECT_NEAR(page->leftHeartLayer().rotation(), a, 1e-9);
    EXPECT_NEAR(page->rightHeartLayer().rotation(), -a, 1e-9);
    const auto leftToIcon = page->leftHeartLayer().model().transformToSuperlayer();
    const auto rightToIcon = page->rightHeartLayer().model().transformToSuperlayer();
    const Point leftPivot = leftToIcon.map(Point(20, 0));
    const Point rightPivot = rightToIcon.map(Point(0, 0));
    EXPECT_NEAR(leftPivot.x, 20, 1e-9);
    EXPECT_NEAR(leftPivot.y, 0, 1e-9);
    EXPECT_NEAR(rightPivot.x, 0, 1e-9);
    EXPECT_NEAR(rightPivot.y, 0, 1e-9);
    // The left lobe's top turned counterclockwise about (20, 0): it moved left and down.
    const Point lobe = leftToIcon.map(Point(8, 30.04));
    EXPECT_NEAR(lobe.x, 20 + (-12) * std::cos(a) - 30.04 * std::sin(a), 1e-9);
    EXPECT_NEAR(lobe.y, (-12) * std::sin(a) + 30.04 * std::cos(a), 1e-9);
    const QImage cracked = icon();
    EXPECT_TRUE(isWhite(at(cracked, onCrack.x, onCrack.y))) << "the crack in the colour behind the page";
    EXPECT_TRUE(isRed(at(cracked, 8, 22)));

    page->dislike(*page->rightButton());
    frames(1.1);
    EXPECT_EQ(page->heartLayer().superlayer(), &page->iconView()->layer());
    EXPECT_EQ(page->iconView()->layer().sublayers().front().get(), &page->heartLayer()) << "back under the halves";
    EXPECT_DOUBLE_EQ(page->breakLineLayer().strokeEnd(), 0);
    frames(3);
    EXPECT_FALSE(page->isRotated());
    EXPECT_NEAR(page->leftHeartLayer().rotation(), 0, 1e-9);
    EXPECT_TRUE(isRed(at(icon(), onCrack.x, onCrack.y))) << "healed";
}

// A like: the halves and crack go, the heart springs beyond 1.2 unclipped, shrinks from
// the scale-up's velocity fading with its scale, and the star springs in, its opacity
// its scale.
TEST_F(FeedbackPageTest, ALikeSwellsTheHeartAndTurnsItIntoTheStar)
{
    page->like(*page->leftButton());
    EXPECT_EQ(page->leftHeartLayer().superlayer(), nullptr);
    EXPECT_EQ(page->breakLineLayer().superlayer(), nullptr);
    double largest = 0;
    bool shrinkSeen = false;
    bool starSeen = false;
    QImage swollen;
    for (int i = 0; i < 240; ++i) {
        clock.advance(1.0 / 60);
        const double scale = page->heartLayer().scale().x;
        if (scale > largest) {
            largest = scale;
            swollen = icon();
        }
        if (auto shrink = std::dynamic_pointer_cast<platform::layers::SpringAnimation>(
                page->heartLayer().animation(FeedbackViewController::kScaleDownHeartAnimation))) {
            if (!shrinkSeen) {
                // Swapped in on the frame the swell stood at or beyond 1.2.
                shrinkSeen = true;
                EXPECT_FALSE(page->heartLayer().animation(FeedbackViewController::kScaleHeartAnimation));
                EXPECT_GE(scale, 1.2 - 1e-9);
            } else {
                EXPECT_DOUBLE_EQ(page->heartLayer().opacity(), scale) << "the heart fades with its scale";
            }
        }
        if (page->hasStarLayer() && page->starLayer().animation(FeedbackViewController::kScaleStarAnimation)) {
            starSeen = true;
            EXPECT_DOUBLE_EQ(page->starLayer().opacity(), page->starLayer().scale().x);
        }
    }
    EXPECT_TRUE(shrinkSeen);
    EXPECT_TRUE(starSeen);
    EXPECT_GT(largest, 1.2) << "beyond the target: the shrink kept the swell's velocity";
    // Drawn beyond the icon's 32 × 30 box at its largest: nothing clips it.
    EXPECT_TRUE(isRed(at(swollen, -1, 22)));
    // Taken away the frame it reached nothing, perhaps just beyond; invisible either way.
    EXPECT_NEAR(page->heartLayer().scale().x, 0, 0.1);
    EXPECT_LE(page->heartLayer().opacity(), 0.1);
    EXPECT_NEAR(page->starLayer().scale().x, 1, 1e-9);
    EXPECT_DOUBLE_EQ(page->starLayer().opacity(), 1);
    EXPECT_FALSE(page->didReachToValue());
    const QImage star = icon();
    EXPECT_GT(qRed(at(star, 16, 16)), 230);
    EXPECT_GT(qGreen(at(star, 16, 16)), 160) << "the yellow star";
}

} // namespace
