#pragma once

#include "model/DataModelManager.h"
#include "model/DataModelManagerDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Weak.h"
#include "statusitem/QuilloryController.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "timerlist/MenubarCountdownController.h"
#include "timerlist/TableViewController.h"

#include <functional>
#include <memory>

namespace platform::foundation {
class Timer;
}
namespace platform::ui {
class Popover;
class StatusBar;
class StatusItem;
class Window;
} // namespace platform::ui

namespace quillory {

class NotificationCenterHandler;
class QuillorySettings;
class StatusItemViewManager;

// The one central controller: it puts the status item into the top bar, registers the
// defaults, creates and owns every top-level collaborator (the status item's views, the
// timer list and its popover, the store manager, the notification handler and the
// gesture coordinator) and answers them. A press on the icon arms a 0.3 s timer: a
// release before it fires is a click and toggles the popover; the timer or a drag
// starts the gesture. Every store call goes through the store manager to the active
// store. Main thread only.
class AppController final : public QuilloryStatusItemViewDelegate,
                            public QuilloryControllerDelegate,
                            public TableViewControllerDelegate,
                            public DataModelManagerDelegate,
                            public MenubarCountdownDataSource,
                            public MenubarCountdownDelegate,
                            public virtual platform::foundation::Weakable {
public:
    // Posted by the tutorial when it starts; the popover closes on it.
    static inline const QString tutorialWillStartNotification =
        QStringLiteral("io.tessaly.Quillory.QuilloryTutorialWillStartNotification");
    static constexpr double pressInterval = 0.3;

    // What the program uses, replaceable in tests.
    struct Environment {
        platform::ui::StatusBar* statusBar = nullptr;            // default: the system's
        QuillorySettings* settings = nullptr;                    // default: the shared one
        DataModelManager::StoreFactory makeStore;                // default: the local store
        DataModelManager::StoreFactory makeRemindersStore;       // default: the reminders lists
        // Default: the coordinator with the real drag panel and quick-description window.
        std::function<std::unique_ptr<QuilloryController>(QuilloryStatusItemView&)> makeGestureCoordinator;
    };

    AppController();
    explicit AppController(Environment environment);
    ~AppController() override;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The store manager as the store interface.
    DataModelProtocol& dataModel();
    DataModelManager& dataModelManager() { return *m_dataModelManager; }
    platform::ui::StatusItem& statusItem() const { return *m_statusItem; }
    platform::ui::Window& statusItemWindow() const { return *m_statusItemWindow; }
    StatusItemViewManager& statusItemViewManager() const { return *m_statusItemViewManager; }
    QuilloryStatusItemView& statusItemView() const;
    TableViewController& tableViewController() const { return *m_tableViewController; }
    platform::ui::Popover& tableViewPopover();
    bool hasPopover() const { return m_tableViewPopover != nullptr; }
    QuilloryController& quilloryController() const { return *m_quilloryController; }
    NotificationCenterHandler& notificationCenterHandler() const { return *m_notificationCenterHandler; }
    const platform::foundation::Timer* mouseDownTimer() const { return m_mouseDownTimer.get(); }

    bool presentPopover() const { return m_presentPopover; }
    // Any value, the current one too, shows or closes the popover.
    void setPresentPopover(bool present);
    void togglePopover();
    void openPopover();

    bool enableCountdownInMenuBar() const { return m_enableCountdownInMenuBar; }
    // Any value, the current one too, replaces the countdown (on) or drops it and hides
    // the title (off).
    void setEnableCountdownInMenuBar(bool enable);
    MenubarCountdownController* menubarCountdownController() const { return m_menubarCountdownController.get(); }

    // A backstop to the saves the store makes at once: called when the program ends.
    void saveStore();

    // QuilloryStatusItemViewDelegate
    void didMouseDown(const platform::ui::MouseEvent& event) override;
    void didMouseDragged(const platform::ui::MouseEvent& event) override;
    void didMouseUp(const platform::ui::MouseEvent& event) override;

    // QuilloryControllerDelegate
    void quilloryControllerDidCreateReminderWithTitle(QuilloryController& sender, const QString& title,
                                                      const QDateTime& startDate, const QDateTime& dueDate) override;
    void quilloryControllerWillCreateReminder(QuilloryController& sender) override;
    // Counting goes on (fetching again) when the gesture made no timer.
    void quilloryControllerDidEndWithoutReminder(QuilloryController& sender) override;
    void quickDescriptionDidSaveDescription(QuickDescriptionWindowController& sender, const QString& text) override;
    void quickDescriptionDidCancelReminder(QuickDescriptionWindowController& sender) override;
    void quickDescriptionWillDismiss(QuickDescriptionWindowController& sender) override;

    // TableViewControllerDelegate
    void tableViewControllerViewDidChangeSize(TableViewController& sender, platform::graphics::Size size) override;

    // DataModelManagerDelegate
    void dataModelManagerDidChangeModelStorage(DataModelManager& manager) override;

    // MenubarCountdownDataSource: the due date of the active store's first timer.
    std::optional<QDateTime> dateForMenubarCountdownController(MenubarCountdownController& sender) override;

    // MenubarCountdownDelegate
    void menubarCountdownControllerDidUpdateWithString(MenubarCountdownController& sender,
                                                       const QString& text) override;
    void menubarCountdownControllerDidStop(MenubarCountdownController& sender) override;
    void menubarCountdownControllerDateDidGoPast(MenubarCountdownController& sender) override;

    // The observed notifications.
    void changeModelStorage();
    void updateCountdownInMenubarSetting();
    void dataModelDidFetchReminders();

private:
    void checkDefaults();
    void showPopover();
    void fitStatusItemToContent();

    Environment m_environment;
    QuillorySettings& m_settings;
    std::unique_ptr<platform::ui::StatusItem> m_statusItem;
    std::unique_ptr<platform::ui::Window> m_statusItemWindow;
    StatusItemViewManager* m_statusItemViewManager = nullptr;
    std::unique_ptr<DataModelManager> m_dataModelManager;
    std::unique_ptr<TableViewController> m_tableViewController;
    std::unique_ptr<platform::ui::Popover> m_tableViewPopover;
    std::unique_ptr<NotificationCenterHandler> m_notificationCenterHandler;
    std::unique_ptr<QuilloryController> m_quilloryController;
    std::unique_ptr<platform::foundation::Timer> m_mouseDownTimer;
    std::unique_ptr<MenubarCountdownController> m_menubarCountdownController;
    bool m_presentPopover = false;
    bool m_enableCountdownInMenuBar = false;
    // Looks again for the status item's place while a popover waits for it.
    std::unique_ptr<platform::foundation::Timer> m_placementRetry;
    platform::foundation::ObserverToken m_changeModelStorageToken;
    platform::foundation::ObserverToken m_countdownSettingToken;
    platform::foundation::ObserverToken m_dataModelDidFetchToken;
    platform::foundation::ObserverToken m_popoverResignKeyToken;
    platform::foundation::ObserverToken m_tutorialWillStartToken;
    platform::foundation::ObserverToken m_statusItemResizeToken;
    double m_statusItemHeight = 0;
};

} // namespace quillory
