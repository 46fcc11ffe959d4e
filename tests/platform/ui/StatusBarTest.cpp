#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QRasterWindow>

#include <gtest/gtest.h>

using platform::graphics::Rect;
using namespace platform::ui;
using platform::x11::FakeSystemTray;
using platform::x11::PixelRect;
using platform::x11::PixelSize;

namespace {

// A headless status bar: the tray is a fake, the window an offscreen Qt window.
class StatusBarTest : public ::testing::Test {
protected:
    StatusBarTest()
    {
        screens.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("primary")}};
        auto fake = std::make_unique<FakeSystemTray>();
        tray = fake.get();
        bar = std::make_unique<StatusBar>(std::move(fake));
    }

    std::unique_ptr<StatusItem> makeItem(bool withTray, double contentWidth = 24)
    {
        tray->setManager(withTray);
        auto item = bar->statusItem(StatusItem::variableLength);
        item->setContentWidth(contentWidth);
        item->onDidMove = [this] { ++moves; };
        item->onGrantedWidthChanged = [this](double w) { granted.push_back(w); };
        window.resize(int(contentWidth), 22);
        item->setHostWindow(&window);
        return item;
    }

    FakeScreenSource screens;
    ScopedScreenSource screenScope{screens};
    FakeSystemTray* tray = nullptr;
    std::unique_ptr<StatusBar> bar;
    QRasterWindow window;
    int moves = 0;
    std::vector<double> granted;
};

TEST_F(StatusBarTest, DocksInTheTrayAskingForTheContentWidth)
{
    tray->grantPolicy = [](PixelSize wanted) { return PixelSize{wanted.width, 26}; };
    auto item = makeItem(true);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Tray);
    EXPECT_EQ(tray->dockRequests(), 1);
    EXPECT_EQ(tray->wantedSize(), (PixelSize{24, 22}));
    EXPECT_EQ(item->grantedWidth(), 24);
    EXPECT_EQ(bar->thickness(), 26); // the tray's height, once docked
    // A tray must map the window itself (trayer sizes mapped windows at one pixel).
    EXPECT_FALSE(window.isVisible());
}

TEST_F(StatusBarTest, ARefusedWidthIsReported)
{
    tray->grantPolicy = [](PixelSize wanted) { return PixelSize{1, wanted.height}; };
    auto item = makeItem(true, 60);
    EXPECT_EQ(item->wantedWidth(), 60);
    EXPECT_EQ(item->grantedWidth(), 1);
    ASSERT_FALSE(granted.empty());
    EXPECT_EQ(granted.back(), 1);
    // The tray later gives what was asked.
    tray->grant(PixelRect{1800, 1, 60, 22});
    EXPECT_EQ(item->grantedWidth(), 60);
    EXPECT_EQ(granted.back(), 60);
}

TEST_F(StatusBarTest, ContentWidthChangesAskTheTrayAgain)
{
    auto item = makeItem(true, 24);
    item->setContentWidth(80);
    EXPECT_EQ(tray->wantedSize().width, 80);
    item->setLength(30); // a fixed length wins over the content
    EXPECT_EQ(tray->wantedSize().width, 30);
}

TEST_F(StatusBarTest, WithoutATrayStandsAsAStripAtTheTopRightOfThePrimaryScreen)
{
    auto item = makeItem(false);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Strip);
    EXPECT_TRUE(window.isVisible());
    const auto rect = item->screenRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->maxY(), 1080);   // touches the top edge (y-up)
    EXPECT_EQ(rect->height(), 22);
    EXPECT_EQ(rect->width(), 24);
    EXPECT_GT(rect->minX(), 1800);
    EXPECT_EQ(item->grantedWidth(), 24);
    EXPECT_EQ(bar->thickness(), StatusBar::defaultThickness);
}

TEST_F(StatusBarTest, MovesIntoATrayThatAppearsAndBackToTheStripWhenItGoes)
{
    auto item = makeItem(false);
    tray->grant(PixelRect{1700, 2, 24, 22}); // where the coming tray will put it
    tray->setManager(true);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Tray);
    EXPECT_EQ(tray->dockRequests(), 1);
    EXPECT_FALSE(window.isVisible()); // unmapped again for the tray to map
    EXPECT_EQ(moves, 1);

    tray->setManager(false);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Strip);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(moves, 2);

    // A restarted tray gets a fresh dock request.
    tray->setManager(true);
    EXPECT_EQ(tray->dockRequests(), 2);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Tray);
}

TEST_F(StatusBarTest, ReportsAMoveOncePerChangeOfTheItemsRectangle)
{
    auto item = makeItem(true);
    tray->grant(PixelRect{1800, 1, 24, 22});
    const int before = moves;
    tray->grant(PixelRect{1770, 1, 24, 22}); // another icon came in before ours
    EXPECT_EQ(moves, before + 1);
    tray->grant(PixelRect{1770, 1, 24, 22}); // the same geometry told again
    item->checkForMove();                     // and a drag event checking
    EXPECT_EQ(moves, before + 1);
    ASSERT_TRUE(item->screenRect());
    EXPECT_EQ(*item->screenRect(), Rect(1770, 1057, 24, 22));
}

TEST_F(StatusBarTest, ItemLocatesTheMainScreenAndForgetsItWhenGone)
{
    screens.screens.push_back({QRect(1920, 0, 1280, 1024), 1.0, QStringLiteral("side")});
    {
        auto item = makeItem(true);
        tray->grant(PixelRect{3000, 0, 24, 22});
        EXPECT_EQ(Screens::main()->name, QStringLiteral("side"));
    }
    EXPECT_EQ(Screens::main()->name, QStringLiteral("primary"));
}

// The edge comes from the strut of the bar holding the tray, else from where the icon is;
// the strip stands at the top.
TEST_F(StatusBarTest, KnowsTheEdgeItsBarStandsOn)
{
    using Side = platform::x11::TrayPanel::Side;
    struct Case {
        const char* what;
        PixelRect icon;
        std::optional<platform::x11::TrayPanel> panel;
        ScreenEdge edge;
    };
    const Case cases[] = {
        {"trayer at the top, no strut", PixelRect{1898, 1, 22, 22}, std::nullopt, ScreenEdge::Top},
        {"a bottom panel's strut", PixelRect{1800, 1050, 24, 24}, platform::x11::TrayPanel{{0, 1040, 1920, 40}, Side::Bottom},
         ScreenEdge::Bottom},
        {"the strut wins over the position", PixelRect{1898, 500, 22, 22},
         platform::x11::TrayPanel{{0, 1040, 1920, 40}, Side::Bottom}, ScreenEdge::Bottom},
        {"no strut, at the bottom", PixelRect{900, 1057, 22, 22}, platform::x11::TrayPanel{{0, 1050, 1920, 30}, {}},
         ScreenEdge::Bottom},
        {"no strut, on the left", PixelRect{2, 500, 22, 22}, std::nullopt, ScreenEdge::Left},
        {"a right panel's strut", PixelRect{1890, 10, 24, 24}, platform::x11::TrayPanel{{1880, 0, 40, 1080}, Side::Right},
         ScreenEdge::Right},
    };
    auto item = makeItem(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tray->setPanel(c.panel);
        tray->grant(c.icon);
        EXPECT_EQ(item->edge(), c.edge);
        ASSERT_TRUE(item->screenRect());
        EXPECT_EQ(Screens::edgeFor(*item->screenRect()), c.edge) << "what windows hung from the item see";
    }
    tray->setManager(false);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Strip);
    EXPECT_EQ(item->edge(), ScreenEdge::Top);
}

// Trays that size icons by their hints get asked for a slot as thick as their bar.
TEST_F(StatusBarTest, AsksForASlotAsThickAsTheBar)
{
    using Side = platform::x11::TrayPanel::Side;
    auto item = makeItem(true);
    EXPECT_EQ(tray->wantedSize(), (PixelSize{24, 22}));
    struct Case {
        platform::x11::TrayPanel panel;
        int height;
        int border; // where the tray puts our icon in its bar
    };
    const Case cases[] = {
        {{{1700, 0, 220, 48}, Side::Top}, 48, 0},
        {{{1700, 0, 220, 48}, Side::Top}, 46, 1},       // trayer: a pixel of border all round
        {{{0, 1056, 1920, 24}, Side::Bottom}, 22, 1},
        {{{0, 1050, 1920, 30}, Side::Bottom}, 24, 3},   // icons centred in the bar
        {{{0, 0, 1920, 12}, Side::Top}, 16, 0},         // thinner than any icon seen
        {{{0, 0, 1920, 120}, Side::Top}, 64, 0},        // thicker
        {{{1880, 0, 32, 1080}, Side::Right}, 32, 0},    // a vertical bar: its width
    };
    for (const Case& c : cases) {
        tray->setPanel(c.panel);
        tray->grant(PixelRect{c.panel.rect.x + c.border, c.panel.rect.y + c.border, 24, 22});
        EXPECT_EQ(tray->wantedSize(), (PixelSize{24, c.height})) << c.panel.rect.height;
    }
    // A tray that keeps a smaller slot of its own than the window it was given a moment
    // ago: the item fits the slot from then on.
    platform::x11::TrayPanel fixed{{0, 0, 1920, 27}, Side::Top, PixelSize{26, 22}};
    tray->setPanel(fixed);
    tray->grant(PixelRect{1783, 2, 24, 23});
    EXPECT_EQ(tray->wantedSize(), (PixelSize{26, 22})) << "the whole slot";
    tray->grant(PixelRect{1783, 2, 26, 22});
    EXPECT_EQ(tray->wantedSize(), (PixelSize{26, 22})) << "and stays there";
}

// A tray that sizes by hints but resizes its slot after our window grew is seen for a
// moment with a slot smaller than the window: once the slot catches up, the item
// narrows again when its content does.
TEST_F(StatusBarTest, ATrayLateToFollowAWiderWindowLetsItNarrowAgain)
{
    using Side = platform::x11::TrayPanel::Side;
    auto item = makeItem(true);
    platform::x11::TrayPanel bar{{1700, 0, 220, 24}, Side::Top, PixelSize{24, 22}};
    tray->setPanel(bar);
    tray->grant(PixelRect{1850, 1, 24, 22});
    item->setContentWidth(66);
    ASSERT_EQ(tray->wantedSize(), (PixelSize{66, 22}));
    tray->grant(PixelRect{1850, 1, 66, 22}); // the slot still as it was
    bar.slot = PixelSize{66, 22};
    tray->setPanel(bar);
    tray->grant(PixelRect{1808, 1, 66, 22});
    item->setContentWidth(24);
    EXPECT_EQ(tray->wantedSize(), (PixelSize{24, 22})) << "kept the wider room";
}

TEST_F(StatusBarTest, TheStripStandsInTheWorkAreaBelowATopPanel)
{
    screens.screens[0].qtWorkArea = QRect(0, 32, 1920, 1048);
    auto item = makeItem(false);
    ASSERT_EQ(item->placement(), StatusItem::Placement::Strip);
    const auto rect = item->screenRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->maxY(), 1080 - 32) << "under the panel, not beneath it";
    EXPECT_EQ(rect->maxX(), 1920 - 8);
}

TEST_F(StatusBarTest, DroppingTheHostWindowUndocksIt)
{
    auto item = makeItem(true);
    item->setHostWindow(nullptr);
    EXPECT_EQ(item->placement(), StatusItem::Placement::None);
    EXPECT_FALSE(tray->dockedWindow());
    EXPECT_FALSE(item->screenRect());
}

} // namespace

namespace {

// One of our windows with a view tree, docked: the tray maps and places it, and its
// frame follows the item, so views convert to where the icon really is on screen.
class DockedWindowTest : public StatusBarTest {};

TEST_F(DockedWindowTest, FrameFollowsTheItemAndMovesArePostedOnce)
{
    tray->setManager(true);
    auto item = bar->statusItem(StatusItem::variableLength);
    Window docked(Rect(0, 0, 24, 22), WindowStyle::borderless);
    docked.setContentView(std::make_unique<View>(Rect(0, 0, 24, 22)));
    int posted = 0;
    auto token = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        WindowNotification::didMove, &docked, [&](const auto&) { ++posted; });

    item->setWindow(&docked);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Tray);
    EXPECT_EQ(tray->wantedSize(), (PixelSize{24, 22}));
    EXPECT_TRUE(docked.isPlacedBySystem());
    EXPECT_TRUE(docked.isVisible());               // painting its content
    EXPECT_FALSE(docked.qtWindow()->isVisible());  // but mapped by the tray only

    tray->grant(PixelRect{1800, 1, 24, 22});
    EXPECT_EQ(docked.frame(), Rect(1800, 1057, 24, 22));
    View& content = *docked.contentView();
    EXPECT_EQ(content.convertRectToScreen(content.bounds()), Rect(1800, 1057, 24, 22));
    const int afterPlacing = posted;
    EXPECT_GE(afterPlacing, 1);

    tray->grant(PixelRect{1770, 1, 24, 22}); // another icon came in before ours
    EXPECT_EQ(docked.frame().origin.x, 1770);
    EXPECT_EQ(posted, afterPlacing + 1);
    item->checkForMove();                    // nothing new: nothing posted
    EXPECT_EQ(posted, afterPlacing + 1);

    // Setting a frame on a placed window never moves the native window in the tray.
    const QRect native = docked.qtWindow()->geometry();
    docked.setFrame(Rect(10, 10, 24, 22));
    EXPECT_EQ(docked.qtWindow()->geometry(), native);

    item->setWindow(nullptr);
    EXPECT_FALSE(docked.isPlacedBySystem());
    EXPECT_FALSE(docked.isVisible());
    EXPECT_FALSE(tray->dockedWindow());
}

// Without an alpha visual the icon stands on the bar's own background, read from behind
// it, and draws light on a dark bar; a tray's own colours come first; with an alpha visual
// the window is transparent and has no backdrop.
TEST_F(DockedWindowTest, StandsOnTheBarsBackgroundInTheTraysColours)
{
    auto pixels = [](std::uint32_t colour) {
        return platform::x11::PixelImage{24, 22, std::vector<std::uint32_t>(24 * 22, colour)};
    };
    struct Case {
        const char* what;
        bool alpha;
        std::optional<platform::x11::RgbColor> trayColour;
        std::uint32_t bar;
        std::optional<platform::graphics::Color> glyph;
        bool backdrop;
    };
    const auto light = platform::graphics::Color::rgb(0.94, 0.94, 0.94);
    const Case cases[] = {
        {"a black bar", false, std::nullopt, 0xff000000u, light, true},
        // Also in a dark theme, whose own white glyph would vanish there.
        {"a light bar: the light theme's label colour", false, std::nullopt, 0xffdcdad5u,
         platform::graphics::Color::system(platform::graphics::SystemColor::Label)
             .resolved(platform::graphics::Appearance::Light),
         true},
        {"the tray's colour wins", false, platform::x11::RgbColor{255, 0, 0}, 0xff000000u,
         platform::graphics::Color::rgb(1, 0, 0), true},
        {"an alpha visual: transparent, the tray's colour", true, platform::x11::RgbColor{238, 238, 238}, 0xff353535u,
         platform::graphics::Color::rgb(238 / 255.0, 238 / 255.0, 238 / 255.0), false},
        {"an alpha visual, no colours: the theme's", true, std::nullopt, 0xff353535u, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tray->setManager(true);
        tray->setAlphaVisual(c.alpha);
        auto item = bar->statusItem(StatusItem::variableLength);
        Window docked(Rect(0, 0, 24, 22), WindowStyle::borderless);
        docked.setContentView(std::make_unique<View>(Rect(0, 0, 24, 22)));
        int changes = 0;
        item->onAppearanceChanged = [&] { ++changes; };
        item->setWindow(&docked);
        tray->grant(PixelRect{1800, 1, 24, 22});
        tray->setForegroundColor(c.trayColour);
        tray->setBackground(pixels(c.bar));
        EXPECT_EQ(docked.isOpaque(), !c.alpha);
        EXPECT_EQ(item->foregroundColor(), c.glyph);
        EXPECT_EQ(!docked.backdrop().isNull(), c.backdrop);
        if (c.backdrop) {
            EXPECT_EQ(docked.backdrop().size(), QSize(24, 22));
            EXPECT_EQ(docked.backdrop().pixel(3, 3), c.bar);
        }
        if (!c.trayColour && c.glyph)
            EXPECT_EQ(changes, 1) << "a bar read changes the glyph's colour once";
        item->setWindow(nullptr);
        tray->setBackground({});
        tray->setForegroundColor(std::nullopt);
        tray->setManager(false);
    }
}

TEST_F(DockedWindowTest, WithoutATrayTheWindowStandsInTheStrip)
{
    auto item = bar->statusItem(StatusItem::variableLength);
    Window docked(Rect(0, 0, 30, 22), WindowStyle::borderless);
    item->setWindow(&docked);
    EXPECT_EQ(item->placement(), StatusItem::Placement::Strip);
    EXPECT_EQ(item->wantedWidth(), 30);
    EXPECT_TRUE(docked.qtWindow()->isVisible());
    // Top right of the primary screen, in y-up space.
    EXPECT_EQ(docked.frame().maxY(), 1080);
    EXPECT_GT(docked.frame().x(), 1920 - 60);
}

TEST_F(DockedWindowTest, AWindowGoneFirstIsForgotten)
{
    tray->setManager(true);
    auto item = bar->statusItem(StatusItem::variableLength);
    {
        Window docked(Rect(0, 0, 24, 22), WindowStyle::borderless);
        item->setWindow(&docked);
        tray->grant(PixelRect{1800, 1, 24, 22});
    }
    EXPECT_EQ(item->window(), nullptr);
    EXPECT_EQ(item->hostWindow(), nullptr);
    EXPECT_EQ(item->placement(), StatusItem::Placement::None);
    EXPECT_FALSE(tray->dockedWindow());
    tray->grant(PixelRect{1800, 1, 24, 22});
    item->checkForMove();
}

} // namespace
