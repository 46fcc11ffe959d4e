/*
 * Runs the whole list against a fake store, in a popover and on a manual clock: its height, the
 * refresh each second, removal, editing, scrolling and the contrast of its texts. A change in the
 * store reaches the list through the manager on a later turn, so tests call clock.runPosted() or
 * settle() before they read the rows. fake->calls records what was asked of the store and
 * sizes.sizes the sizes reported, and tests often clear them just before the step they measure.
 * cell(i) is null for a row scrolled out of sight.
 */
#include "ListFixture.h"

#include "platform/data/ArrayController.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/layers/Animation.h"
#include "platform/services/Appearance.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "support/Contrast.h"
#include "toolkit/ClockView.h"
#include "toolkit/TimeFormatter.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace timerlisttest;
using platform::foundation::Defaults;
using quillory::DefaultsManager;
using quillory::TableCellView;
using quillory::TableViewController;

namespace {

using ListController = ListTest;

TEST_F(ListController, SizesThePopoverForOneToThreeRows)
{
    struct Case {
        int timers;
        double height;
    };
    // One row gives 115 and each further row adds 71: 115 + 71 = 186, then 257 for three. No
    // timers count as one row, which leaves room for the empty state, and seven are held at three.
    for (const Case& c : {Case{0, 115}, Case{1, 115}, Case{2, 186}, Case{3, 257}, Case{7, 257}}) {
        fake->timers.clear();
        for (int i = 0; i < c.timers; ++i)
            addTimer(600 + i * 60);
        // Lets the work set off by the new timers finish before the sizes are cleared, so that the
        // size read below comes from updateHeight() itself.
        settle();
        sizes.sizes.clear();
        list.updateHeight();
        ASSERT_FALSE(sizes.sizes.empty()) << c.timers;
        EXPECT_DOUBLE_EQ(sizes.sizes.back().height, c.height) << c.timers;
        EXPECT_DOUBLE_EQ(sizes.sizes.back().width, TableViewController::width) << c.timers;
    }
    // Shown, the popover takes the size and more rows scroll inside it.
    show();
    EXPECT_DOUBLE_EQ(popover.contentSize().height, 257);
    // The seven timers of the last case are still in the store, so there are rows beyond the three
    // that fit.
    EXPECT_GT(table().maximumScrollOffset(), 0);
}

TEST_F(ListController, ShowsOneRowPerTimerWithItsTimesAndDescription)
{
    addTimer(42, QStringLiteral("tea"));
    addTimer(3600 + 300);
    show();
    ASSERT_EQ(table().numberOfRows(), 2);
    ASSERT_NE(cell(0), nullptr);
    EXPECT_EQ(cell(0)->timerLabel()->stringValue(), quillory::TimeFormatter::remainingTimeString(clock.now(), in(42), 3));
    EXPECT_EQ(cell(0)->descriptionTextField()->stringValue(), QStringLiteral("tea"));
    EXPECT_EQ(cell(0)->absoluteTimeLabel()->stringValue(),
              quillory::TimeFormatter::atAbsoluteTimeString(quillory::TimeFormatter::absoluteTimeString(in(42))));
    EXPECT_EQ(cell(0)->clockView()->analogClockTime(), in(42));
    EXPECT_EQ(cell(1)->descriptionTextField()->stringValue(), QString());
    // Found by the identifiers the system gives them.
    EXPECT_NE(list.view().findViewByAccessibilityIdentifier(QStringLiteral("RemindersTableView")), nullptr);
    EXPECT_NE(list.view().findViewByAccessibilityIdentifier(QStringLiteral("ActionButton")), nullptr);
    EXPECT_NE(list.view().findViewByAccessibilityIdentifier(QStringLiteral("DescriptionTextField")), nullptr);
    EXPECT_EQ(list.titleLabel()->stringValue(), platform::foundation::localized("Reminders"));
}

TEST_F(ListController, RefreshesOnlyTheVisibleRowsEverySecondWhileShown)
{
    // With a thousand timers, a refresh that went through all of them would show at once in the
    // count of calls.
    for (int i = 0; i < 1000; ++i)
        addTimer(30 + i * 60);
    show();
    settle();
    // Read from the table instead of being fixed at three, because the table may hold views for a
    // few more rows than fit.
    const int visible = int(table().rowsWithViews().size());
    ASSERT_GT(visible, 0);
    ASSERT_LE(visible, 5);

    // Cleared after settling, so the count below covers one tick of the refresh and not the
    // opening.
    fake->calls.clear();
    const int reloadsBefore = source.asked;
    clock.advance(1.0);
    clock.runPosted();
    // Each visible row read once; nothing reloaded, nothing else read.
    EXPECT_EQ(fake->calls.size(), visible);
    EXPECT_EQ(source.asked, reloadsBefore);
    // 30 s became 29 s.
    EXPECT_EQ(cell(0)->timerLabel()->stringValue(), quillory::TimeFormatter::remainingTimeString(clock.now(), fake->timers[0].dueDate, 3));

    // Closed: no refresh.
    popover.close();
    fake->calls.clear();
    // A refresh timer that outlived the closing would tick three times in this span and read the
    // store.
    clock.advance(3.0);
    clock.runPosted();
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(ListController, ReopeningLeavesExactlyOneRefreshTimer)
{
    addTimer(600);
    // If each closing left its timer running, the fourth opening would bring the reads of the
    // single row to four a second instead of one.
    for (int i = 0; i < 3; ++i) {
        show();
        popover.close();
    }
    show();
    settle();
    fake->calls.clear();
    clock.advance(1.0);
    clock.runPosted();
    EXPECT_EQ(fake->calls.size(), 1) << fake->calls.join(u',').toStdString();
    ASSERT_NE(list.updateTimer(), nullptr);
    EXPECT_TRUE(list.updateTimer()->isValid());
}

TEST_F(ListController, ARowFallingDueShowsAgoAtOnceButItsColoursOnlyAfterAReload)
{
    // Due in 1.5 s while the clock moves on by 2 s, so the timer passes its due date between two
    // refreshes with the list open.
    addTimer(1.5);
    show();
    settle();
    EXPECT_EQ(cell(0)->timerLabel()->textColor(), TableCellView::dueTextColor());
    clock.advance(2.0);
    clock.runPosted();
    const QString ago = cell(0)->timerLabel()->stringValue();
    EXPECT_EQ(ago, quillory::TimeFormatter::remainingTimeString(clock.now(), fake->timers[0].dueDate, 3));
    // The refresh each second renews the text only. The colours are chosen when the row is filled,
    // so they stay as they were until the reload.
    EXPECT_EQ(cell(0)->timerLabel()->textColor(), TableCellView::dueTextColor());
    list.reloadTableViewData();
    EXPECT_EQ(cell(0)->timerLabel()->textColor(), TableCellView::overdueTextColor());
    EXPECT_EQ(cell(0)->clockView()->clockBackgroundColor(), TableCellView::overdueClockColor());
}

TEST_F(ListController, OpeningRemovesTimersOverdueLongerThanTheInterval)
{
    // One timer is 16 hours and 1 second overdue, the other 15 hours. Only the first goes, so the
    // limit in force lies between the two.
    addTimer(-(16 * 3600 + 1), QStringLiteral("old"));
    addTimer(-15 * 3600, QStringLiteral("recent"));
    show();
    settle();
    ASSERT_EQ(fake->timers.size(), 1u);
    EXPECT_EQ(fake->timers[0].description, QStringLiteral("recent"));
    EXPECT_EQ(table().numberOfRows(), 1);
}

TEST_F(ListController, WithoutAutomaticRemovalNothingGoesAndTheEmptyStateIsRightOnFirstShowing)
{
    // Has to be set before show(), since opening the list is what removes old timers.
    Defaults::standard().setBool(DefaultsManager::AutomaticallyRemoveOldTimers(), false);
    // The list is made lazily, after the store's load was reported.
    list.setDataModel(nullptr);
    // Delivers the store's report while the list has no model and so cannot act on it. The empty
    // state must then come out right from the showing alone.
    clock.runPosted();
    list.setDataModel(manager.get());
    show();
    settle();
    EXPECT_FALSE(fake->calls.join(u',').contains(QStringLiteral("removeOverdueTimers")));
    ASSERT_NE(list.emptyStateView(), nullptr);
    EXPECT_FALSE(list.emptyStateView()->isHidden());
    EXPECT_DOUBLE_EQ(list.emptyStateView()->alphaValue(), 1.0);
}

TEST_F(ListController, WithoutAutomaticRemovalTimersHideTheEmptyStateOnFirstShowing)
{
    Defaults::standard().setBool(DefaultsManager::AutomaticallyRemoveOldTimers(), false);
    list.setDataModel(nullptr);
    clock.runPosted();
    // Put straight into the store, so no change is reported. At 20 hours overdue it is older than
    // the timer removed in the test above and would go if the setting were ignored.
    fake->timers.push_back({QString(), in(-21 * 3600), in(-20 * 3600)});
    list.setDataModel(manager.get());
    show();
    settle();
    EXPECT_EQ(fake->timers.size(), 1u);
    EXPECT_TRUE(list.emptyStateView()->isHidden());
}

TEST_F(ListController, EmptyStateFadesInOnceWhenTheLastTimerGoes)
{
    addTimer(600);
    show();
    settle();
    EXPECT_TRUE(list.emptyStateView()->isHidden());
    fake->removeTimer(0);
    clock.runPosted();
    auto* empty = list.emptyStateView();
    EXPECT_FALSE(empty->isHidden());
    // The view is unhidden at once and the fade is an animation on its layer, so the value on
    // screen has to be read from presentation().
    EXPECT_NE(empty->layer().animation(QStringLiteral("alphaValue")), nullptr);
    // 0.2 s falls inside the fade; together with the 0.3 s further down it makes 0.5 s, by which
    // time the fade is over.
    clock.advance(0.2);
    const double midway = empty->layer().presentation().opacity;
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    // Asked again while it fades: the fade is not restarted.
    list.checkIfEmpty();
    // A fade started anew would begin at 0 again and fall below the midway value.
    EXPECT_GE(empty->layer().presentation().opacity, midway);
    clock.advance(0.3);
    EXPECT_DOUBLE_EQ(empty->layer().presentation().opacity, 1.0);
    EXPECT_EQ(sizes.sizes.back().height, 115);
}

TEST_F(ListController, DeletingTheMiddleRowFadesItAndRemovesItsTimer)
{
    addTimer(600, QStringLiteral("a"));
    addTimer(1200, QStringLiteral("b"));
    addTimer(1800, QStringLiteral("c"));
    show();
    settle();
    // Kept as a pointer because after the deletion cell(1) is a different row.
    TableCellView* middle = cell(1);
    ASSERT_NE(middle, nullptr);
    middle->removeButton()->performClick();
    EXPECT_EQ(table().fadingViewCount(), 1u);
    EXPECT_TRUE(middle->identifier().isEmpty());
    // The store is told during the press itself, with the row as the index. The row count follows
    // only after the manager's report on the next turn.
    EXPECT_TRUE(fake->calls.contains(QStringLiteral("removeTimer 1")));
    clock.runPosted();
    EXPECT_EQ(table().numberOfRows(), 2);
    // The timer "c" moved up from row 2 to row 1, so its cell must also change from the colour of
    // even rows to that of odd ones.
    EXPECT_EQ(cell(1)->descriptionTextField()->stringValue(), QStringLiteral("c"));
    EXPECT_DOUBLE_EQ(sizes.sizes.back().height, 186);
    // The alternating colours come back with the reload.
    EXPECT_EQ(cell(1)->layer().backgroundColor(), TableViewController::rowBackgroundColor(1));
    // The fading cell goes on a later turn, after its own button's press returned.
    clock.advance(1.0);
    clock.runPosted();
    EXPECT_EQ(table().fadingViewCount(), 0u);
}

TEST_F(ListController, UndoAndRedoResizeThePopover)
{
    addTimer(600);
    addTimer(1200);
    show();
    settle();
    // Added behind the list's back, so the undo notification below is its only cause to resize.
    // Three timers make 257.
    fake->timers.push_back({QString(), in(-10), in(2400)});
    sizes.sizes.clear();
    platform::foundation::NotificationCenter::defaultCenter().post(
        platform::foundation::UndoManager::didUndoChangeNotification, nullptr);
    // No turn of the clock lies between the post and this check: the resize happens within the
    // notification.
    ASSERT_FALSE(sizes.sizes.empty());
    EXPECT_DOUBLE_EQ(sizes.sizes.back().height, 257);
}

TEST_F(ListController, AnEditedDescriptionGoesToItsTimerAndLeavesTheDueDate)
{
    addTimer(600, QStringLiteral("a"));
    addTimer(1200, QStringLiteral("b"));
    show();
    settle();
    // A copy taken before the edit; reading it afterwards would compare the stored date with
    // itself.
    const QDateTime due = fake->timers[1].dueDate;
    // Only the cell is passed, so the list has to find the timer from the row in which that cell
    // stands.
    list.didSetDescription(*cell(1), QStringLiteral("laundry"));
    EXPECT_EQ(fake->timers[1].description, QStringLiteral("laundry"));
    EXPECT_EQ(fake->timers[1].dueDate, due);
    // Cleared, the empty text is stored as it is.
    list.didSetDescription(*cell(1), QString());
    EXPECT_EQ(fake->timers[1].description, QString());
}

// Keeps an edit open in a row while the store changes underneath it. The tests end the edit by
// taking the focus away, and that is the moment the text goes to the store.
class EditDuringReload : public ListTest {
protected:
    // Focus comes before the text, so that the text lands in an open edit, which is still open on
    // return. The return type must be void because ASSERT_TRUE returns from the function it stands
    // in.
    void type(platform::ui::TextField& field, const QString& text)
    {
        popover.window().makeKeyAndOrderFront();
        popover.window().makeFirstResponder(&field);
        platform::ui::InputMethodEvent event;
        event.commitString = text;
        field.inputMethodEvent(event);
        ASSERT_TRUE(field.isEditing());
    }
};

TEST_F(EditDuringReload, TheTypedTextStaysAndGoesToTheSameTimerAfterAResort)
{
    addTimer(600, QStringLiteral("first"));
    addTimer(1200, QStringLiteral("second"));
    show();
    settle();
    platform::ui::TextField& field = *cell(0)->descriptionTextField();
    type(field, QStringLiteral("typed"));
    // The field's whole text is read back because this test does not depend on whether the typed
    // text replaces "first" or is added to it.
    const QString typed = field.stringValue();
    ASSERT_TRUE(typed.contains(QStringLiteral("typed")));
    // Another timer due sooner moves "first" to row 1 while the user types.
    addTimer(60, QStringLiteral("new"));
    clock.runPosted();
    EXPECT_EQ(field.stringValue(), typed);
    // Losing the focus ends the edit and sends the text on its way to the store.
    popover.window().makeFirstResponder(nullptr);
    ASSERT_FALSE(field.isEditing());
    ASSERT_EQ(fake->timers.size(), 3u);
    EXPECT_EQ(fake->timers[0].description, QStringLiteral("new"));
    // The edit began in row 0, which now belongs to "new". A row number remembered from the start
    // of typing would have overwritten that timer.
    EXPECT_EQ(fake->timers[1].description, typed);
    EXPECT_EQ(fake->timers[2].description, QStringLiteral("second"));
}

TEST_F(EditDuringReload, AnEditOfATimerThatWentIsDropped)
{
    addTimer(600, QStringLiteral("first"));
    addTimer(1200, QStringLiteral("second"));
    show();
    settle();
    platform::ui::TextField& field = *cell(0)->descriptionTextField();
    type(field, QStringLiteral("typed"));
    fake->timers.erase(fake->timers.begin());
    // Erasing from the vector reports nothing by itself, so the change is announced by hand.
    fake->changed();
    clock.runPosted();
    // Cleared just before the edit ends, so that any updateTimer found below could only come from
    // the typed text.
    fake->calls.clear();
    popover.window().makeFirstResponder(nullptr);
    EXPECT_FALSE(fake->calls.join(u',').contains(QStringLiteral("updateTimer")));
    ASSERT_EQ(fake->timers.size(), 1u);
    // "second" has moved into row 0, where the edit began. Sending the text by row would have
    // renamed it.
    EXPECT_EQ(fake->timers[0].description, QStringLiteral("second"));
}

TEST_F(ListController, FlashScrollsARowBelowTheVisibleAreaIntoView)
{
    for (int i = 0; i < 8; ++i)
        addTimer(600 + i * 60);
    show();
    settle();
    // Three of the eight rows fit, so row 6 has no cell yet. The flash needs a cell to animate, so
    // the scrolling must come first.
    ASSERT_EQ(cell(6), nullptr);
    list.flashAndScrollToIndex(6);
    ASSERT_NE(cell(6), nullptr);
    const auto frame = cell(6)->convertRectToView(cell(6)->bounds(), &table());
    EXPECT_GE(frame.minY(), 0);
    // The table reaches up under the title bar, so the usable height is its bounds less that bar.
    // Half a point allows for rounding.
    EXPECT_LE(frame.maxY(), table().bounds().height() - TableViewController::titleBarHeight + 0.5);
    auto flash = std::dynamic_pointer_cast<platform::layers::BasicAnimation>(
        cell(6)->layer().animation(TableViewController::flashAnimationKey));
    ASSERT_NE(flash, nullptr);
    // With autoreverse, each repeat goes to the highlight and back again.
    EXPECT_EQ(flash->repeatCount(), 4);
    EXPECT_TRUE(flash->autoreverses());
    // It runs at once: the background moves towards the highlight.
    const auto before = cell(6)->layer().presentation().backgroundColor;
    clock.advance(0.1);
    EXPECT_NE(cell(6)->layer().presentation().backgroundColor, before);
}

// Five timers, three rows in sight: the wheel and the touchpad move the rows under the
// title bar, the last row comes fully into view, and the overlay scroll bar shows above
// the rows while the list scrolls.
TEST_F(ListController, TheWheelAndTheTouchpadReachTheLastRowWithTheScrollBarShown)
{
    for (int i = 0; i < 5; ++i)
        addTimer(600 + i * 60);
    show();
    settle();
    platform::ui::Window& window = popover.window();
    const auto tableFrame = table().convertRectToView(table().bounds(), nullptr);
    // In window coordinates y grows upwards, so 30 above the lower edge is well inside the rows
    // and away from the title bar.
    const platform::graphics::Point over(tableFrame.midX(), tableFrame.minY() + 30);
    // Without precise deltas the amount counts lines of a wheel, with them it counts points.
    // Negative amounts move towards the last row.
    const auto scroll = [&](double deltaY, bool precise) {
        platform::ui::ScrollWheelEvent event;
        event.locationInWindow = over;
        event.scrollingDeltaY = deltaY;
        event.hasPreciseScrollingDeltas = precise;
        window.sendScrollWheelEvent(event);
    };
    // Draws the window anew on each call, so it shows the state at that moment. The image counts y
    // downwards and the window upwards, hence the height less p.y.
    const auto pixel = [&](platform::graphics::Point inTable) {
        const QImage image = window.renderToImage();
        const auto p = table().convertPointToView(inTable, nullptr);
        return image.pixelColor(int(p.x), int(image.height() - p.y));
    };
    ASSERT_EQ(table().rowsWithViews().front(), 0);
    EXPECT_EQ(cell(4), nullptr);
    const double visibleTop = table().bounds().height() - TableViewController::titleBarHeight;

    scroll(-1, false); // one line of a wheel's notch
    EXPECT_DOUBLE_EQ(table().scrollOffset(), platform::ui::TableView::lineScroll);
    EXPECT_TRUE(table().scrollIndicatorShown());
    // The limit of ten rounds ends the loop even if scrolling stops having an effect; the next
    // check then fails instead of the test hanging.
    for (int i = 0; i < 10 && table().scrollOffset() < table().maximumScrollOffset(); ++i)
        scroll(-3, false);
    EXPECT_DOUBLE_EQ(table().scrollOffset(), table().maximumScrollOffset());
    ASSERT_NE(cell(4), nullptr);
    const auto last = cell(4)->convertRectToView(cell(4)->bounds(), &table());
    EXPECT_GE(last.minY(), 0);
    EXPECT_LE(last.maxY(), visibleTop + 0.5);
    EXPECT_EQ(cell(0), nullptr); // scrolled out above the title bar

    // At the end of its track the knob lies above the rows, dark on their light ground.
    const auto knob = table().scrollIndicatorFrame();
    ASSERT_FALSE(knob.isEmpty());
    EXPECT_NEAR(knob.minY(), 2, 0.5);
    EXPECT_LE(knob.maxY(), visibleTop);
    // Must be sampled before the clock moves on, as the bar disappears within a second.
    const QColor shown = pixel(knob.center());
    clock.advance(1);
    EXPECT_FALSE(table().scrollIndicatorShown());
    EXPECT_TRUE(table().scrollIndicatorFrame().isEmpty());
    const QColor hidden = pixel(knob.center());
    // QColor's lightness runs from 0 to 255, so the knob must be more than 40 steps darker than
    // the row beneath it.
    EXPECT_LT(shown.lightness() + 40, hidden.lightness());

    // A touchpad's points; past the top the first row stops under the title bar.
    const double before = table().scrollOffset();
    scroll(30, true);
    EXPECT_DOUBLE_EQ(table().scrollOffset(), before - 30);
    // Five rows leave about two out of sight, roughly 142 points, so 1000 overshoots by far and
    // the offset has to stop at 0.
    scroll(1000, true);
    EXPECT_DOUBLE_EQ(table().scrollOffset(), 0);
    ASSERT_NE(cell(0), nullptr);
    EXPECT_NEAR(cell(0)->convertRectToView(cell(0)->bounds(), &table()).maxY(), visibleTop, 0.5);
}

// A flash shows the scroll bar only where there is something to scroll.
TEST_F(ListController, FlashedScrollBarsShowOnlyOverMoreRowsThanFit)
{
    addTimer(600);
    show();
    settle();
    table().flashScrollers();
    EXPECT_FALSE(table().scrollIndicatorShown());
    // Brings the list to five timers, two more than fit.
    for (int i = 0; i < 4; ++i)
        addTimer(700 + i * 60);
    // Reloads directly instead of waiting for the store's report to be relayed, so the table knows
    // its new rows before the flash.
    list.reloadTableViewData();
    table().flashScrollers();
    EXPECT_TRUE(table().scrollIndicatorShown());
    EXPECT_FALSE(table().scrollIndicatorFrame().isEmpty());
    clock.advance(1);
    EXPECT_FALSE(table().scrollIndicatorShown());
}

TEST_F(ListController, FollowsTheActiveStoreAfterItsChangeReport)
{
    addTimer(600);
    show();
    settle();
    EXPECT_EQ(table().numberOfRows(), 1);
    addTimer(1200);
    // The manager relays the store's report on a later turn.
    EXPECT_EQ(table().numberOfRows(), 1);
    clock.runPosted();
    EXPECT_EQ(table().numberOfRows(), 2);
    // A report of another manager is not ours.
    fake->timers.push_back({QString(), in(-5), in(3000)});
    // The sender is not the manager. A list that listened to any sender would reload here and
    // count 3 rows, since the new timer is already in the store.
    platform::foundation::NotificationCenter::defaultCenter().post(QStringLiteral("DataModelDidFetchRemindersNotification"), &source);
    EXPECT_EQ(table().numberOfRows(), 2);
}

// The list holds the store's array controller weakly: a store left in a switch goes with
// its controller, and the list's next reload, before it is handed the new store's, must
// not read the one that went.
TEST_F(ListController, AnArrayControllerThatWentIsNoLongerBound)
{
    addTimer(600);
    // Owned by the test, so that it can be destroyed while the list still refers to it.
    auto records = std::make_unique<platform::data::ArrayController>();
    list.setArrayController(records.get());
    show();
    settle();
    ASSERT_EQ(table().numberOfRows(), 1);
    records.reset();
    EXPECT_EQ(list.arrayController(), nullptr);
    addTimer(1200);
    clock.runPosted();
    // The rows come from the store's timers, so the list still counts them without a controller;
    // only the cells' objectValue stays empty.
    EXPECT_EQ(table().numberOfRows(), 2);
    EXPECT_FALSE(cell(0)->objectValue().has_value());
}

TEST_F(ListController, TitleBarButtonsWaitForTheirAttachment)
{
    list.view();
    EXPECT_FALSE(list.actionButton()->isEnabled());
    EXPECT_FALSE(list.addButton()->isEnabled());
    // Overrides the menu call with a counter, so the press is noticed without a menu being opened.
    struct Counting : quillory::MenuActions {
        void showActionMenu(const platform::ui::View&) override { ++menus; }
        int menus = 0;
    };
    auto actions = std::make_unique<Counting>();
    // Taken before the move, which hands over ownership but leaves the object where it is. The
    // reference is good for as long as the list keeps the object.
    Counting& counting = *actions;
    list.setMenuActions(std::move(actions));
    EXPECT_TRUE(list.actionButton()->isEnabled());
    EXPECT_TRUE(list.addButton()->isEnabled());
    list.actionButton()->performClick();
    EXPECT_EQ(counting.menus, 1);
}

} // namespace

namespace {

// The list in the light and the dark theme: every text, the rows' and the empty
// state's too, stands out at least 3:1 from what lies behind it.
class ListContrast : public ListTest, public ::testing::WithParamInterface<bool> {
protected:
    // Must stay declared before themeScope, which is built from it. Members are destroyed in
    // reverse order, so the scope ends while the theme still exists.
    platform::services::FixedAppearance theme{GetParam()};
    platform::services::ScopedAppearance themeScope{theme};

    QImage image;
    // contrastOf() measures the image of the last render, so this has to be called again after any
    // change to the window.
    void render() { image = popover.window().renderToImage(); }
    double contrastOf(const platform::ui::View* view)
    {
        // A missing view scores 0, below the required 3.0, so the check fails instead of crashing.
        if (!view)
            return 0;
        const auto r = view->convertRectToView(view->bounds(), nullptr);
        // Turns the view's top edge into an image row: in an image 300 high, a view from y 200 to
        // 220 starts at row 80.
        return testsupport::textContrast(image, QRect(int(r.x()), int(image.height() - r.maxY()), int(r.width()),
                                                      int(r.height())));
    }
};

TEST_P(ListContrast, EveryTextOfTheRowsStandsOut)
{
    addTimer(600, QStringLiteral("tea"));
    addTimer(900); // the placeholder shows
    addTimer(-300, QStringLiteral("overdue"));
    show();
    settle();
    render();
    EXPECT_GE(contrastOf(list.titleLabel()), 3.0);
    // The overdue timer sorts last, so row 2 covers the grey texts and row 1 the placeholder.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(cell(row), nullptr);
        EXPECT_GE(contrastOf(cell(row)->timerLabel()), 3.0);
        EXPECT_GE(contrastOf(cell(row)->absoluteTimeLabel()), 3.0);
        EXPECT_GE(contrastOf(cell(row)->descriptionTextField()), 3.0);
    }
}

TEST_P(ListContrast, TheEmptyStateStandsOut)
{
    show();
    settle();
    // Outlasts the fade of the empty state, so the label is measured at full opacity and not
    // halfway.
    clock.advance(1);
    render();
    EXPECT_GE(contrastOf(list.noTimersLabel()), 3.0);
}

// Runs each test twice, with false for the light and true for the dark theme. The function names
// the runs, so a failure tells which theme it was.
INSTANTIATE_TEST_SUITE_P(Themes, ListContrast, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

} // namespace
