/*
 * Builds the popover's action menu in code, refreshes it before it is shown and carries out its
 * commands. Counts come in through the data source; deletions and test timers go out through the
 * delegate, whose implementation here works on the data model and the table. The settings window
 * follows its own path: its controller is owned here while the window is open and is let go once
 * its view is idle. Data source, delegate and menu items may each be absent, so the commands check
 * for them before use.
 */
#include "timerlist/MenuActions.h"

#include "core/DefaultsManager.h"
#include "core/QLRLog.h"
#include "model/DataModelProtocol.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Workspace.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "settings/QLRSettingsWindowController.h"
#include "statusitem/QuilloryController.h"
#include "timerlist/TableViewController.h"
#include "toolkit/TimeFormatter.h"

#include <QStandardPaths>

namespace quillory {

using platform::foundation::localized;
using platform::ui::Menu;
using platform::ui::MenuItem;

namespace {

QDateTime now()
{
    return platform::foundation::Clock::current().now();
}

} // namespace

int QLRMenuActionsDataSource::numberOfTimers() const
{
    return m_dataModel.numberOfTimers();
}

int QLRMenuActionsDataSource::numberOfOverdueTimers() const
{
    return m_dataModel.numberOfOverdueTimers();
}

void QLRMenuActionsDelegate::deleteAllTimers()
{
    m_dataModel.removeAllTimers();
    // Counted after the removal, as the list expects; rows it no longer has are ignored.
    const int left = m_dataModel.numberOfTimers();
    if (platform::ui::TableView* table = m_tableViewController.tableView()) {
        for (int row = left - 1; row >= 0; --row)
            table->removeRow(row, true);
    }
    m_tableViewController.checkIfEmpty();
}

void QLRMenuActionsDelegate::deleteOverdueTimers()
{
    // The store changes first, so the empty check runs after the overdue timers are gone.
    m_dataModel.removeOverdueTimers();
    m_tableViewController.checkIfEmpty();
}

void QLRMenuActionsDelegate::addTimer(const QDateTime&, const QDateTime& dueDate, const QString&)
{
    // One clock reading serves both the title and the start, so the span in the title is the
    // timer's own.
    const QDateTime start = now();
    m_dataModel.addTimer(TimeFormatter::defaultTimerTitle(start, dueDate), start, dueDate);
}

// The callbacks keep a plain pointer to the new object. It stays valid when the unique_ptr is
// handed on, since the object itself stays in place and cannot be copied. The menu owns the items,
// and the members refer to them weakly.
std::unique_ptr<MenuActions> MenuActions::makeFromNib()
{
    auto actions = std::make_unique<MenuActions>();
    MenuActions* self = actions.get();
    auto menu = std::make_unique<Menu>();
    menu->setAccessibilityIdentifier(actionMenuIdentifier);
    const auto add = [&menu](const QString& title, void (MenuActions::*action)(Sender), MenuActions* target) -> MenuItem& {
        return menu->addItem(std::make_unique<MenuItem>(title, [target, action](MenuItem& sender) { (target->*action)(&sender); }));
    };
    add(localized("About Quillory", "Menu"), &MenuActions::aboutQuillory, self);
    // Items made with an empty title get theirs from awakeFromNib. This one shares its action with
    // the About item, so both open the settings window.
    self->m_preferencesMenuItem = &add(QString(), &MenuActions::aboutQuillory, self);
    menu->addItem(MenuItem::separator());
    self->m_deleteAllTimersMenuItem = &add(QString(), &MenuActions::deleteAllTimers, self);
    self->m_deleteOverdueTimersMenuItem = &add(QString(), &MenuActions::deleteOverdueTimers, self);
    menu->addItem(MenuItem::separator());
    self->m_quitQuilloryMenuItem = &add(QString(), &MenuActions::quitApp, self);

    // The debug section: built like the rest, taken out before every showing.
    self->m_debugSeparator = &menu->addItem(MenuItem::separator());
    // This item has no action of its own; it only carries the submenu.
    MenuItem& debug = menu->addItem(std::make_unique<MenuItem>(QStringLiteral("Debug")));
    self->m_debugMenuItem = &debug;
    auto sub = std::make_unique<Menu>(QStringLiteral("Debug"));
    const auto addDebug = [&sub, self](const QString& title, void (MenuActions::*action)(Sender)) -> MenuItem& {
        return sub->addItem(std::make_unique<MenuItem>(title, [self, action](MenuItem& sender) { (self->*action)(&sender); }));
    };
    addDebug(QStringLiteral("Timer in 10 Seconds"), &MenuActions::tenSecondsTimer);
    addDebug(QStringLiteral("Timer in 1 Minute 5 Seconds"), &MenuActions::oneMinFiveSecondsTimer);
    addDebug(QStringLiteral("Timer in 1 Hour 1 Minute 5 Seconds"), &MenuActions::oneHourOneMinFiveSecondsTimer);
    addDebug(QStringLiteral("Timer 10 Seconds Ago"), &MenuActions::minusTenSecondsTimer);
    addDebug(QStringLiteral("Timer 55 Seconds Ago"), &MenuActions::minusFiftyFiveSecondsTimer);
    addDebug(QStringLiteral("Timer 1 Hour 59 Minutes 55 Seconds Ago"),
             &MenuActions::minusOneHourFiftyNineMinutesFiftyFiveSeconds);
    // Kept in a member like the screenshot and defaults items, while the other test timers are
    // reachable only through the submenu.
    self->m_automaticRemovalTimeIntervalMenuItem =
        &addDebug(QStringLiteral("Timer Just Short of Automatic Removal"), &MenuActions::minusTimeIntervalForAutomaticRemoval);
    addDebug(QStringLiteral("30 Timers"), &MenuActions::multipleTimers);
    sub->addItem(MenuItem::separator());
    self->m_screenshotMode = &addDebug(QStringLiteral("Screenshot Mode"), &MenuActions::toggleScreenshotMode);
    self->m_clearNSUserDefaultsMenuItem = &addDebug(QStringLiteral("Clear Defaults"), &MenuActions::clearNSUserDefaults);
    sub->addItem(MenuItem::separator());
    addDebug(QStringLiteral("Show Application in Files"), &MenuActions::showAppInFinder);
    addDebug(QStringLiteral("Show Logs in Files"), &MenuActions::showLogsInFinder);
    // Comes after the last addDebug call, because that lambda adds through sub, which is null once
    // moved from.
    debug.setSubmenu(std::move(sub));

    // The same holds for menu and the add lambda: no item can be added through it after this move.
    actions->setActionMenu(std::move(menu));
    // Needs the item references set above, since it skips every item whose reference is null.
    actions->awakeFromNib();
    return actions;
}

// Constructor and destructor are defined here because the header only declares
// QLRSettingsWindowController, and the unique_ptr member needs the complete type to destroy it.
MenuActions::MenuActions() = default;

MenuActions::~MenuActions() = default;

void MenuActions::awakeFromNib()
{
    if (MenuItem* item = deleteAllTimersMenuItem())
        item->setTitle(localized("Delete All Reminders", "Delete All Reminders"));
    if (MenuItem* item = deleteOverdueTimersMenuItem())
        item->setTitle(localized("Delete Old Reminders", "Menu"));
    // The ellipsis is added outside the translated word, so the translation holds "Preferences"
    // alone and the untranslated title reads "Preferences…".
    if (MenuItem* item = preferencesMenuItem())
        item->setTitle(platform::foundation::formatLocalized(QStringLiteral("%@…"),
                                                             {localized("Preferences", "Preferences")}));
    if (MenuItem* item = quitQuilloryMenuItem())
        item->setTitle(localized("Quit Quillory", "Menu"));
}

void MenuActions::addAction(Sender)
{
    QLR_LOG(QString());
    // With this object, not the sender: the gesture coordinator answers it.
    platform::foundation::NotificationCenter::defaultCenter().post(QuilloryController::simulateTimerCreationNotification, this);
}

void MenuActions::showActionMenu(const platform::ui::View& sender)
{
    QLR_LOG(QString());
    // Done before the event is looked at, so the menu is brought up to date even when a blank
    // event keeps it from opening.
    prepareActionMenu();
    const platform::ui::MouseEvent& event = platform::ui::Application::shared().currentEvent();
    if (event.isBlank())
        return;
    if (Menu* menu = actionMenu())
        platform::ui::popUpContextMenu(*menu, event, &sender);
}

void MenuActions::prepareActionMenu()
{
    // The debug items leave the menu at the first call. Later calls find them gone, and the
    // contains check turns those removals into no-ops.
    if (Menu* menu = actionMenu()) {
        for (MenuItem* item : {debugMenuItem(), debugSeparator()})
            if (item && menu->contains(item))
                menu->remove(item);
    }
    // With no data source both delete items are disabled, the same as with counts of zero.
    MenuActionsDataSource* source = dataSource();
    if (MenuItem* item = deleteAllTimersMenuItem())
        item->setEnabled(source && source->numberOfTimers() > 0);
    if (MenuItem* item = deleteOverdueTimersMenuItem())
        item->setEnabled(source && source->numberOfOverdueTimers() > 0);
}

void MenuActions::deleteAllTimers(Sender)
{
    QLR_LOG(QString());
    platform::ui::Alert alert;
    // The order of the buttons matters: the first one added is the one that answers
    // FirstButtonReturn below, so Cancel has to stay second.
    alert.addButton(localized("Delete All Reminders", "Delete All Reminders"));
    alert.addButton(localized("Cancel", "Cancel"));
    alert.setMessageText(localized("Are you sure you want to permanently delete all reminders?",
                                   "Delete-All-Timers alert message"));
    alert.setInformativeText(localized("You can't undo this action.", "Delete-All-Timers alert informative text"));
    alert.setAlertStyle(platform::ui::Alert::Style::Critical);
    platform::ui::Application::shared().activateIgnoringOtherApps();
    if (alert.runModal() == platform::ui::Alert::FirstButtonReturn) {
        // Fetched after the modal alert has ended, so a delegate replaced or cleared in the
        // meantime is respected.
        if (MenuActionsDelegate* d = delegate())
            d->deleteAllTimers();
    }
    // Runs after either answer, so cancelling hides the application as well.
    platform::ui::Application::shared().hide();
}

void MenuActions::deleteOverdueTimers(Sender)
{
    QLR_LOG(QString());
    if (MenuActionsDelegate* d = delegate())
        d->deleteOverdueTimers();
}

void MenuActions::openPreferences(Sender) {}

void MenuActions::aboutQuillory(Sender)
{
    QLR_LOG(QString());
    showSettingsWindow();
}

namespace {

// The controller goes on a later turn, once its view is not inside a store answer.
void release(std::unique_ptr<QLRSettingsWindowController> controller)
{
    if (!controller)
        return;
    // A shared pointer can be captured in a copyable lambda, which a unique_ptr cannot. The local
    // holder also keeps the controller, and with it the view, alive until whenIdle has returned,
    // even if the callback were to run at once.
    std::shared_ptr<QLRSettingsWindowController> holder(std::move(controller));
    QLRSettingsViewController& view = holder->settingsViewController();
    view.whenIdle([holder]() mutable { holder.reset(); });
}

} // namespace

void MenuActions::showSettingsWindow()
{
    // The old controller is set aside first and its observer dropped, so closing the old window
    // further down is not taken for the closing of the new one.
    std::unique_ptr<QLRSettingsWindowController> previous = std::move(m_settingsWindowController);
    m_settingsWindowObserver = {};
    m_settingsWindowController = std::make_unique<QLRSettingsWindowController>();
    // Closed before it is released: the window is reached through its controller, which must still
    // exist here.
    if (previous) {
        if (platform::ui::Window* old = previous->window())
            old->close();
        release(std::move(previous));
    }
    // Without a window the new controller is still kept, but nothing is observed or shown.
    platform::ui::Window* window = m_settingsWindowController->window();
    if (!window)
        return;
    // Registered for this one window, so other windows closing do not reach the handler.
    m_settingsWindowObserver = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        platform::ui::WindowNotification::willClose, window,
        [this](const platform::foundation::Notification& notification) { windowWillClose(notification); });
    window->center();
    window->setIdentifier(QStringLiteral("Preferences Window"));
    platform::ui::Application::shared().activateIgnoringOtherApps();
    window->makeKeyAndOrderFront();
}

void MenuActions::windowWillClose(const platform::foundation::Notification& notification)
{
    // Compared with the current controller's window, so a late notice from an earlier window
    // changes nothing.
    platform::ui::Window* window = m_settingsWindowController ? m_settingsWindowController->window() : nullptr;
    if (notification.object != window)
        return;
    m_settingsWindowObserver = {};
    // The move empties the member at once, so settingsWindowController() returns null from here
    // on, while the controller itself lives until its view is idle.
    release(std::move(m_settingsWindowController));
}

void MenuActions::quitApp(Sender)
{
    QLR_LOG(QString());
    platform::ui::Application::shared().terminate(0);
}

// Debug commands ----------------------------------------------------------------------

void MenuActions::createTestTimer(double offset)
{
    const QDateTime start = now();
    // Seconds become milliseconds: 65 gives a due date 65000 ms ahead, and -10 gives one 10000 ms
    // in the past, a timer that is overdue from the start.
    const QDateTime due = start.addMSecs(qint64(offset * 1000));
    MenuActionsDelegate* d = delegate();
    if (!d)
        return;
    d->addTimer(start, due, TimeFormatter::defaultTimerTitle(start, due));
}

void MenuActions::minusTimeIntervalForAutomaticRemoval(Sender)
{
    if (!m_tableViewController)
        return;
    // Lands five seconds short of the removal age: with an interval of 3600 the offset is -3595,
    // so the timer reaches that age five seconds later.
    createTestTimer(-(m_tableViewController->removeTimeInterval() - 5));
}

void MenuActions::multipleTimers(Sender)
{
    // One timer a minute, from 300 seconds ahead to 300 + 60 * 29 = 2040, which is 5 to 34
    // minutes.
    for (int i = 0; i < 30; ++i)
        createTestTimer(300 + 60 * i);
}

void MenuActions::toggleScreenshotMode(Sender)
{
    MenuItem* item = screenshotMode();
    if (!item)
        return;
    // Any state other than On becomes On. The item flips first, and the setting is then written
    // from its new state, so the two agree.
    item->setState(item->state() == MenuItem::State::On ? MenuItem::State::Off : MenuItem::State::On);
    platform::foundation::Defaults::standard().setBool(DefaultsManager::ScreenshotMode(),
                                                       item->state() != MenuItem::State::Off);
}

void MenuActions::clearNSUserDefaults(Sender)
{
    // The stored settings are left alone when the bundle has no identifier.
    if (!platform::foundation::Bundle::main().identifier)
        return;
    platform::foundation::Defaults::standard().removePersistentDomain();
}

void MenuActions::showAppInFinder(Sender)
{
    // A failure is only logged; the user gets no message.
    const platform::Status shown =
        platform::foundation::Workspace::shared().reveal(platform::foundation::Bundle::executablePath());
    if (!shown.ok())
        QLR_LOG(shown.error().localizedDescription);
}

void MenuActions::showLogsInFinder(Sender)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty result means Qt found no such location. Going on would build a path at the root of
    // the file system.
    if (documents.isEmpty())
        return;
    const platform::Status shown =
        platform::foundation::Workspace::shared().reveal(documents + QStringLiteral("/QuilloryLogs.txt"));
    if (!shown.ok())
        QLR_LOG(shown.error().localizedDescription);
}

} // namespace quillory
