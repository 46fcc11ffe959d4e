// The list's Touch Bar model: its two buttons, what they send and when they are enabled.
#include "ListFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchBar.h"
#include "support/ScriptedAlerts.h"
#include "timerlist/MenuActions.h"

#include <gtest/gtest.h>

using namespace timerlisttest;
using platform::ui::CustomTouchBarItem;
using quillory::TableViewController;

namespace {

// The fixture owns the bar, and the bar keeps its items and their buttons alive. The list's
// reference to a button is weak, so a test that drops the bar loses the button too. As a member of
// the derived class, bar is destroyed before the base fixture's own members.
class TouchBarTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        list.setMenuActions(quillory::MenuActions::makeFromNib());
        bar = list.makeTouchBar();
    }
    // The refresh pass runs on a later turn.
    void refresh()
    {
        list.updateTableViewData();
        clock.runPosted();
    }
    std::unique_ptr<platform::ui::TouchBar> bar;
};

TEST_F(TouchBarTest, ListsTheTwoButtonsDeleteAllFirst)
{
    EXPECT_EQ(bar->customizationIdentifier(), "io.tessaly.popoverTouchBar");
    EXPECT_EQ(bar->defaultItemIdentifiers(), (QStringList{"io.tessaly.TouchBarItem.deleteAllReminders",
                                                          "io.tessaly.TouchBarItem.deleteOldReminders"}));
    EXPECT_EQ(bar->delegate(), &list);
    struct Row {
        const char* identifier;
        const char* title;
        const char* accessibility;
    } rows[] = {{"io.tessaly.TouchBarItem.deleteAllReminders", "Delete All Reminders", "QLRTouchBarDeleteAllRemindersButton"},
                {"io.tessaly.TouchBarItem.deleteOldReminders", "Delete Old Reminders", "QLRTouchBarDeleteOldRemindersButton"}};
    // Items are made on request, and a second request with the same identifier must return the
    // same pointer. The ASSERT lines end the test before a null item, a null view or an empty
    // subview list could be dereferenced.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        auto* item = dynamic_cast<CustomTouchBarItem*>(bar->itemForIdentifier(row.identifier));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->customizationLabel(), row.title);
        ASSERT_NE(item->view(), nullptr);
        ASSERT_EQ(item->view()->subviews().size(), 1u);
        auto* button = dynamic_cast<platform::ui::Button*>(item->view()->subviews().front().get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->title(), row.title);
        EXPECT_EQ(button->accessibilityIdentifier(), row.accessibility);
        EXPECT_EQ(bar->itemForIdentifier(row.identifier), item) << "made once";
    }
    EXPECT_FALSE(list.deleteOldRemindersButton()->image().isNull()) << "our own template image";
    EXPECT_EQ(bar->itemForIdentifier("io.tessaly.TouchBarItem.other"), nullptr);
}

TEST_F(TouchBarTest, TheButtonsFollowTheCountsAtEveryRefresh)
{
    // Asking the bar for an item is what makes its button, so both requests come before the list's
    // button accessors are used. The results can be dropped because the bar keeps the items.
    bar->itemForIdentifier(TableViewController::deleteAllRemindersItemIdentifier);
    bar->itemForIdentifier(TableViewController::deleteOldRemindersItemIdentifier);
    refresh();
    EXPECT_FALSE(list.deleteAllRemindersButton()->isEnabled());
    EXPECT_FALSE(list.deleteOldRemindersButton()->isEnabled());
    addTimer(30);
    refresh();
    EXPECT_TRUE(list.deleteAllRemindersButton()->isEnabled());
    EXPECT_FALSE(list.deleteOldRemindersButton()->isEnabled());
    // The timer was set 30 seconds ahead, so 31 seconds leave it one second overdue. The enabled
    // state is worked out in the refresh pass, not when the time runs out, hence a check on either
    // side of refresh().
    clock.advance(31);
    EXPECT_FALSE(list.deleteOldRemindersButton()->isEnabled()) << "not before the next pass";
    refresh();
    EXPECT_TRUE(list.deleteOldRemindersButton()->isEnabled());
}

TEST_F(TouchBarTest, WithoutAStoreBothStayEnabled)
{
    // A controller with neither store nor menu actions takes the place of the fixture's list. With
    // no counts to go by, the update must leave both buttons enabled.
    TableViewController bare;
    auto bareBar = bare.makeTouchBar();
    bareBar->itemForIdentifier(TableViewController::deleteAllRemindersItemIdentifier);
    bareBar->itemForIdentifier(TableViewController::deleteOldRemindersItemIdentifier);
    bare.updateTouchBarButtons();
    EXPECT_TRUE(bare.deleteAllRemindersButton()->isEnabled());
    EXPECT_TRUE(bare.deleteOldRemindersButton()->isEnabled());
    bare.deleteOldRemindersButton()->performClick(); // no menu actions: no target, nothing happens
}

TEST_F(TouchBarTest, TheButtonsSendTheMenusDeleteCommands)
{
    list.view();
    // One timer is ten minutes off and the other is 30 seconds overdue, so the count goes from 2
    // to 1 with the first button and to 0 with the second.
    addTimer(600);
    addTimer(-30);
    bar->itemForIdentifier(TableViewController::deleteOldRemindersItemIdentifier);
    bar->itemForIdentifier(TableViewController::deleteAllRemindersItemIdentifier);
    quillory::test::ScriptedAlerts alerts;
    list.deleteOldRemindersButton()->performClick();
    EXPECT_EQ(fake->numberOfTimers(), 1) << "the overdue one, at once";
    EXPECT_TRUE(alerts.shown().empty());
    // The answer has to be queued before the click: the alert is shown and answered inside
    // performClick(), and the count is read straight after it.
    alerts.answer(platform::ui::Alert::FirstButtonReturn);
    list.deleteAllRemindersButton()->performClick();
    EXPECT_EQ(alerts.shown().size(), 1u) << "delete all asks first";
    EXPECT_EQ(fake->numberOfTimers(), 0);
    // The application object is shared by the whole process, so a hidden state would carry over
    // into later tests.
    platform::ui::Application::shared().unhide();
}

TEST_F(TouchBarTest, AGoneDelegateMakesNoItemsAndGoneButtonsAreSkipped)
{
    {
        TableViewController shortLived;
        // Moving the bar into the fixture member lets it outlive its controller. It must then see
        // the delegate as gone and return null instead of calling into a destroyed object.
        bar = shortLived.makeTouchBar();
    }
    EXPECT_EQ(bar->delegate(), nullptr);
    EXPECT_EQ(bar->itemForIdentifier(TableViewController::deleteAllRemindersItemIdentifier), nullptr);

    bar = list.makeTouchBar();
    bar->itemForIdentifier(TableViewController::deleteAllRemindersItemIdentifier);
    ASSERT_NE(list.deleteAllRemindersButton(), nullptr);
    bar.reset();
    EXPECT_EQ(list.deleteAllRemindersButton(), nullptr) << "the weak reference ends with the bar";
    // The pass now runs with no button behind the list's reference, so it has to cope with null.
    refresh();
}

} // namespace
