/*
 * Wires the status item, the timer list, the store and the drag gesture together, and carries
 * events between them. The constructor builds the views first, then the store manager, then the
 * list that reads from it, and last the gesture coordinator; the destructor undoes this in an
 * order that keeps borrowed objects alive. Mouse events from the icon either toggle the popover or
 * go on to the coordinator, whose results come back as calls on the store. The menu bar countdown
 * takes its date from the store's first timer and sends back text, which sets the width asked of
 * the tray. Some callbacks can run before construction is complete or on a later turn of the main
 * queue, so they check the members they use for null.
 */
#include "app/AppController.h"

#include "core/DefaultsManager.h"
#include "core/QLRLog.h"
#include "core/QuillorySettings.h"
#include "model/CoreDataDataModel.h"
#include "model/RemindersAlarmAnnouncer.h"
#include "model/RemindersDataModel.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "settings/QuilloryIntrovert.h"
#include "statusitem/StatusItemViewManager.h"
#include "timerlist/NotificationCenterHandler.h"
#include "tutorial/QuilloryTutorialHandler.h"

#include <cmath>

namespace quillory {

namespace ui = platform::ui;
using platform::foundation::NotificationCenter;

namespace {

void registerDefaults()
{
    platform::foundation::Defaults::standard().registerDefaults(QuilloryIntrovert::registeredDefaults());
    platform::foundation::Defaults::standard().registerDefaults({
        {DefaultsManager::ModelStorageType(), QStringLiteral("LocalCoreData")},
        {DefaultsManager::FirstLaunch(), true},
        {DefaultsManager::AutomaticallyRemoveOldTimers(), true},
        {DefaultsManager::TimeIntervalForAutomaticRemoval(), DefaultsManager::defaultTimeIntervalForAutomaticRemoval},
        {DefaultsManager::DebugCoreData(), true},
    });
}

// The defaults are registered before the shared settings first read them, so a first
// launch finds the registered store choice.
AppController::Environment withDefaults(AppController::Environment e)
{
    // Has to run while m_environment is being initialized: m_settings is bound right after it,
    // from the settings chosen here. Only empty fields are filled, so whatever a caller supplied
    // is kept.
    registerDefaults();
    if (!e.statusBar)
        e.statusBar = &ui::StatusBar::system();
    if (!e.settings)
        e.settings = &QuillorySettings::shared();
    if (!e.makeStore)
        e.makeStore = [] { return std::make_unique<CoreDataDataModel>(); };
    if (!e.makeRemindersStore) {
        // One announcer of the list's alarms for every reminders store the program makes.
        e.makeRemindersStore = [announcer = std::shared_ptr<RemindersAlarmAnnouncer>()]() mutable {
            // Made on the first call and kept in the lambda's own capture, which is why the lambda
            // is mutable; later calls through the same function object share it.
            if (!announcer)
                announcer = std::make_shared<RemindersAlarmAnnouncer>();
            return std::make_unique<RemindersDataModel>(RemindersDataModel::makeUserEventStore(), announcer);
        };
    }
    if (!e.makeGestureCoordinator)
        e.makeGestureCoordinator = [](QuilloryStatusItemView& view) { return std::make_unique<QuilloryController>(view); };
    return e;
}

} // namespace

AppController::AppController() : AppController(Environment{}) {}

// The initializers depend on the declaration order in the header: m_environment comes before
// m_settings, which refers to the settings object that withDefaults put there.
AppController::AppController(Environment environment)
    : m_environment(withDefaults(std::move(environment)))
    , m_settings(*m_environment.settings)
{
    m_statusItem = m_environment.statusBar->statusItem(ui::StatusItem::variableLength);
    // May already create the countdown, while the view manager and the store manager are still
    // null. The functions it reaches check for that, and the end of this constructor asks for a
    // date again.
    checkDefaults();

    // The status item's view: the countdown text and the icon, in a window of its own
    // that the tray places.
    auto manager = std::make_unique<StatusItemViewManager>();
    // A borrowed pointer: the window takes ownership of the view at setContentView below, so it is
    // valid only as long as m_statusItemWindow lives.
    m_statusItemViewManager = manager.get();
    manager->setIdentifier(QStringLiteral("StatusItemViewManager"));
    manager->actionClosure = platform::foundation::guarded(this, [this] { togglePopover(); });
    m_statusItemWindow = std::make_unique<ui::Window>(manager->frame(), ui::WindowStyle::borderless);
    m_statusItemWindow->setIdentifier(QStringLiteral("StatusItemWindow"));
    m_statusItemWindow->setBackgroundColor(platform::graphics::Color::clear());
    m_statusItemWindow->setOpaque(false);
    m_statusItemWindow->setContentView(std::move(manager));
    // Hiding the application must not take the icon away with it. The destructor takes the
    // exclusion back.
    ui::Application::shared().setExcludedFromHide(*m_statusItemWindow, true);
    QuilloryStatusItemView& icon = statusItemView();
    icon.setStatusItem(m_statusItem.get());
    icon.setDelegate(this);
    m_statusItem->setWindow(m_statusItemWindow.get());
    // A tray slot of another height changes the icon's width: ask for what it needs now.
    m_statusItemResizeToken = NotificationCenter::defaultCenter().addObserver(
        ui::WindowNotification::didResize, m_statusItemWindow.get(), [this](const auto&) {
            // Fitting changes the item's width and can cause another resize; that one has the same
            // height and returns here, which ends the loop. m_statusItemHeight starts at 0, so the
            // first resize to a real height gets through.
            const double height = m_statusItemWindow->frame().height();
            if (height == m_statusItemHeight)
                return;
            m_statusItemHeight = height;
            // Laid out at the new height first, because the fitting width is measured from the
            // views.
            m_statusItemViewManager->layoutSubtreeIfNeeded();
            fitStatusItemToContent();
        });

    // The store manager, the list and the notification handler.
    m_dataModelManager = std::make_unique<DataModelManager>(m_environment.makeStore, m_environment.makeRemindersStore);
    // The stored choice is applied before the delegate is set, so it is not written back to the
    // settings, and before the list below asks for the active store's array controller.
    m_dataModelManager->setModelStorage(m_settings.modelStorage());
    m_dataModelManager->setDataModelManagerDelegate(this);
    m_tableViewController = std::make_unique<TableViewController>();
    m_tableViewController->setDataModel(m_dataModelManager.get());
    m_tableViewController->setDelegate(this);
    m_tableViewController->setArrayController(m_dataModelManager->dataModel().arrayController());
    m_tableViewController->setMenuActions(MenuActions::makeFromNib());
    m_notificationCenterHandler = std::make_unique<NotificationCenterHandler>(*m_tableViewController, *m_dataModelManager);
    // Opens rather than toggles, so a click on a notification never closes a popover that is
    // already up.
    m_notificationCenterHandler->setNotificationClickedActionClosure(
        platform::foundation::guarded(this, [this] { openPopover(); }));
    // A reminder's alarm clicked opens the list at its row, as a timer's does.
    RemindersAlarmAnnouncer::setActivationHandler(platform::foundation::guarded(this, [this](int row) {
        openPopover();
        m_tableViewController->flashAndScrollToIndex(row);
    }));

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // These observers listen to this controller's own settings object and store manager only, so
    // another instance, as in a test, does not set them off.
    m_changeModelStorageToken = center.addObserver(QuillorySettings::updatedModelStorageNotification(), &m_settings,
                                                   [this](const auto&) { changeModelStorage(); });
    m_countdownSettingToken = center.addObserver(QuillorySettings::updatedCountdownInMenubarSettingNotification(),
                                                 &m_settings, [this](const auto&) { updateCountdownInMenubarSetting(); });
    m_dataModelDidFetchToken = center.addObserver(StoreNotifications::dataModelDidFetchReminders,
                                                  m_dataModelManager.get(),
                                                  [this](const auto&) { dataModelDidFetchReminders(); });

    m_quilloryController = m_environment.makeGestureCoordinator(icon);
    // A hook that the factory already supplied is kept. This is settled before the first press is
    // passed on below.
    if (m_quilloryController && !m_quilloryController->startTutorialHook)
        m_quilloryController->startTutorialHook = [](const platform::graphics::Rect& statusItemRect) {
            return std::unique_ptr<QuilloryTutorialHandling>(std::make_unique<QuilloryTutorialHandler>(statusItemRect));
        };
    m_quilloryController->setDelegate(this);
    // Goes straight to the coordinator and not through didMouseDown of this class, so it arms no
    // press timer and cannot end as a click that toggles the popover.
    m_quilloryController->didMouseDown(ui::MouseEvent());

    // Switched on at start before the store existed: look for a date now that it does.
    if (m_menubarCountdownController)
        m_menubarCountdownController->checkToStartCountdown();
}

AppController::~AppController()
{
    // Comes first, so that timers, queued blocks and closures made with guarded are cut off before
    // the members they use go away.
    revokeWeakHandles();
    m_menubarCountdownController.reset();
    m_mouseDownTimer.reset();
    m_placementRetry.reset();
    // The icon belongs to the window, which outlives this body, so it must stop calling a
    // controller that is being taken apart.
    statusItemView().setDelegate(nullptr);
    if (m_quilloryController)
        m_quilloryController->setDelegate(nullptr);
    // The popover was built on the list's controller, so it is closed and destroyed before
    // m_tableViewController is reset below.
    if (m_tableViewPopover)
        m_tableViewPopover->close();
    m_tableViewPopover.reset();
    // The handler and the list hold the store manager; they go first.
    m_notificationCenterHandler.reset();
    m_quilloryController.reset();
    m_tableViewController.reset();
    m_dataModelManager.reset();
    // The resize observer uses the window and the view manager, so it ends before the window is
    // detached and destroyed.
    m_statusItemResizeToken.remove();
    // Members are destroyed in reverse order of declaration, the window before the status item.
    // Without this call the item would be left with a pointer to a dead window.
    m_statusItem->setWindow(nullptr);
    ui::Application::shared().setExcludedFromHide(*m_statusItemWindow, false);
}

void AppController::checkDefaults()
{
    QLR_LOG(QString());
    // The registration itself ran before the settings were made (withDefaults).
    auto& defaults = platform::foundation::Defaults::standard();
    if (defaults.boolForKey(DefaultsManager::ShowCountdownInMenuBar()))
        updateCountdownInMenubarSetting();
}

DataModelProtocol& AppController::dataModel()
{
    return *m_dataModelManager;
}

QuilloryStatusItemView& AppController::statusItemView() const
{
    return m_statusItemViewManager->statusItemView();
}

// Built on first use and kept until the destructor, so a caller that only wants to know whether
// there is one should use hasPopover or test the member.
ui::Popover& AppController::tableViewPopover()
{
    if (m_tableViewPopover)
        return *m_tableViewPopover;
    m_tableViewPopover = std::make_unique<ui::Popover>(*m_tableViewController);
    ui::Popover& popover = *m_tableViewPopover;
    popover.setClosesOnResignKey(true);
    popover.window().setLevel(ui::WindowLevel::keepAbove);
    popover.window().setCollectionBehavior(ui::WindowCollectionBehavior::canJoinAllSpaces
                                           | ui::WindowCollectionBehavior::transient);
    popover.window().setIdentifier(QStringLiteral("TimerPopover"));
    popover.setBorderWidth(0);
    popover.setCornerRadius(4);
    popover.setColor(platform::graphics::Color::rgb(0.23, 0.23, 0.26, 1.0));
    popover.setAnimates(true);
    // The same radius as the popover's own, so that the list's square corners do not show outside
    // the rounded ones.
    m_tableViewController->view().layer().setCornerRadius(4);
    // The status item's highlight ends when the popover stops being the key window.
    m_popoverResignKeyToken = NotificationCenter::defaultCenter().addObserver(
        ui::WindowNotification::didResignKey, &popover.window(),
        [this](const auto&) { m_statusItemViewManager->forceDisableHighlight(); });
    return popover;
}

void AppController::setPresentPopover(bool present)
{
    // Records what was last asked for, not what is on screen: a drag, the tutorial's start or the
    // loss of key status closes the popover without touching this flag.
    m_presentPopover = present;
    QLR_LOG(present ? QStringLiteral("true") : QStringLiteral("false"));
    if (present) {
        // Registered on the first opening and then kept, so repeated openings add no further
        // observers. With no sender given, the notification counts whoever posts it.
        if (!m_tutorialWillStartToken.isActive()) {
            m_tutorialWillStartToken = NotificationCenter::defaultCenter().addObserver(
                tutorialWillStartNotification, nullptr, [this](const auto&) {
                    if (m_tableViewPopover)
                        m_tableViewPopover->close();
                });
        }
        ui::Application::shared().unhide();
        showPopover();
        return;
    }
    // Closing while the popover still waits for the item's place also cancels that wait; otherwise
    // the timer would go on looking for it.
    m_placementRetry.reset();
    ui::Popover& popover = tableViewPopover();
    popover.close();
    // Leaves no field of the popover holding the focus until the next opening.
    popover.window().makeFirstResponder(nullptr);
}

void AppController::showPopover()
{
    // The tray places the item a moment after start: a popover asked for before that
    // (the first launch) opens once the item has its place, under it.
    m_statusItem->checkForMove();
    if (!m_statusItem->screenRect()) {
        // One timer serves however many requests come in while the item has no place; it looks
        // again every 0.1 s.
        if (!m_placementRetry) {
            m_placementRetry = platform::foundation::Timer::repeating(
                0.1, platform::foundation::guarded(this, [this](platform::foundation::Timer&) {
                    if (!m_statusItem->screenRect())
                        return;
                    // This runs inside the timer's own callback, so the timer cannot be destroyed
                    // on the spot. Moving it out empties the member at once, which lets
                    // showPopover start a new wait if the place is lost again.
                    platform::foundation::deleteLater(std::move(m_placementRetry));
                    if (m_presentPopover)
                        showPopover();
                }));
        }
        return;
    }
    ui::Popover& popover = tableViewPopover();
    // Under the icon at the top of the screen; toward the inside at any other edge.
    const auto edge = ui::Screens::edgeFor(m_statusItemViewManager->convertRectToScreen(statusItemView().frame()));
    // The icon's frame is in the view manager's coordinates, so the manager is passed as the view
    // it relates to; only the choice of the edge needs screen coordinates.
    popover.showRelativeToRect(statusItemView().frame(), *m_statusItemViewManager, ui::popoverEdgeAwayFrom(edge));
}

void AppController::togglePopover()
{
    // Asks the popover itself and not m_presentPopover. After it closed on losing key status the
    // flag is still true, yet the next click has to open it.
    const bool shown = m_tableViewPopover && m_tableViewPopover->isShown();
    QLR_LOG(shown ? QStringLiteral("false ") : QStringLiteral("true "));
    setPresentPopover(!shown);
}

void AppController::openPopover()
{
    QLR_LOG(QString());
    setPresentPopover(true);
}

void AppController::setEnableCountdownInMenuBar(bool enable)
{
    QLR_LOG(enable ? QStringLiteral("true") : QStringLiteral("false"));
    m_enableCountdownInMenuBar = enable;
    // The countdown held before may be the one whose tick brought us here: it stops at
    // once, hears and tells nothing more, and goes on the next turn.
    if (std::unique_ptr<MenubarCountdownController> old = std::move(m_menubarCountdownController)) {
        old->destroy();
        old->setDelegate(nullptr);
        old->setDataSource(nullptr);
        platform::foundation::deleteLater(std::move(old));
    }
    if (enable) {
        auto countdown = std::make_unique<MenubarCountdownController>();
        countdown->setDataSource(this);
        countdown->setDelegate(this);
        m_menubarCountdownController = std::move(countdown);
    } else if (m_statusItemViewManager) {
        m_statusItemViewManager->setTitle(QString());
    }
    // Last: setting the title shows the field.
    if (m_statusItemViewManager) {
        m_statusItemViewManager->setShowTitle(enable);
        fitStatusItemToContent();
    }
}

// Rounded up so that a fraction does not clip the text: a fitting width of 61.2 asks for 62. Does
// nothing while the views are not yet built.
void AppController::fitStatusItemToContent()
{
    // The tray sizes the item: ask it for the width the text and the icon need now.
    if (m_statusItemViewManager && m_statusItem)
        m_statusItem->setContentWidth(std::ceil(m_statusItemViewManager->fittingWidth()));
}

// Timer 0 is the one counted down, so the store's order decides what the menu bar shows. An empty
// store and an invalid due date both give no date.
std::optional<QDateTime> AppController::dateForMenubarCountdownController(MenubarCountdownController&)
{
    QLR_LOG(QString());
    // At start the countdown may ask before the store manager exists.
    if (!m_dataModelManager || m_dataModelManager->numberOfTimers() == 0)
        return std::nullopt;
    const QDateTime due = m_dataModelManager->timer(0).dueDate;
    if (!due.isValid())
        return std::nullopt;
    return due;
}

void AppController::menubarCountdownControllerDidUpdateWithString(MenubarCountdownController&, const QString& text)
{
    QLR_LOG(QString());
    if (m_statusItemViewManager) {
        // The text's room changes only with its digit pattern: the tray is asked again
        // (a whole layout) only then, not every second.
        const auto& width = m_statusItemViewManager->textFieldWidthConstraint();
        // The width and the visibility are read before setTitle, which can change both. Going from
        // 1:00:00 to 59:59 can change the constant and so asks the tray; 59:59 to 59:58 keeps the
        // pattern and does not. A missing constraint or a title that was hidden leads to a new fit
        // in either case.
        const double before = width ? width->constant() : -1;
        const bool shown = m_statusItemViewManager->showTitle();
        m_statusItemViewManager->setTitle(text);
        if (!width || !shown || width->constant() != before)
            fitStatusItemToContent();
    }
}

void AppController::menubarCountdownControllerDidStop(MenubarCountdownController&)
{
    QLR_LOG(QString());
    // Put off to a later turn of the main queue, so the title changes only after the countdown's
    // call that reported the stop has returned.
    platform::foundation::MainQueue::async(platform::foundation::guarded(this, [this] {
        if (!m_statusItemViewManager)
            return;
        // Setting the title shows it, so the title goes first.
        m_statusItemViewManager->setTitle(QString());
        m_statusItemViewManager->setShowTitle(false);
        fitStatusItemToContent();
    }));
}

// The countdown reads timer 0, so once that date has passed the timers are sorted again, which can
// bring another one to the front.
void AppController::menubarCountdownControllerDateDidGoPast(MenubarCountdownController&)
{
    QLR_LOG(QString());
    dataModel().sortTimers();
}

void AppController::saveStore()
{
    QLR_LOG(QString());
    m_dataModelManager->save();
}

void AppController::didMouseDown(const ui::MouseEvent& event)
{
    QLR_LOG(QString());
    // A new press replaces the timer of the one before. If it fires, the press was a long one and
    // the gesture starts without any movement.
    m_mouseDownTimer = platform::foundation::Timer::singleShot(
        pressInterval,
        platform::foundation::guarded(this, [this](platform::foundation::Timer&) { m_quilloryController->start(); }));
    // The coordinator hears of the press at once, before it is known whether it is a click, so
    // didMouseDown reaches it ahead of start.
    m_quilloryController->didMouseDown(event);
}

void AppController::didMouseDragged(const ui::MouseEvent& event)
{
    QLR_LOG(QString());
    if (m_tableViewPopover)
        m_tableViewPopover->close();
    // A timer still valid means the gesture has not started: a drag 0.1 s after the press starts
    // it now, and invalidating the timer keeps start from being called a second time at 0.3 s.
    // Later moves skip this and are only passed on.
    if (m_mouseDownTimer && m_mouseDownTimer->isValid()) {
        m_mouseDownTimer->invalidate();
        m_quilloryController->start();
    }
    m_quilloryController->didMouseDragged(event);
}

void AppController::didMouseUp(const ui::MouseEvent& event)
{
    QLR_LOG(QString());
    // Released at 0.1 s, the timer is still valid and this is a click: the popover toggles and the
    // coordinator, never started, gets no release. Released at 0.5 s, or after a drag, the timer
    // is no longer valid and the release ends the gesture.
    if (m_mouseDownTimer && m_mouseDownTimer->isValid()) {
        m_mouseDownTimer->invalidate();
        togglePopover();
        return;
    }
    m_quilloryController->didMouseUp(event);
}

void AppController::quilloryControllerDidCreateReminderWithTitle(QuilloryController&, const QString& title,
                                                                 const QDateTime& startDate, const QDateTime& dueDate)
{
    QLR_LOG(QString());
    dataModel().addTimer(title, startDate, dueDate);
}

// Stops the countdown from asking for dates while a timer is being made. Fetching resumes when the
// gesture ends without one, when the description window is about to go, or when the store reports
// a fetch.
void AppController::quilloryControllerWillCreateReminder(QuilloryController&)
{
    QLR_LOG(QString());
    if (m_menubarCountdownController)
        m_menubarCountdownController->setFetchDataFromDataSource(false);
}

void AppController::quilloryControllerDidEndWithoutReminder(QuilloryController&)
{
    QLR_LOG(QString());
    if (m_menubarCountdownController) {
        m_menubarCountdownController->setFetchDataFromDataSource(true);
        m_menubarCountdownController->checkToStartCountdown();
    }
}

// The timer is already in the store when its description is entered, so this edits the newest one,
// and a cancel deletes it. Both rely on no other timer being added in between.
void AppController::quickDescriptionDidSaveDescription(QuickDescriptionWindowController&, const QString& text)
{
    QLR_LOG(QString());
    dataModel().editNewestTimer(text, std::nullopt);
}

void AppController::quickDescriptionDidCancelReminder(QuickDescriptionWindowController&)
{
    QLR_LOG(QString());
    dataModel().deleteNewestTimer();
}

void AppController::quickDescriptionWillDismiss(QuickDescriptionWindowController&)
{
    QLR_LOG(QString());
    if (m_menubarCountdownController) {
        // Fetching has to be on again before the check, which is what looks for a date to count
        // down to.
        m_menubarCountdownController->setFetchDataFromDataSource(true);
        m_menubarCountdownController->checkToStartCountdown();
    }
}

void AppController::tableViewControllerViewDidChangeSize(TableViewController&, platform::graphics::Size size)
{
    QLR_LOG(QString());
    tableViewPopover().setContentSize(size);
}

// Writes the manager's choice back to the settings. This can bring changeModelStorage round again,
// which then finds both sides equal and stops.
void AppController::dataModelManagerDidChangeModelStorage(DataModelManager& manager)
{
    QLR_LOG(QString());
    m_settings.setModelStorage(manager.modelStorage());
}

void AppController::changeModelStorage()
{
    QLR_LOG(QString());
    // Without the comparison the settings and the manager could keep answering each other's
    // change.
    if (m_dataModelManager && m_dataModelManager->modelStorage() != m_settings.modelStorage())
        m_dataModelManager->setModelStorage(m_settings.modelStorage());
}

void AppController::updateCountdownInMenubarSetting()
{
    QLR_LOG(QString());
    setEnableCountdownInMenuBar(m_settings.showCountdownInMenubar());
}

void AppController::dataModelDidFetchReminders()
{
    QLR_LOG(QString());
    // Runs on a later turn, so the countdown, the list and the manager are tested then and not
    // when the notification arrives.
    platform::foundation::MainQueue::async(platform::foundation::guarded(this, [this] {
        if (m_menubarCountdownController) {
            m_menubarCountdownController->setFetchDataFromDataSource(true);
            m_menubarCountdownController->checkToStartCountdown();
        }
        // The array controller is taken from the store active at that moment, so after a change of
        // store the list does not go on showing the old one's rows.
        if (m_tableViewController && m_dataModelManager)
            m_tableViewController->setArrayController(m_dataModelManager->dataModel().arrayController());
    }));
}

} // namespace quillory
