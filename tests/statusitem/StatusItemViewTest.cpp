/*
 * Drives the status bar item with synthetic mouse events, a manual clock and a fake tray, and
 * checks the highlight, the reported drags, the layout and the drawn pixels. Gesture tests move
 * the shared fake pointer before they send an event, because drag distances are measured from the
 * pointer and not from the event. Layout tests set title and visibility, size the item and lay it
 * out, in that order, before they read frames. Several tests compare a remembered result with one
 * worked out afresh, so they hold whatever font the machine has.
 */
#include "statusitem/QuilloryStatusItemView.h"
#include "statusitem/StatusItemImages.h"
#include "statusitem/StatusItemViewManager.h"
#include "statusitem/TextLabelView.h"

#include "platform/ui/LayoutEngine.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/Window.h"
#include "support/ManualClockFixture.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

using platform::graphics::Point;
using platform::graphics::Rect;
using platform::ui::MouseEvent;
using namespace quillory;

namespace {

// Keeps the event types in order of arrival, so a test can check the total as well as the count of
// one type. Positions are not recorded.
struct RecordingDelegate : QuilloryStatusItemViewDelegate {
    std::vector<MouseEvent::Type> calls;
    void didMouseDown(const MouseEvent& e) override { calls.push_back(e.type); }
    void didMouseDragged(const MouseEvent& e) override { calls.push_back(e.type); }
    void didMouseUp(const MouseEvent& e) override { calls.push_back(e.type); }
    int count(MouseEvent::Type t) const { return int(std::count(calls.begin(), calls.end(), t)); }
};

// Views are locals of the test bodies, so they are gone before the delegate and the pointer, which
// the fixture holds.
class StatusItemViewTest : public testsupport::ManualClockTest {
protected:
    // The location defaults to the origin for events whose place in the window plays no part in
    // the test.
    static MouseEvent event(MouseEvent::Type type, Point inWindow = {})
    {
        MouseEvent e;
        e.type = type;
        e.locationInWindow = inWindow;
        return e;
    }
    void press(QuilloryStatusItemView& v, Point at)
    {
        pointer.position = at;
        // The window location differs from the pointer on purpose: a press at (1000, 1070) reports
        // (0, 10), while drags report (0, 0). A view that measured from window locations would see
        // 10 points on each drag and fail the threshold test at its first step.
        v.mouseDown(event(MouseEvent::Type::LeftMouseDown, Point(at.x - 1000, 10)));
    }
    void drag(QuilloryStatusItemView& v, Point to)
    {
        pointer.position = to;
        v.mouseDragged(event(MouseEvent::Type::LeftMouseDragged));
    }
    // Renders the image view alone at one pixel per point, so a comparison sees the icon and
    // nothing of the surrounding view.
    QImage shownImage(QuilloryStatusItemView& v) { return v.imageView()->renderToImage(1.0); }

    platform::ui::FakePointer pointer;
    // Must stay below the pointer: members are built in order of declaration and destroyed in
    // reverse, so the pointer exists for as long as the scope refers to it.
    platform::ui::ScopedPointer pointerScope{pointer};
    RecordingDelegate delegate;
};

TEST_F(StatusItemViewTest, ReportsOnlyDragsBeyondTheThresholdFromThePressPoint)
{
    StatusItemViewManager container;
    auto& view = container.statusItemView();
    view.setDelegate(&delegate);
    press(view, Point(1000, 1070));
    EXPECT_TRUE(container.highlighted());
    drag(view, Point(1006, 1070));
    EXPECT_EQ(delegate.count(MouseEvent::Type::LeftMouseDragged), 0) << "exactly 6 points is not beyond";
    EXPECT_TRUE(container.highlighted());
    // A hundredth of a point past the limit is enough, so the comparison is a strict greater-than
    // with no rounding to whole points.
    drag(view, Point(1006.01, 1070));
    EXPECT_EQ(delegate.count(MouseEvent::Type::LeftMouseDragged), 1);
    EXPECT_FALSE(container.highlighted()) << "the first drag past the threshold ends the highlight";
    drag(view, Point(1000, 1000));
    EXPECT_EQ(delegate.count(MouseEvent::Type::LeftMouseDragged), 2);
    // The distance counts from the press point, not from the last drag. This position is about 4.2
    // points from (1000, 1070) but about 67 from the previous one, so measuring between drags
    // would report it.
    drag(view, Point(1003, 1067));
    EXPECT_EQ(delegate.count(MouseEvent::Type::LeftMouseDragged), 2) << "back within 6 points";
    // The release is reported although the last drag was held back: the threshold filters drags
    // alone.
    view.mouseUp(event(MouseEvent::Type::LeftMouseUp));
    EXPECT_EQ(delegate.count(MouseEvent::Type::LeftMouseUp), 1);
}

TEST_F(StatusItemViewTest, HeldPressClearsTheHighlightAfterAThirdOfASecondAndAClickKeepsIt)
{
    StatusItemViewManager container;
    auto& view = container.statusItemView();
    ASSERT_TRUE(view.imageView());
    // Taken before the press as the reference; the icon has to return to exactly these pixels once
    // the highlight ends.
    const auto normal = shownImage(view);
    press(view, Point(1000, 1070));
    EXPECT_TRUE(view.highlighted());
    EXPECT_NE(shownImage(view), normal);
    // Sets the active state during the press, so that the end of the highlight has something to
    // clear.
    view.setToggleState(true);
    // The timer armed by the press must have fired by 0.31 s. Time passes through the manual
    // clock, so the test does not wait.
    clock.advance(0.31);
    EXPECT_FALSE(container.highlighted());
    EXPECT_FALSE(view.toggleState()) << "clearing the highlight ends the active state";
    EXPECT_EQ(shownImage(view), normal);
    view.mouseUp(event(MouseEvent::Type::LeftMouseUp));

    press(view, Point(1000, 1070));
    clock.advance(0.1);
    // The release at 0.1 s has to cancel the pending timer. Were it still armed, the further
    // second on the clock would run it and drop the highlight.
    view.mouseUp(event(MouseEvent::Type::LeftMouseUp));
    clock.advance(1.0);
    EXPECT_TRUE(container.highlighted()) << "a quick click stays highlighted";
}

// Without a container there is nothing to hold the highlight, so a press must neither set one nor
// arm its timer. The press, a drag of 90 points and the release still make three calls.
TEST_F(StatusItemViewTest, ViewOutsideAContainerStillReportsEverything)
{
    QuilloryStatusItemView view(Rect(0, 0, 21, 21));
    view.setDelegate(&delegate);
    press(view, Point(10, 10));
    drag(view, Point(10, 100));
    view.mouseUp(event(MouseEvent::Type::LeftMouseUp));
    EXPECT_EQ(delegate.calls.size(), 3u);
    EXPECT_FALSE(view.highlighted());
    EXPECT_EQ(clock.pendingTaskCount(), 0u) << "no highlight timer armed";
}

TEST_F(StatusItemViewTest, IconImagesForRestHighlightAndActiveDiffer)
{
    QuilloryStatusItemView view(Rect(0, 0, 21, 21));
    // Both images come from the same view, so the toggle state is the one thing that can make them
    // differ.
    const QImage rest = view.renderToImage(1.0);
    view.setToggleState(true);
    const QImage active = view.renderToImage(1.0);
    EXPECT_NE(rest, active);
    // The dial's ring shows at the bottom of the icon in both.
    EXPECT_GT(qAlpha(rest.pixel(10, 18)), 100);
    EXPECT_GT(qAlpha(active.pixel(10, 18)), 100);
}

TEST_F(StatusItemViewTest, CountdownTitleWidthIsSteadyAndHideable)
{
    StatusItemViewManager container;
    ASSERT_TRUE(container.textFieldWidthConstraint());
    container.setTitle(QStringLiteral("1h 11m"));
    const double ones = container.textFieldWidthConstraint()->constant();
    // Both titles have the pattern of one digit, h, two digits, m. Ones may be narrower than
    // eights in a proportional font, so a width taken from the real digits could make the item
    // jump as the countdown runs.
    container.setTitle(QStringLiteral("8h 48m"));
    EXPECT_EQ(container.textFieldWidthConstraint()->constant(), ones) << "same digit count, same width";
    EXPECT_GT(ones, 20);
    // Hiding works by setting the width constraint to zero. The text stays in the field, which the
    // check of the string below confirms.
    container.setShowTitle(false);
    EXPECT_EQ(container.textFieldWidthConstraint()->constant(), 0);
    EXPECT_EQ(container.textField().stringValue(), QStringLiteral("8h 48m"));
    container.layoutSubtreeIfNeeded();
    EXPECT_DOUBLE_EQ(container.statusItemView().frame().width(), 21);
    // Assigning a title turns the text on again. Code that wants a new title to stay hidden must
    // therefore call setShowTitle(false) after setTitle, as other tests here do.
    container.setTitle(QStringLiteral("7m"));
    EXPECT_TRUE(container.showTitle()) << "a new title shows the text again";
    EXPECT_GT(container.textFieldWidthConstraint()->constant(), 0);
}

// The countdown changes the text's width and the tray the slot: the item that keeps its
// solver between passes lays out as one that builds a new solver for each.
TEST_F(StatusItemViewTest, KeptLayoutSolverGivesTheFramesOfAFreshOne)
{
    StatusItemViewManager kept;
    StatusItemViewManager fresh;
    const QString titles[] = {QStringLiteral("1h 0m"), QStringLiteral("59m"), QStringLiteral("10m"), QStringLiteral("9m"),
                              QStringLiteral("59s"), QStringLiteral("5s"), QStringLiteral("23h 59m"), QStringLiteral("2d 1h")};
    const double heights[] = {22, 22, 24, 16, 28};
    // The counters are static and may already hold passes from other tests, so the check at the
    // end uses the difference from this point.
    const auto before = platform::ui::LayoutEngine::counters();
    for (int round = 0; round < 40; ++round) {
        // Steps of 5 through 8 titles visit each title before any repeats: 0, 5, 2, 7, 4, 1, 6, 3.
        // The height moves on every third round, so some rounds change the text alone and others
        // the slot as well.
        const QString& title = titles[(round * 5) % std::size(titles)];
        const double height = heights[(round / 3) % std::size(heights)];
        for (StatusItemViewManager* item : {&kept, &fresh}) {
            if (item == &fresh)
                platform::ui::LayoutEngine::discardKeptSolvers(fresh);
            item->setTitle(title);
            // Hides the text in rounds 6, 13, 20, 27 and 34, which puts the zero-width case
            // between ordinary ones. It has to follow setTitle, which shows the text again.
            item->setShowTitle(round % 7 != 6);
            item->setFrame(Rect(0, 0, std::ceil(item->fittingWidth()), height));
            // Discarded a second time because asking for the fitting width may itself leave a
            // solver behind. The layout pass below would then reuse it, and the comparison would
            // no longer be against a fresh one.
            if (item == &fresh)
                platform::ui::LayoutEngine::discardKeptSolvers(fresh);
            item->layoutSubtreeIfNeeded();
        }
        EXPECT_EQ(kept.frame(), fresh.frame()) << round;
        EXPECT_EQ(kept.statusItemView().frame(), fresh.statusItemView().frame()) << round;
        EXPECT_EQ(kept.textField().frame(), fresh.textField().frame()) << round;
    }
    // Shows that solvers were in fact reused. Without this check the frames would also agree if
    // both items built a new solver each time.
    EXPECT_GT(platform::ui::LayoutEngine::counters().reused - before.reused, 20);
}

TEST_F(StatusItemViewTest, PressOnTextAndRightClickRunTheAction)
{
    StatusItemViewManager container;
    int actions = 0;
    container.actionClosure = [&] { ++actions; };
    container.setTitle(QStringLiteral("12m"));
    container.setFrameSize(container.fittingSize()); // as the status item sizes it
    container.layoutSubtreeIfNeeded();
    const Rect icon = container.statusItemView().frame();
    // The text lies to the left of the icon. The icon has to start beyond x = 5 so that the press
    // at x = 2 below lands on the text.
    ASSERT_GT(icon.minX(), 5);
    container.mouseDown(event(MouseEvent::Type::LeftMouseDown, Point(2, 10)));
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(container.highlighted());
    EXPECT_EQ(clock.pendingTaskCount(), 0u) << "a press on the text starts no gesture";
    // A right press on the icon runs the action at once, like a press on the text, and the
    // highlight left by that earlier press is gone afterwards.
    container.rightMouseDown(event(MouseEvent::Type::RightMouseDown, Point(icon.midX(), 10)));
    EXPECT_EQ(actions, 2);
    EXPECT_FALSE(container.highlighted());
}

// The tray decides the slot: square or as wide as asked, 16 to 48 px high, at one or two
// device pixels per point. The glyph fills the same share of every slot, centred, and a
// press anywhere in the slot lands on the icon.
TEST_F(StatusItemViewTest, GlyphFitsAndCentresInEverySlotTheTrayGives)
{
    struct Slot {
        double width, height, ratio;
    };
    // The widths include those the item asks for itself, such as 15 for a height of 16 and 23 for
    // 24, and square slots that are wider than asked.
    for (const Slot slot : {Slot{21, 22, 1}, Slot{15, 16, 1}, Slot{16, 16, 1}, Slot{23, 24, 1}, Slot{24, 24, 1},
                            Slot{32, 32, 1}, Slot{31, 32, 2}, Slot{48, 48, 1}, Slot{46, 48, 1}, Slot{48, 48, 2}}) {
        SCOPED_TRACE(testing::Message() << slot.width << "x" << slot.height << " @" << slot.ratio);
        StatusItemViewManager container;
        // The icon keeps the proportion 21 to 22, rounded to whole points: a height of 16 gives
        // 15.27 and so 15, a height of 32 gives 30.55 and so 31.
        EXPECT_EQ(StatusItemViewManager::iconWidthForHeight(slot.height), std::round(slot.height * 21 / 22));
        container.setFrame(Rect(0, 0, slot.width, slot.height));
        container.layoutSubtreeIfNeeded();
        const Rect icon = container.statusItemView().frame();
        EXPECT_EQ(icon, Rect(0, 0, slot.width, slot.height)) << "the icon takes the whole slot";
        // Three corners, each half a point inside the edge, and the middle. The transparent margin
        // around the glyph has to take presses too.
        for (const Point p : {Point(0.5, 0.5), Point(slot.width - 0.5, slot.height - 0.5), Point(0.5, slot.height - 0.5),
                              Point(slot.width / 2, slot.height / 2)})
            EXPECT_EQ(container.hitTest(p), &container.statusItemView()) << "a press at " << p.x << "," << p.y;

        const QImage image = container.renderToImage(slot.ratio);
        ASSERT_EQ(image.width(), int(slot.width * slot.ratio));
        // Grows to the bounding box of the pixels that are more than half opaque, so soft edges do
        // not widen it. It starts as a null rectangle, which stays empty if nothing is drawn.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << "no glyph drawn";
        // The dial is 16 of the glyph's 21 points, the glyph 21 of a 22-point bar.
        const double dial = slot.height * 16.0 / 22.0 * slot.ratio;
        // The tighter side sets the scale. In the 15 x 16 slot the height would allow a dial of
        // 11.64 pixels but the width only 11.43. The 2-pixel tolerance covers the smoothed edges.
        EXPECT_NEAR(ink.width(), std::min(dial, slot.width * 16.0 / 21.0 * slot.ratio), 2.0) << "scaled, not cut";
        EXPECT_NEAR(ink.height(), std::min(dial, slot.width * 16.0 / 21.0 * slot.ratio), 2.0);
        // QRect's right and bottom are the last pixels inside it, hence the extra 1 when the
        // margin on the far side is worked out.
        const int left = ink.left(), right = image.width() - 1 - ink.right();
        const int top = ink.top(), bottom = image.height() - 1 - ink.bottom();
        // Allows a difference of 2 pixels at ratio 1 and 3 at ratio 2, since an odd number of
        // spare pixels cannot be split evenly.
        EXPECT_LE(std::abs(left - right), 1 + int(slot.ratio)) << "centred across: " << left << " and " << right;
        EXPECT_LE(std::abs(top - bottom), 1 + int(slot.ratio)) << "centred up and down: " << top << " and " << bottom;
    }
}

// The glyph and the countdown at rest take the colour the tray asks for, and the theme's
// again without it; the highlight keeps them white.
TEST_F(StatusItemViewTest, GlyphTakesTheTraysColour)
{
    auto fake = std::make_unique<platform::x11::FakeSystemTray>();
    // The bar takes ownership of the fake in the next line, so a plain pointer is kept to go on
    // changing the tray's state.
    auto* tray = fake.get();
    platform::ui::StatusBar bar(std::move(fake));
    tray->setManager(true);
    auto item = bar.statusItem(platform::ui::StatusItem::variableLength);
    platform::ui::Window window(Rect(0, 0, 21, 22), platform::ui::WindowStyle::borderless);
    window.setContentView(std::make_unique<StatusItemViewManager>(Rect(0, 0, 21, 22)));
    // The window owns the view. The cast holds because the content view was set to this very type
    // in the line before.
    auto& container = *static_cast<StatusItemViewManager*>(window.contentView());
    item->setWindow(&window);
    container.statusItemView().setStatusItem(item.get());

    // The most opaque pixel's colour.
    auto inkColour = [&] {
        const QImage image = container.statusItemView().renderToImage(1.0);
        QRgb best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                    best = image.pixel(x, y);
        // The colour read from a faint pixel is inexact, so a glyph without a nearly opaque pixel
        // yields an invalid colour. The assertion on the theme's colour would stop the test there.
        return qAlpha(best) > 200 ? QColor(qRed(best), qGreen(best), qBlue(best)) : QColor();
    };
    // The countdown beside it follows the same colour.
    container.setTitle(QStringLiteral("1h 5m"));
    container.setShowTitle(false); // the icon keeps the whole slot
    // An empty result means that the text carries no colour of its own and the field's applies.
    // This is how the test tells the theme's colour from one the tray set.
    auto textColour = [&] { return container.textField().attributedStringValue().attributesAt(0).foregroundColor; };
    const QColor theme = inkColour();
    ASSERT_TRUE(theme.isValid());
    EXPECT_EQ(textColour(), std::nullopt) << "the theme's text colour";
    tray->setForegroundColor(platform::x11::RgbColor{255, 0, 0});
    EXPECT_EQ(inkColour(), QColor(255, 0, 0));
    EXPECT_EQ(textColour(), platform::graphics::Color::rgb(1, 0, 0));
    container.setHighlighted(true);
    EXPECT_EQ(inkColour(), QColor(Qt::white)) << "the highlight's glyph stays white";
    EXPECT_EQ(textColour(), platform::graphics::Color::white());
    // The tray's colour has to come back when the highlight ends, although the tray does not
    // announce it again.
    container.setHighlighted(false);
    EXPECT_EQ(textColour(), platform::graphics::Color::rgb(1, 0, 0));
    tray->setForegroundColor(std::nullopt);
    EXPECT_EQ(inkColour(), theme);
    EXPECT_EQ(textColour(), std::nullopt);
    container.statusItemView().setStatusItem(nullptr);
    // The window is declared after the item and is therefore destroyed first. The links between
    // item, view and window are cut here while all of them still exist.
    item->setWindow(nullptr);
}

// Whether this process opened the font database (fontconfig's caches) or a font file.
bool fontsLoaded()
{
    // Linux lists here the files mapped into the process, so a mapped font shows up by its path
    // whichever library opened it.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // If the list can't be read the answer is yes, so that the test for the icon alone fails
    // rather than passes without having looked.
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray& line : maps.readAll().split('\n'))
        for (const char* mark : {".cache-", ".ttf", ".otf", ".ttc", ".pfb", ".pcf"})
            if (line.contains(mark))
                return true;
    return false;
}

// Until a timer runs the item shows its icon alone and writes nothing, so it leaves the
// fonts unloaded: they are a good part of what the program would hold at rest. Each case
// runs in a fresh process, since an earlier test may have loaded them.
TEST(StatusItemFontsTest, AnIconAloneLoadsNoFont)
{
    // The threadsafe style starts the test program anew for each case. A plain fork would inherit
    // the fonts its parent had already mapped.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto layOutAndDraw = [](const QString& title) {
        StatusItemViewManager container;
        container.setTitle(title);
        // Showing is requested for the empty title as well, so it is the empty text, and not a
        // hidden field, that has to keep the fonts out.
        container.setShowTitle(true);
        container.setFrameSize(container.fittingSize()); // as the status item sizes it
        container.layoutSubtreeIfNeeded();
        const QImage image = container.renderToImage(1.0);
        // Leaves at once, without destructors or exit handlers. The code carries the result: 2 for
        // no image, 1 for fonts loaded, 0 for none.
        std::_Exit(image.isNull() ? 2 : fontsLoaded() ? 1 : 0);
    };
    EXPECT_EXIT(layOutAndDraw(QString()), testing::ExitedWithCode(0), "") << "the icon alone loaded the fonts";
    // The counter-check: a written countdown must be detected, otherwise the 0 above could come
    // from a search that finds nothing.
    EXPECT_EXIT(layOutAndDraw(QStringLiteral("5m")), testing::ExitedWithCode(1), "") << "a countdown is written";
}

TEST(StatusItemMeasureTest, MeasuringEndsForAnyText)
{
    // Runs from the empty text to 200 digits, far beyond a real countdown, so that measuring has
    // to cope with both ends.
    for (const QString& s : {QString(), QStringLiteral("0"), QStringLiteral("23h 59m"), QString(200, QLatin1Char('8'))}) {
        platform::ui::AttributedString text(s);
        const double w = StatusItemViewManager::measuredWidth(text);
        EXPECT_EQ(w, std::ceil(w));
        // The width is a whole number and at least the natural one, so rounding does not take away
        // room the text needs.
        EXPECT_GE(w, platform::ui::TextLine::measure(text, platform::graphics::Font::menuBar()).width);
    }
}

} // namespace

TEST_F(StatusItemViewTest, TheCountdownTextIsARightAlignedParagraphAtLeast19High)
{
    StatusItemViewManager container;
    const platform::ui::AttributedString text = container.attributedCountdownText(QStringLiteral("5m"));
    const auto paragraph = text.attributesAt(0).paragraph;
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->alignment, platform::graphics::TextAlignment::Right);
    EXPECT_EQ(paragraph->minimumLineHeight, 19.0);

    // The paragraph, not the field, puts the text at the right end of a wide field.
    quillory::TextLabelView field(platform::graphics::Rect(0, 0, 120, 22));
    field.setFont(platform::graphics::Font::menuBar());
    field.setAttributedStringValue(text);
    const QImage image = field.renderToImage(1.0);
    // Counts the solid pixels on either side of the middle, x = 60. The left half has to be empty,
    // and the count on the right shows that text was drawn at all.
    int left = 0, right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 128)
                (x < 60 ? left : right) += 1;
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 10);

    // A small font still takes a 19-point line.
    platform::ui::TextAttributes small;
    small.font = platform::graphics::Font::system(8);
    small.paragraph = platform::graphics::ParagraphStyle{platform::graphics::TextAlignment::Right, 19.0};
    EXPECT_GE(platform::ui::TextLine::measure(platform::ui::AttributedString(QStringLiteral("5m"), small),
                                              platform::graphics::Font::system(8))
                  .height,
              19.0);
}

TEST_F(StatusItemViewTest, TheRememberedStableWidthIsTheMeasuredOne)
{
    StatusItemViewManager container;
    // "8h 48m" has the digit pattern of "1h 11m", so it can be answered with the width remembered
    // for that title. The last entry asks for the first one again.
    for (const char* title : {"1h 11m", "8h 48m", "59s", "5s", "1h 5m", "10h 0m", "1h 11m"}) {
        // The highlight changes the colour of the text. A width remembered for one colour has to
        // be right for the other too.
        for (bool highlighted : {false, true}) {
            container.setHighlighted(highlighted);
            const auto text = container.attributedCountdownText(QString::fromLatin1(title));
            EXPECT_EQ(StatusItemViewManager::stableWidth(text), StatusItemViewManager::measureStableWidth(text))
                << title << (highlighted ? " highlighted" : "");
        }
    }
    EXPECT_LT(StatusItemViewManager::stableWidth(container.attributedCountdownText(QStringLiteral("5s"))),
              StatusItemViewManager::stableWidth(container.attributedCountdownText(QStringLiteral("59s"))))
        << "another digit pattern, another width";

    // The same pattern in a larger font is remembered apart.
    platform::ui::TextAttributes large;
    // The digits match the first title above and only the font differs, so a memory keyed on the
    // pattern alone would return the small font's width.
    large.font = platform::graphics::Font::system(30);
    const platform::ui::AttributedString big(QStringLiteral("1h 11m"), large);
    EXPECT_EQ(StatusItemViewManager::stableWidth(big), StatusItemViewManager::measureStableWidth(big));
    EXPECT_GT(StatusItemViewManager::stableWidth(big),
              StatusItemViewManager::stableWidth(container.attributedCountdownText(QStringLiteral("1h 11m"))));
}

TEST_F(StatusItemViewTest, ALabelRelaysOutOnlyWhenItsTextChangesSize)
{
    // The countdown's next minute mostly keeps the size: the field then only repaints.
    platform::ui::View container(Rect(0, 0, 200, 22));
    auto& field = container.addSubview(std::make_unique<TextLabelView>());
    field.setFont(platform::graphics::Font::menuBar());
    // Settles the first layout, so that a request seen later stems from a change of text.
    container.layoutSubtreeIfNeeded();
    StatusItemViewManager item;
    platform::ui::AttributedString previous = field.attributedStringValue();
    // Gives the same text in another colour: its size is unchanged, so it has to repaint without
    // asking for a layout.
    const auto white = [&](const char* title) {
        auto text = item.attributedCountdownText(QString::fromLatin1(title));
        text.setForegroundColor(platform::graphics::Color::white(), 0, text.length());
        return text;
    };
    for (const auto& text : {item.attributedCountdownText(QStringLiteral("1h 11m")), white("1h 11m"),
                             item.attributedCountdownText(QStringLiteral("1h 10m")),
                             item.attributedCountdownText(QStringLiteral("59s")), platform::ui::AttributedString()}) {
        // Works out the expected size independently of the field, rounded up to whole points, so
        // the test needs no fixed widths.
        const auto ceiled = [&](const platform::ui::AttributedString& t) {
            if (t.isEmpty()) // asks for no height, so no font is loaded for it
                return platform::graphics::Size(0, platform::ui::noIntrinsicMetric);
            const auto s = platform::ui::TextLine::measure(t, field.font());
            return platform::graphics::Size(std::ceil(s.width), std::ceil(s.height));
        };
        const auto measured = ceiled(text);
        const auto before = ceiled(previous);
        // Clears both flags left by the previous round. Whatever is set after the assignment was
        // then set by that assignment.
        container.layoutSubtreeIfNeeded();
        field.setNeedsDisplay(false);
        field.setAttributedStringValue(text);
        EXPECT_EQ(field.intrinsicContentSize(), measured) << text.string().toStdString();
        // Checks both directions: a changed size must request a layout and an unchanged one must
        // not. Whether "1h 10m" is as wide as "1h 11m" depends on the font, so the expectation is
        // measured.
        EXPECT_EQ(container.needsLayout(), measured != before) << text.string().toStdString();
        EXPECT_TRUE(field.needsDisplay()) << text.string().toStdString();
        previous = text;
    }
}

TEST_F(StatusItemViewTest, TheRememberedFittingWidthIsTheSolvedOne)
{
    // Asked again for sizes it met before (the next hour's patterns, a slot it had), the
    // item answers from memory; every answer must be what the layout would say now.
    StatusItemViewManager container;
    struct Step {
        const char* title;
        double height;
        bool shown;
    };
    // "1h 10m" returns at the same height, then at 30, then hidden. The remembered width must
    // therefore depend on height and visibility as well as on the text.
    for (const Step& step : {Step{"1h 10m", 22, true}, Step{"1h 9m", 22, true}, Step{"1h", 22, true},
                             Step{"59m", 22, true}, Step{"1h 10m", 22, true}, Step{"1h 10m", 30, true},
                             Step{"1h 10m", 22, false}, Step{"1h 9m", 22, true}, Step{"", 22, true}}) {
        SCOPED_TRACE(std::string(step.title) + " " + std::to_string(step.height) + (step.shown ? "" : " hidden"));
        container.setFrame(Rect(0, 0, 100, step.height));
        container.setTitle(QString::fromLatin1(step.title));
        // Follows setTitle, which would otherwise show the text again and undo the hidden step.
        container.setShowTitle(step.shown);
        const double remembered = container.fittingWidth();
        EXPECT_EQ(remembered, container.fittingSize().width);
        // Asked once more after fittingSize, which must not have changed the remembered answer.
        EXPECT_EQ(container.fittingWidth(), remembered);
    }
}
