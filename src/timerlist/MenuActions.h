#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/foundation/Weak.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace platform::ui {
class View;
}

namespace quillory {

class DataModelProtocol;
class QLRSettingsWindowController;
class TableViewController;

// The counts the action menu enables its delete items by.
class MenuActionsDataSource {
public:
    virtual ~MenuActionsDataSource() = default;
    virtual int numberOfTimers() const = 0;
    virtual int numberOfOverdueTimers() const = 0;
};

// Where the action menu's deletions and test timers go.
class MenuActionsDelegate {
public:
    virtual ~MenuActionsDelegate() = default;
    virtual void deleteAllTimers() = 0;
    virtual void deleteOverdueTimers() = 0;
    virtual void addTimer(const QDateTime& startDate, const QDateTime& dueDate, const QString& description) = 0;
};

// The counts of a store. The store outlives it.
class QLRMenuActionsDataSource final : public MenuActionsDataSource {
public:
    explicit QLRMenuActionsDataSource(DataModelProtocol& dataModel) : m_dataModel(dataModel) {}
    int numberOfTimers() const override;
    int numberOfOverdueTimers() const override;

private:
    DataModelProtocol& m_dataModel;
};

// Deletions and new timers through a store, with the list following. Both outlive it.
class QLRMenuActionsDelegate final : public MenuActionsDelegate {
public:
    QLRMenuActionsDelegate(DataModelProtocol& dataModel, TableViewController& tableViewController)
        : m_dataModel(dataModel), m_tableViewController(tableViewController)
    {
    }
    void deleteAllTimers() override;
    void deleteOverdueTimers() override;
    // Starts now, whatever start date is given, and is described by its span.
    void addTimer(const QDateTime& startDate, const QDateTime& dueDate, const QString& description) override;

private:
    DataModelProtocol& m_dataModel;
    TableViewController& m_tableViewController;
};

// Owns the popover's action menu and carries out its commands: delete all timers after
// a confirmation, delete the overdue ones, open the settings, quit, and a debug section
// that is taken out before every showing (so it is never shown). It reads counts from
// its data source and hands every change to its delegate; it never touches a store.
// Actions take their sender (a menu item, a button, the list), compared by identity.
class MenuActions {
public:
    using Sender = const void*;
    static inline const QString actionMenuIdentifier = QStringLiteral("ActionMenu");

    // The menu and its items as the list's interface file holds them, titles set.
    static std::unique_ptr<MenuActions> makeFromNib();

    MenuActions();
    virtual ~MenuActions();
    MenuActions(const MenuActions&) = delete;
    MenuActions& operator=(const MenuActions&) = delete;

    MenuActionsDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(std::unique_ptr<MenuActionsDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    MenuActionsDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(std::unique_ptr<MenuActionsDelegate> delegate) { m_delegate = std::move(delegate); }
    TableViewController* tableViewController() const { return m_tableViewController; }
    // Not owned: the list owns this object.
    void setTableViewController(TableViewController* controller) { m_tableViewController = controller; }

    platform::ui::Menu* actionMenu() const { return m_actionMenu.get(); }
    void setActionMenu(std::unique_ptr<platform::ui::Menu> menu) { m_actionMenu = std::move(menu); }
    platform::ui::MenuItem* deleteAllTimersMenuItem() const { return m_deleteAllTimersMenuItem.get(); }
    platform::ui::MenuItem* deleteOverdueTimersMenuItem() const { return m_deleteOverdueTimersMenuItem.get(); }
    platform::ui::MenuItem* preferencesMenuItem() const { return m_preferencesMenuItem.get(); }
    platform::ui::MenuItem* quitQuilloryMenuItem() const { return m_quitQuilloryMenuItem.get(); }
    platform::ui::MenuItem* debugMenuItem() const { return m_debugMenuItem.get(); }
    platform::ui::MenuItem* debugSeparator() const { return m_debugSeparator.get(); }
    platform::ui::MenuItem* screenshotMode() const { return m_screenshotMode.get(); }
    platform::ui::MenuItem* clearNSUserDefaultsMenuItem() const { return m_clearNSUserDefaultsMenuItem.get(); }
    platform::ui::MenuItem* automaticRemovalTimeIntervalMenuItem() const
    {
        return m_automaticRemovalTimeIntervalMenuItem.get();
    }

    // Sets the titles the code owns.
    void awakeFromNib();

    virtual void addAction(Sender sender);
    virtual void showActionMenu(const platform::ui::View& sender);
    virtual void deleteAllTimers(Sender sender);
    virtual void deleteOverdueTimers(Sender sender);
    virtual void openPreferences(Sender sender);
    virtual void aboutQuillory(Sender sender);
    virtual void quitApp(Sender sender);
    // Opens a new settings window, closing the one open before; the controller is kept
    // while its window is open.
    virtual void showSettingsWindow();
    // The settings window is closing: its controller goes (on the next turn, since the
    // closing may come from inside it).
    void windowWillClose(const platform::foundation::Notification& notification);
    QLRSettingsWindowController* settingsWindowController() const { return m_settingsWindowController.get(); }
    // Takes the debug section out and enables the delete items by the counts. On the
    // main thread: reading the counts may wait for a store switch that itself needs it.
    void prepareActionMenu();

    // Debug commands.
    void tenSecondsTimer(Sender) { createTestTimer(10); }
    void oneMinFiveSecondsTimer(Sender) { createTestTimer(65); }
    void oneHourOneMinFiveSecondsTimer(Sender) { createTestTimer(3605); }
    void minusTenSecondsTimer(Sender) { createTestTimer(-10); }
    void minusFiftyFiveSecondsTimer(Sender) { createTestTimer(-55); }
    void minusOneHourFiftyNineMinutesFiftyFiveSeconds(Sender) { createTestTimer(-7135); }
    void minusTimeIntervalForAutomaticRemoval(Sender);
    void multipleTimers(Sender);
    void toggleScreenshotMode(Sender);
    void clearNSUserDefaults(Sender);
    void showAppInFinder(Sender);
    void showLogsInFinder(Sender);
    void createTestTimer(double offset);

private:
    std::unique_ptr<MenuActionsDataSource> m_dataSource;
    std::unique_ptr<MenuActionsDelegate> m_delegate;
    TableViewController* m_tableViewController = nullptr;
    std::unique_ptr<platform::ui::Menu> m_actionMenu;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_deleteAllTimersMenuItem;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_deleteOverdueTimersMenuItem;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_preferencesMenuItem;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_quitQuilloryMenuItem;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_debugMenuItem;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_debugSeparator;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_screenshotMode;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_clearNSUserDefaultsMenuItem;
    platform::foundation::WeakRef<platform::ui::MenuItem> m_automaticRemovalTimeIntervalMenuItem;
    std::unique_ptr<QLRSettingsWindowController> m_settingsWindowController;
    platform::foundation::ObserverToken m_settingsWindowObserver;
};

} // namespace quillory
