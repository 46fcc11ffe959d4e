/*
 * Checks what a row of the list shows and how it answers the pointer, the remove button and the
 * end of an edit. The ListCell tests put timers into a fake store, load or show the list and read
 * the rows back through cell(i), with due times given as seconds from the manual clock. The
 * TableCell tests need no list: they use a cell on its own or just the text helpers.
 */
#include "ListFixture.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "toolkit/ClockView.h"
#include "toolkit/TimeFormatter.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using namespace timerlisttest;
using platform::graphics::Color;
using platform::graphics::SystemColor;
using quillory::TableCellView;
using quillory::TableViewController;

namespace {

using ListCell = ListTest;

TEST_F(ListCell, RowsAlternateTheirBackground)
{
    // Due times of 600, 660 and 720 seconds keep the rows in the order they were added, so the
    // index decides the colour.
    for (int i = 0; i < 3; ++i)
        addTimer(600 + i * 60);
    show();
    EXPECT_EQ(cell(0)->layer().backgroundColor(), Color::rgb(0.96, 0.96, 0.96, 1.0));
    EXPECT_EQ(cell(1)->layer().backgroundColor(), Color::white());
    EXPECT_EQ(cell(2)->layer().backgroundColor(), Color::rgb(0.96, 0.96, 0.96, 1.0));
}

TEST_F(ListCell, RemainingTimeInWords)
{
    struct Case {
        double dueIn;
        const char* text;
    };
    // The unit words of the translation table (the key stands in without one).
    for (const Case& c : {Case{42, "42 seconds"}, Case{2 * 3600, "2 hours"}, Case{3600 + 300, "1 hours 5 minutes"},
                          Case{-180, "3 minutes ago"}}) {
        // Drops the timer of the case before, so that cell(0) is the row of this case.
        fake->timers.clear();
        addTimer(c.dueIn);
        list.view();
        list.reloadTableViewData();
        ASSERT_NE(cell(0), nullptr);
        // Taken from the same formatter the row is compared with, so this proves only that the row
        // passes the right times. The unit checks below test the wording itself; c.text is just
        // the failure message.
        const QString expected = quillory::TimeFormatter::remainingTimeString(clock.now(), in(c.dueIn), 3);
        EXPECT_EQ(cell(0)->timerLabel()->stringValue(), expected) << c.text;
        // Hours alone, hours and minutes, seconds alone, never minutes and seconds.
        const QString s = expected;
        EXPECT_EQ(s.contains(QStringLiteral("second")), c.dueIn == 42) << s.toStdString();
        // The absolute value keeps past times in the rule: -180 gives 180, below 3600, so no hours
        // are expected, while 3900 gives hours and minutes.
        EXPECT_EQ(s.contains(QStringLiteral("hour")), std::abs(c.dueIn) >= 3600) << s.toStdString();
        EXPECT_EQ(s.contains(QStringLiteral("minute")), c.dueIn == 3600 + 300 || c.dueIn == -180) << s.toStdString();
    }
}

TEST_F(ListCell, OverdueRowsAreGreyWithALightClockFace)
{
    addTimer(-180);
    addTimer(600);
    list.view();
    list.reloadTableViewData();
    // The overdue timer sorts after the upcoming one.
    TableCellView* overdue = cell(1);
    TableCellView* upcoming = cell(0);
    EXPECT_EQ(overdue->timerLabel()->textColor(), Color::system(SystemColor::SecondaryLabel));
    EXPECT_EQ(overdue->absoluteTimeLabel()->textColor(), Color::system(SystemColor::SecondaryLabel));
    EXPECT_EQ(overdue->descriptionTextField()->textColor(), Color::system(SystemColor::SecondaryLabel));
    EXPECT_EQ(overdue->clockView()->clockBackgroundColor(), Color::rgb(0.85, 0.85, 0.85, 1.0));
    EXPECT_EQ(upcoming->timerLabel()->textColor(), Color::rgb(0.23, 0.23, 0.26, 1.0));
    EXPECT_EQ(upcoming->clockView()->clockBackgroundColor(), Color::rgb(0.23, 0.23, 0.26, 1.0));
}

TEST_F(ListCell, AnEmptyDescriptionInvitesOne)
{
    addTimer(600);
    show();
    auto* field = cell(0)->descriptionTextField();
    EXPECT_EQ(field->stringValue(), QString());
    EXPECT_EQ(field->placeholderString(), QStringLiteral("+ ") + platform::foundation::localized("Add a description"));
    EXPECT_EQ(field->placeholderAttributedString().attributesAt(0).foregroundColor,
              Color::system(SystemColor::SecondaryLabel));
}

TEST_F(ListCell, TheRemoveButtonShowsWhileThePointerIsOverTheRow)
{
    addTimer(600);
    addTimer(1200);
    show();
    popover.window().makeKeyAndOrderFront();
    TableCellView* row = cell(1);
    auto* remove = row->removeButton();
    EXPECT_TRUE(remove->isHidden());
    // Sends a real mouse move through the window, aimed at the middle of the target row.
    // Converting to a null view gives window coordinates, which the event needs.
    auto moveTo = [&](TableCellView* target, double dx = 0) {
        platform::ui::MouseEvent e;
        e.type = platform::ui::MouseEvent::Type::MouseMoved;
        e.locationInWindow = target->convertPointToView(target->bounds().center() + platform::graphics::Point(dx, 0), nullptr);
        popover.window().sendMouseEvent(e);
    };
    moveTo(row);
    // The button is unhidden as soon as the pointer enters, and only its opacity takes time,
    // reaching 1.0 within 0.11 s.
    EXPECT_FALSE(remove->isHidden());
    clock.advance(0.11);
    EXPECT_DOUBLE_EQ(remove->layer().presentation().opacity, 1.0);
    EXPECT_TRUE(cell(0)->removeButton()->isHidden());

    moveTo(cell(0));
    clock.advance(0.11);
    // The button counts as hidden only once the fade out has run and the posted work after it is
    // done, so both steps come before the check.
    clock.runPosted();
    EXPECT_TRUE(remove->isHidden());
    EXPECT_FALSE(cell(0)->removeButton()->isHidden());

    // Out and straight back in: the cut-short fade leaves the button fully shown.
    moveTo(row);
    // Steps of 0.03 s are shorter than the fade, so each move interrupts the one before.
    clock.advance(0.03);
    moveTo(cell(0));
    clock.advance(0.03);
    moveTo(row);
    // Long enough for a leftover end of the interrupted fade out to run. If it still took effect,
    // it would hide the button under the pointer.
    clock.advance(0.2);
    clock.runPosted();
    EXPECT_FALSE(remove->isHidden());
    EXPECT_DOUBLE_EQ(remove->layer().presentation().opacity, 1.0);
}

// Writes both callbacks into one list, so a test can compare their order as well as their
// contents.
struct RecordingCellDelegate : quillory::TableCellViewDelegate {
    QStringList calls;
    void didSelectDelete(TableCellView&) override { calls << QStringLiteral("delete"); }
    void didSetDescription(platform::ui::View&, const QString& text) override { calls << QStringLiteral("set ") + text; }
};

TEST(TableCell, AnswersOnlyItsOwnFieldAndOnlyWithADelegate)
{
    auto cell = TableCellView::makeFromNib();
    // Without a delegate a press and an end of editing do nothing.
    cell->removeButton()->performClick();
    platform::foundation::NotificationCenter::defaultCenter().post(platform::ui::TextField::didEndEditingNotification,
                                                                  cell->descriptionTextField());
    RecordingCellDelegate delegate;
    cell->setDelegate(&delegate);
    platform::ui::TextField other;
    other.setStringValue(QStringLiteral("other"));
    // The notification goes through the shared center, so the cell hears about this field too and
    // must tell it from its own by the sender.
    platform::foundation::NotificationCenter::defaultCenter().post(platform::ui::TextField::didEndEditingNotification, &other);
    EXPECT_TRUE(delegate.calls.isEmpty());

    cell->descriptionTextField()->setStringValue(QStringLiteral("tea"));
    platform::foundation::NotificationCenter::defaultCenter().post(platform::ui::TextField::didEndEditingNotification,
                                                                  cell->descriptionTextField());
    cell->removeButton()->performClick();
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("set tea"), QStringLiteral("delete")}));
}

TEST(TableCell, DefaultDescriptionNamesTheSpan)
{
    const QDateTime start(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // 90 minutes is 5400 seconds, which the formatter should split into 1 hour and 30 minutes.
    const QString text = quillory::defaultTimerDescription(start, start.addSecs(90 * 60));
    const QString span = quillory::TimeFormatter::remainingTimeString(start, start.addSecs(90 * 60), 3);
    EXPECT_EQ(text, platform::foundation::formatLocalized(platform::foundation::localized("%@ timer"), {span}));
    // Looks for the digits only, so the check holds whatever words the translation table has for
    // the units.
    EXPECT_TRUE(span.contains(QStringLiteral("1")) && span.contains(QStringLiteral("30")));
}

TEST_F(ListCell, DrawsTheRowBackgroundAndTheClock)
{
    addTimer(600, QStringLiteral("tea"));
    addTimer(-300, QStringLiteral("done"));
    show();
    settle();
    // At a scale of 1.0 one pixel is one point, so the layout's numbers can be used as pixel
    // positions.
    const QImage image = list.view().renderToImage(1.0);
    ASSERT_FALSE(image.isNull());
    // y-down image rows: the title bar at the top, row 0 below it, row 1 below that.
    const QColor titleBar = image.pixelColor(160, 5);
    EXPECT_NEAR(titleBar.redF(), 0.23, 0.02);
    // Samples 3 pixels into the row, at y 43. The next row is sampled 71 lower, at y 114, since
    // rows repeat every 71 points.
    const QColor row0 = image.pixelColor(200, 40 + 3);
    EXPECT_NEAR(row0.redF(), 0.96, 0.02);
    const QColor row1 = image.pixelColor(200, 40 + 71 + 3);
    EXPECT_NEAR(row1.redF(), 1.0, 0.02);
    // The overdue row's clock face is light grey, the upcoming one's dark.
    const QColor face0 = image.pixelColor(14 + 6, 40 + 35);
    const QColor face1 = image.pixelColor(14 + 6, 40 + 71 + 35);
    EXPECT_LT(face0.redF(), 0.5);
    EXPECT_GT(face1.redF(), 0.7);
}

} // namespace
