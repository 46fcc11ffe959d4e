// The action menu behind the popover's action button, its commands and the list's keys.
#include "ListFixture.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "support/ScriptedAlerts.h"
#include "statusitem/QuilloryController.h"
#include "timerlist/MenuActions.h"
#include "toolkit/TimeFormatter.h"

#include <QApplication>
#include <QMenu>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace timerlisttest;
using platform::ui::Key;
using platform::ui::KeyEvent;
using platform::ui::Menu;
using platform::ui::MenuItem;
using platform::ui::Modifier;
using platform::ui::ModifierFlags;
using platform::foundation::Defaults;
using quillory::DefaultsManager;
using quillory::MenuActions;

namespace {

// Separators become "-", so one comparison covers the wording, the order and the grouping of a
// menu.
QStringList titles(const Menu& menu)
{
    QStringList out;
    for (const auto& item : menu.items())
        out << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return out;
}

// Searches depth first: an item's own title is compared before its submenu is entered, and that
// submenu before the next item. With equal titles the first in this order wins; null means no
// match at any depth.
MenuItem* itemTitled(const Menu& menu, const QString& title)
{
    for (const auto& item : menu.items()) {
        if (item->title() == title)
            return item.get();
        if (Menu* sub = item->submenu())
            if (MenuItem* inner = itemTitled(*sub, title))
                return inner;
    }
    return nullptr;
}

// Asks Qt itself for a visible popup, independently of what Menu says about being open.
QMenu* openQtMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// Records what reaches it instead of opening a window.
struct RecordingActions : MenuActions {
    void showSettingsWindow() override { ++settingsOpened; }
    void aboutQuillory(Sender sender) override
    {
        aboutSenders.push_back(sender);
        // The base version still runs, and its request for the settings window lands in the
        // override above. One call therefore shows up both as a sender and as an opened window.
        MenuActions::aboutQuillory(sender);
    }
    int settingsOpened = 0;
    std::vector<Sender> aboutSenders;
};

// Runs the list with the menu actions made from the nib. The list owns them, so a test that
// replaces them through setMenuActions must not keep using a reference from actions() obtained
// earlier.
class MenuActionsTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        list.setMenuActions(MenuActions::makeFromNib());
        list.view();
    }
    void TearDown() override
    {
        // A test may have swapped in actions that were not made from the nib, so a menu is not
        // taken for granted.
        if (Menu* menu = actions().actionMenu())
            menu->close();
        // The application object is shared by the whole process, and deleting all timers leaves it
        // hidden. Without this the next test would begin with a hidden application.
        platform::ui::Application::shared().unhide();
        ListTest::TearDown();
    }
    MenuActions& actions() { return *list.menuActions(); }
    Menu& menu() { return *actions().actionMenu(); }

    // A click on the action button in the shown popover.
    void clickActionButton()
    {
        platform::ui::Button& button = *list.actionButton();
        // A null view asks for window coordinates, which is what the mouse events carry.
        const auto centre = button.convertPointToView(button.bounds().center(), nullptr);
        // Press and release both go through the window, as a real click would. That gives the menu
        // the current event it needs; calling showActionMenu directly opens nothing.
        for (auto type : {platform::ui::MouseEvent::Type::LeftMouseDown, platform::ui::MouseEvent::Type::LeftMouseUp}) {
            platform::ui::MouseEvent e;
            e.type = type;
            e.locationInWindow = centre;
            e.clickCount = 1;
            popover.window().sendMouseEvent(e);
        }
        // Lets Qt handle what the click queued before the caller looks at the menu.
        QCoreApplication::processEvents();
    }
};

TEST_F(MenuActionsTest, TheMenuHoldsItsItemsAndNeverTheDebugSection)
{
    EXPECT_EQ(menu().accessibilityIdentifier(), "ActionMenu");
    // The debug section exists after loading and is taken out by the first showing, so its items
    // can be reached only before that. The same accessors must return null further down.
    ASSERT_NE(actions().debugMenuItem(), nullptr) << "built with the rest";
    addTimer(600);
    show();
    clickActionButton();
    ASSERT_TRUE(menu().isOpen()) << "the first showing already without the debug section";
    EXPECT_EQ(titles(menu()), (QStringList{"About Quillory", "Preferences…", "-", "Delete All Reminders",
                                           "Delete Old Reminders", "-", "Quit Quillory"}));
    EXPECT_EQ(actions().debugMenuItem(), nullptr);
    EXPECT_EQ(actions().debugSeparator(), nullptr);
    QMenu* shown = openQtMenu();
    ASSERT_NE(shown, nullptr);
    // Five commands and two separators, now counted in the Qt menu really on screen.
    EXPECT_EQ(shown->actions().size(), 7);
    menu().close();
    // Preparing a second time finds no debug section left and must not take out anything else.
    actions().prepareActionMenu();
    EXPECT_EQ(menu().items().size(), 7u);
}

TEST_F(MenuActionsTest, WithoutACurrentEventNothingOpens)
{
    show();
    // The popover is up, but no mouse event is being handled at this moment.
    actions().showActionMenu(*list.actionButton());
    EXPECT_FALSE(menu().isOpen());
}

struct EnablingCase {
    const char* name;
    // Seconds from now for each timer to add; a negative number is an overdue one.
    std::vector<double> dueIn;
    bool dataSource;
    bool deleteAll;
    bool deleteOld;
};

class EnablingTable : public MenuActionsTest, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(EnablingTable, TheDeleteItemsFollowTheCounts)
{
    const EnablingCase& c = GetParam();
    for (double due : c.dueIn)
        addTimer(due);
    // Taken away after the timers are added, so the store still holds them and only the way to
    // count them is missing.
    if (!c.dataSource)
        actions().setDataSource(nullptr);
    actions().prepareActionMenu();
    EXPECT_EQ(actions().deleteAllTimersMenuItem()->isEnabled(), c.deleteAll);
    EXPECT_EQ(actions().deleteOverdueTimersMenuItem()->isEnabled(), c.deleteOld);
    // Quitting does not depend on any count, so it is checked in each case.
    EXPECT_TRUE(actions().quitQuilloryMenuItem()->isEnabled());
}

// In OneOverdue the timers at 600 and -30 give two in all and one overdue, so both items are
// enabled. NoDataSource has the same two timers, yet both items are disabled.
INSTANTIATE_TEST_SUITE_P(
    MenuActions, EnablingTable,
    ::testing::Values(EnablingCase{"Empty", {}, true, false, false},
                      EnablingCase{"OnlyFuture", {600, 1200}, true, true, false},
                      EnablingCase{"OneOverdue", {600, -30}, true, true, true},
                      EnablingCase{"NoDataSource", {600, -30}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuActionsTest, TheMenuIsPreparedOnTheMainThread)
{
    struct Probe : quillory::MenuActionsDataSource {
        int numberOfTimers() const override
        {
            onMain = onMain && platform::foundation::MainQueue::isMainThread();
            ++asked;
            return 1;
        }
        // Forwards to the other count, so both questions pass through the same thread check and
        // the same counter.
        int numberOfOverdueTimers() const override { return numberOfTimers(); }
        // Mutable because the overrides that write them are const. The thread result is and-ed
        // together, so one call from another thread keeps it false.
        mutable bool onMain = true;
        mutable int asked = 0;
    };
    auto probe = std::make_unique<Probe>();
    // Ownership moves to the menu actions on the next line; the reference stays good as long as
    // they keep the probe.
    Probe& seen = *probe;
    actions().setDataSource(std::move(probe));
    show();
    clickActionButton();
    // One click prepares the menu once: one question for all timers and one for the overdue.
    EXPECT_EQ(seen.asked, 2);
    EXPECT_TRUE(seen.onMain);
}

struct ConfirmCase {
    const char* name;
    int answer; // -1: Escape
    // False removes the delegate, so that even a confirmed alert has nobody to carry out the
    // deletion.
    bool withDelegate;
    bool deletes;
};

class ConfirmTable : public MenuActionsTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmTable, DeleteAllAsksFirstAndTheApplicationHidesWhateverTheAnswer)
{
    const ConfirmCase& c = GetParam();
    addTimer(600);
    addTimer(-30);
    show();
    if (!c.withDelegate)
        actions().setDelegate(nullptr);
    quillory::test::ScriptedAlerts alerts;
    bool popoverUpDuringAlert = false;
    // Runs while the alert is up. It shows that the popover stays until the answer is given; the
    // application is hidden only afterwards.
    const auto whileShown = [&] { popoverUpDuringAlert = popover.isShown(); };
    c.answer < 0 ? alerts.escape(whileShown) : alerts.answer(c.answer, whileShown);
    actions().deleteAllTimersMenuItem()->performAction();

    // An assertion that ends the test, because front() below needs an element.
    ASSERT_EQ(alerts.shown().size(), 1u);
    const auto& shown = alerts.shown().front();
    EXPECT_EQ(shown.style, platform::ui::Alert::Style::Critical);
    EXPECT_EQ(shown.buttons, (QStringList{"Delete All Reminders", "Cancel"}));
    EXPECT_EQ(shown.messageText, "Are you sure you want to permanently delete all reminders?");
    EXPECT_EQ(shown.informativeText, "You can't undo this action.");
    EXPECT_TRUE(popoverUpDuringAlert);
    // Two timers were added, so either both are gone or both remain.
    EXPECT_EQ(fake->numberOfTimers(), c.deletes ? 0 : 2);
    EXPECT_TRUE(platform::ui::Application::shared().isHidden());
    EXPECT_FALSE(popover.window().isVisible());
}

// 1000 is the first button, Delete All Reminders, and 1001 the second, Cancel. Escape must count
// as Cancel, and the application hides in all four cases.
INSTANTIATE_TEST_SUITE_P(MenuActions, ConfirmTable,
                         ::testing::Values(ConfirmCase{"Confirmed", 1000, true, true},
                                           ConfirmCase{"Cancelled", 1001, true, false},
                                           ConfirmCase{"Escaped", -1, true, false},
                                           ConfirmCase{"ConfirmedWithoutDelegate", 1000, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuActionsTest, DeleteAllCountsAfterTheRemovalAndTheTableIgnoresRowsItLacks)
{
    // A store whose count stays up after removing all (as one mid-switch can).
    struct Stubborn : testsupport::FakeDataModel {
        // Records the call but removes nothing, and the count stays at five.
        void removeAllTimers() override { calls << QStringLiteral("removeAllTimers"); }
        int numberOfTimers() override { return 5; }
    } stubborn;
    for (int i = 0; i < 3; ++i)
        addTimer(600 + i);
    show();
    ASSERT_EQ(table().numberOfRows(), 3);
    // Joins the stubborn store to a list whose table shows the three rows of the other store. The
    // count comes from one and the rows from the other: five indexes, of which the table has 0 to
    // 2.
    quillory::QLRMenuActionsDelegate adapter(stubborn, list);
    adapter.deleteAllTimers();
    EXPECT_EQ(table().numberOfRows(), 0) << "its three rows went; the other two indexes were ignored";
    EXPECT_EQ(stubborn.calls, QStringList{"removeAllTimers"});
    EXPECT_EQ(fake->numberOfTimers(), 3) << "the list's own store was not touched";
}

TEST_F(MenuActionsTest, DeleteOldRemovesTheOverdueAtOnce)
{
    addTimer(600);
    addTimer(-30);
    show();
    // Nothing is scripted. The presenter is there to record an alert if one appeared, and the
    // empty record shows that old timers go without a question.
    quillory::test::ScriptedAlerts alerts;
    actions().deleteOverdueTimersMenuItem()->performAction();
    EXPECT_TRUE(alerts.shown().empty());
    ASSERT_EQ(fake->numberOfTimers(), 1);
    // The one left must be the timer due in 600 s, not the overdue one.
    EXPECT_GT(fake->timer(0).dueDate, clock.now());
}

TEST_F(MenuActionsTest, TheAddButtonPostsTheTutorialRequestWithTheMenuActions)
{
    // Kept as a plain address: the test asks only whether the notification carries this very
    // object.
    const void* object = nullptr;
    int posts = 0;
    auto token = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        quillory::QuilloryController::simulateTimerCreationNotification, nullptr, [&](const platform::foundation::Notification& n) {
            object = n.object;
            ++posts;
        });
    show();
    list.addButton()->performClick();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(object, &actions());
}

struct OffsetCase {
    const char* command;
    // A pointer to the command itself, so the table calls each one directly without looking for
    // its menu item.
    void (MenuActions::*action)(MenuActions::Sender);
    // Seconds from the moment of the command to the due date; negative ones create a timer that is
    // already overdue.
    double offset;
};

class DebugOffsets : public MenuActionsTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(DebugOffsets, ATestTimerIsDueByItsFixedOffset)
{
    const OffsetCase& c = GetParam();
    (actions().*c.action)(nullptr);
    ASSERT_EQ(fake->numberOfTimers(), 1);
    const auto timer = fake->timer(0);
    // Exact equality works because the manual clock stands still between the command and the
    // check.
    EXPECT_EQ(timer.startDate, clock.now());
    EXPECT_EQ(timer.dueDate, in(c.offset));
    EXPECT_EQ(timer.description, quillory::TimeFormatter::defaultTimerTitle(clock.now(), in(c.offset)));
}

// The last offset belongs to the removal interval the fixture stores: with 57600 s, a timer
// overdue by 57595 s is five seconds short of it.
INSTANTIATE_TEST_SUITE_P(
    MenuActions, DebugOffsets,
    ::testing::Values(OffsetCase{"Ten", &MenuActions::tenSecondsTimer, 10},
                      OffsetCase{"OneMinFive", &MenuActions::oneMinFiveSecondsTimer, 65},
                      OffsetCase{"OneHourOneMinFive", &MenuActions::oneHourOneMinFiveSecondsTimer, 3605},
                      OffsetCase{"MinusTen", &MenuActions::minusTenSecondsTimer, -10},
                      OffsetCase{"MinusFiftyFive", &MenuActions::minusFiftyFiveSecondsTimer, -55},
                      OffsetCase{"MinusOneHourFiftyNine", &MenuActions::minusOneHourFiftyNineMinutesFiftyFiveSeconds, -7135},
                      OffsetCase{"AutomaticRemoval", &MenuActions::minusTimeIntervalForAutomaticRemoval, -57595}),
    [](const auto& info) { return std::string(info.param.command); });

TEST_F(MenuActionsTest, ThirtyTestTimersAndTheDebugCommandsWithoutTheirParts)
{
    actions().multipleTimers(nullptr);
    ASSERT_EQ(fake->numberOfTimers(), 30);
    // The timers are due one minute apart, starting in five minutes: the last has index 29, and
    // 300 + 29 * 60 = 2040.
    EXPECT_EQ(fake->timer(0).dueDate, in(300));
    EXPECT_EQ(fake->timer(29).dueDate, in(2040));

    actions().setDelegate(nullptr);
    actions().tenSecondsTimer(nullptr);
    EXPECT_EQ(fake->numberOfTimers(), 30) << "no delegate, no timer";
    // Made directly rather than from the nib, so it has neither a list nor menu items to work
    // with.
    MenuActions bare;
    bare.minusTimeIntervalForAutomaticRemoval(nullptr); // no list: nothing
    bare.toggleScreenshotMode(nullptr);                 // no item: nothing
    EXPECT_FALSE(Defaults::standard().boolForKey(DefaultsManager::ScreenshotMode()));
}

TEST_F(MenuActionsTest, ScreenshotModeFlipsItsItemAndStoresTheDefault)
{
    MenuItem& item = *actions().screenshotMode();
    EXPECT_EQ(item.state(), MenuItem::State::Off);
    // Goes through the menu item instead of calling the command, so the item's connection to it is
    // tested as well.
    item.performAction();
    EXPECT_EQ(item.state(), MenuItem::State::On);
    EXPECT_TRUE(Defaults::standard().boolForKey(DefaultsManager::ScreenshotMode()));
    item.performAction();
    EXPECT_EQ(item.state(), MenuItem::State::Off);
    EXPECT_FALSE(Defaults::standard().boolForKey(DefaultsManager::ScreenshotMode()));
}

TEST_F(MenuActionsTest, ClearingTheDefaultsNeedsTheBundleIdentifier)
{
    auto& defaults = Defaults::standard();
    defaults.setBool(DefaultsManager::ScreenshotMode(), true);
    auto info = platform::foundation::Bundle::main();
    // setMain returns the bundle it replaces. The lambda installs a copy that differs only in
    // having no identifier.
    const auto saved = platform::foundation::Bundle::setMain([&] {
        auto none = info;
        none.identifier.reset();
        return none;
    }());
    actions().clearNSUserDefaultsMenuItem()->performAction();
    // Without an identifier there is no telling whose defaults to clear, so the stored value must
    // survive.
    EXPECT_TRUE(defaults.boolForKey(DefaultsManager::ScreenshotMode()));
    // The main bundle is shared by the process and has to be put back. The check above does not
    // end the test when it fails, so this line is reached either way.
    platform::foundation::Bundle::setMain(saved);
    actions().clearNSUserDefaultsMenuItem()->performAction();
    EXPECT_FALSE(defaults.boolForKey(DefaultsManager::ScreenshotMode()));
}

TEST_F(MenuActionsTest, TheRevealCommandsShowTheLogFileAndTheProgram)
{
    struct Recorder : platform::foundation::Workspace {
        platform::Status openURL(const QUrl&) override { return {}; }
        platform::Status reveal(const QString& path) override
        {
            revealed << path;
            return {};
        }
        QStringList revealed;
    } workspace;
    // Takes the place of the shared workspace, so both commands leave a path here instead of
    // opening a file manager.
    auto* previous = platform::foundation::Workspace::setShared(&workspace);
    Menu* debug = nullptr;
    // The debug section is reachable through its item until a showing takes it out.
    debug = actions().debugMenuItem()->submenu();
    ASSERT_NE(debug, nullptr);
    itemTitled(*debug, QStringLiteral("Show Logs in Files"))->performAction();
    itemTitled(*debug, QStringLiteral("Show Application in Files"))->performAction();
    platform::foundation::Workspace::setShared(previous);
    // The order matters in this comparison: the log file in the documents folder first, then the
    // path of the running program.
    EXPECT_EQ(workspace.revealed,
              (QStringList{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/QuilloryLogs.txt",
                           platform::foundation::Bundle::executablePath()}));
}

TEST_F(MenuActionsTest, AboutAndPreferencesOpenTheSettings)
{
    auto recording = std::make_unique<RecordingActions>();
    // Stays valid after the move below, since the list takes over the same object.
    RecordingActions& r = *recording;
    list.setMenuActions(std::move(recording));
    r.aboutQuillory(nullptr);
    r.openPreferences(nullptr);
    // Only the about command led to the settings window; the count would be two if preferences had
    // opened it as well.
    EXPECT_EQ(r.settingsOpened, 1) << "preferences itself opens nothing";
    auto nib = MenuActions::makeFromNib();
    EXPECT_EQ(itemTitled(*nib->actionMenu(), "About Quillory")->hasAction(), true);
    EXPECT_EQ(nib->preferencesMenuItem()->title(), "Preferences…");
}

// Keys -------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    Key key;
    ModifierFlags modifiers;
    const char* storeCall; // "" for none
    bool opensSettings;
    // True when the list leaves the key alone and it travels on to the window.
    bool passedOn;
};

class RecordingWindow : public platform::ui::Window {
public:
    using Window::Window;
    // The window is the last stop for a key nobody took. It counts the key and does not call the
    // base version.
    void keyDown(const KeyEvent&) override { ++passed; }
    int passed = 0;
};

class ListKeys : public ListTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ListKeys, ShortcutsMatchByKeyAndModifiers)
{
    const KeyCase& c = GetParam();
    auto recording = std::make_unique<RecordingActions>();
    RecordingActions& actions = *recording;
    list.setMenuActions(std::move(recording));
    RecordingWindow window(platform::graphics::Rect(0, 0, 320, 257), platform::ui::WindowStyle::titled);
    window.setContentView(std::make_unique<platform::ui::View>(platform::graphics::Rect(0, 0, 320, 257)));
    // The view moves from the list into this window, which puts the window behind it in the
    // responder chain.
    window.contentView()->addSubview(list.takeView());
    // Building the list may already have called the store; from here on only calls caused by the
    // key are recorded.
    fake->calls.clear();
    KeyEvent event;
    event.type = KeyEvent::Type::KeyDown;
    event.key = c.key;
    event.modifiers = c.modifiers;
    // The typed characters play no part.
    event.characters = c.modifiers.has(Modifier::Shift) ? QStringLiteral("Z") : QStringLiteral("z");
    // The event goes straight to the view, past the window's own dispatch. The window sees it only
    // if the list passes it on.
    list.view().keyDown(event);
    EXPECT_EQ(fake->calls.join(','), QString::fromLatin1(c.storeCall));
    EXPECT_EQ(actions.settingsOpened, c.opensSettings ? 1 : 0);
    if (c.opensSettings) {
        // Must end the test when it fails, because front() on an empty vector is undefined.
        ASSERT_EQ(actions.aboutSenders.size(), 1u);
        EXPECT_EQ(actions.aboutSenders.front(), &list);
    }
    EXPECT_EQ(window.passed, c.passedOn ? 1 : 0);
}

// Command is the Ctrl key in these names and Control the Super key. Shift turns undo into redo,
// and Option changes nothing. Without Command the same keys are no shortcuts and pass on to the
// window, as SuperZ shows.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListKeys,
    ::testing::Values(KeyCase{"CtrlZ", Key::Z, Modifier::Command, "undo", false, false},
                      KeyCase{"CtrlAltZ", Key::Z, Modifier::Command | Modifier::Option, "undo", false, false},
                      KeyCase{"CtrlShiftZ", Key::Z, Modifier::Command | Modifier::Shift, "redo", false, false},
                      KeyCase{"CtrlComma", Key::Comma, Modifier::Command, "", true, false},
                      KeyCase{"Z", Key::Z, ModifierFlags(), "", false, true},
                      KeyCase{"ShiftZ", Key::Z, Modifier::Shift, "", false, true},
                      KeyCase{"Comma", Key::Comma, ModifierFlags(), "", false, true},
                      KeyCase{"SuperZ", Key::Z, Modifier::Control, "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, WithoutAStoreCtrlZIsTakenAndDoesNothing)
{
    // As the window's content view controller: keys reach it with no first responder.
    RecordingWindow window(platform::graphics::Rect(0, 0, 320, 257), platform::ui::WindowStyle::titled);
    // This controller is given no data model, so the shortcut has no store to act on.
    window.setContentViewController(std::make_unique<quillory::TableViewController>());
    KeyEvent event;
    event.type = KeyEvent::Type::KeyDown;
    event.key = Key::Z;
    event.modifiers = Modifier::Command;
    window.sendKeyEvent(event);
    // The key counts as handled even though nothing could be undone, so it does not reach the
    // window.
    EXPECT_EQ(window.passed, 0);
    // The same modifier with a key that is no shortcut of the list, to show that the window does
    // receive what is left over.
    event.key = Key::Y;
    window.sendKeyEvent(event);
    EXPECT_EQ(window.passed, 1) << "what the list does not take ends at the window";
}

TEST_F(ListTest, ThePopoversKeysReachTheListWithoutAFirstResponder)
{
    show();
    fake->calls.clear();
    // Pins down the starting point: with the window itself as first responder, the key has to find
    // the list without any focused view.
    ASSERT_EQ(popover.window().firstResponder(), &popover.window());
    KeyEvent event;
    event.type = KeyEvent::Type::KeyDown;
    event.key = Key::Z;
    event.modifiers = Modifier::Command | Modifier::Shift;
    popover.window().sendKeyEvent(event);
    EXPECT_EQ(fake->calls, QStringList{"redo"});
}

} // namespace
