#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Weak.h"
#include "timerlist/MenuActions.h"
#include "timerlist/TableCellView.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::data {
class ArrayController;
}

namespace quillory {

class DataModelProtocol;
class TableViewController;

// Told the size the list wants for the popover.
class TableViewControllerDelegate {
public:
    virtual ~TableViewControllerDelegate() = default;
    virtual void tableViewControllerViewDidChangeSize(TableViewController& sender, platform::graphics::Size size) = 0;
};

// The content of the timer popover: a title bar, the list of timers of the active store
// with their clocks and remaining times, refreshed every second while shown, and an
// empty state. It reads and changes timers only through the store interface.
class TableViewController : public platform::ui::ViewController,
                            public TableCellViewDelegate,
                            public platform::ui::TouchBarDelegate {
public:
    static inline const QString nibName = QStringLiteral("TableViewController");
    static inline const QString cellIdentifier = QStringLiteral("cell");
    static inline const QString columnIdentifier = QStringLiteral("AutomaticTableColumnIdentifier.0");
    static inline const QString columnKeyPath = QStringLiteral("arrangedObjects.timer_description");
    static inline const QString flashAnimationKey = QStringLiteral("flashAnimation");
    static inline const QString QLRTouchBarDeleteAllRemindersButton = QStringLiteral("QLRTouchBarDeleteAllRemindersButton");
    static inline const QString QLRTouchBarDeleteOldRemindersButton = QStringLiteral("QLRTouchBarDeleteOldRemindersButton");
    static constexpr double width = 320;
    static constexpr double rowHeight = 71;
    static constexpr double titleBarHeight = 40;
    static constexpr double refreshInterval = 1.0;
    // The title bar's buttons: their side and their room from the bar's ends.
    static constexpr double titleBarButtonSize = 28;
    static constexpr double titleBarButtonMargin = 8;

    TableViewController();
    ~TableViewController() override;

    // The store to show. Not owned; its owner outlives this controller.
    DataModelProtocol* dataModel() const { return m_dataModel; }
    void setDataModel(DataModelProtocol* dataModel);
    TableViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(TableViewControllerDelegate* delegate) { m_delegate = delegate; }
    // The local store's array controller; none for a store without one. Not owned.
    platform::data::ArrayController* arrayController() const { return m_arrayController.get(); }
    void setArrayController(platform::data::ArrayController* arrayController);

    // The owner of the action menu, behind the title bar's buttons: until it is set both
    // buttons are shown disabled. Once the view has loaded and there is a store, its
    // data source and delegate are adapters over the store and this list.
    void setMenuActions(std::unique_ptr<MenuActions> actions);
    MenuActions* menuActions() const { return m_menuActions.get(); }

    // TimeIntervalForAutomaticRemoval, read on every call.
    double removeTimeInterval() const;
    // The table, after pointing its row count at the active store's data source.
    platform::ui::TableView* tableView();

    platform::ui::View* emptyStateView() const { return m_emptyStateView.get(); }
    platform::ui::Label* noTimersLabel() const { return m_noTimersLabel.get(); }
    platform::ui::View* titlebarView() const { return m_titlebarView.get(); }
    platform::ui::Label* titleLabel() const { return m_titleLabel.get(); }
    platform::ui::Button* addButton() const { return m_addButton.get(); }
    platform::ui::Button* actionButton() const { return m_actionButton.get(); }
    platform::ui::View* scrollView() const { return m_scrollView.get(); }
    platform::ui::View* layoutGuideFake() const { return m_layoutGuideFake.get(); }
    const platform::foundation::Timer* updateTimer() const { return m_updateTimer.get(); }
    bool useAlternateRowColorsInTable() const { return m_useAlternateRowColorsInTable; }
    // Whether the description column follows the array controller.
    bool isColumnBound() const { return m_columnBound; }

    void reloadTableViewData();
    // The one-second refresh: texts and clocks of the rows that have views, on a later
    // turn and never in the middle of a deletion.
    void updateTableViewData();
    void updateHeight();
    void checkIfEmpty();
    void flashAndScrollToIndex(int row);
    void resetBackgroundColor();

    // Rows
    platform::ui::View* tableViewViewForRow(platform::ui::TableView& tableView, int row);
    void setDataForCell(TableCellView& cell, int row);
    void updateTimeData(TableCellView& cell, int row);
    static platform::graphics::Color rowBackgroundColor(int row);

    // TableCellViewDelegate
    void didSelectDelete(TableCellView& cell) override;
    void didSetDescription(platform::ui::View& view, const QString& description) override;

    // The Touch Bar: a model only, since no Linux desktop shows one. Its two buttons send
    // the action menu's delete commands and follow the store's counts at every refresh.
    static inline const QString touchBarIdentifier = QStringLiteral("io.tessaly.popoverTouchBar");
    static inline const QString deleteAllRemindersItemIdentifier =
        QStringLiteral("io.tessaly.TouchBarItem.deleteAllReminders");
    static inline const QString deleteOldRemindersItemIdentifier =
        QStringLiteral("io.tessaly.TouchBarItem.deleteOldReminders");
    static inline const QString deleteOldTemplateImageName = QStringLiteral("QLRImageNameTouchBarDeleteOldTemplate");
    std::unique_ptr<platform::ui::TouchBar> makeTouchBar();
    std::unique_ptr<platform::ui::TouchBarItem> touchBarMakeItemForIdentifier(platform::ui::TouchBar& touchBar,
                                                                            const QString& identifier) override;
    platform::ui::Button* deleteAllRemindersButton() const { return m_deleteAllRemindersButton.get(); }
    platform::ui::Button* deleteOldRemindersButton() const { return m_deleteOldRemindersButton.get(); }
    void updateTouchBarButtons();

    // Ctrl+Z undoes, Ctrl+Shift+Z redoes (with a store), Ctrl+, opens the settings.
    void keyDown(const platform::ui::KeyEvent& event) override;

    // View life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    void setupTableBindings();
    void attachMenuActionsToStore();
    void observeNotifications();
    void refreshVisibleRows();
    void layoutViews();
    void setEmptyStateShown(bool shown);
    int currentRowOfTimer(const TableCellView::TimerKey& key, int hint);

    DataModelProtocol* m_dataModel = nullptr;
    TableViewControllerDelegate* m_delegate = nullptr;
    // Weak: the store that owns it may go before the list is handed the next one.
    platform::foundation::WeakRef<platform::data::ArrayController> m_arrayController;
    std::unique_ptr<MenuActions> m_menuActions;
    platform::foundation::WeakRef<platform::ui::TableView> m_tableView;
    platform::foundation::WeakRef<platform::ui::View> m_scrollView;
    platform::foundation::WeakRef<platform::ui::View> m_layoutGuideFake;
    platform::foundation::WeakRef<platform::ui::View> m_emptyStateView;
    platform::foundation::WeakRef<platform::ui::Label> m_noTimersLabel;
    platform::foundation::WeakRef<platform::ui::View> m_titlebarView;
    platform::foundation::WeakRef<platform::ui::Label> m_titleLabel;
    platform::foundation::WeakRef<platform::ui::Button> m_addButton;
    platform::foundation::WeakRef<platform::ui::Button> m_actionButton;
    platform::foundation::WeakRef<platform::ui::Button> m_deleteAllRemindersButton;
    platform::foundation::WeakRef<platform::ui::Button> m_deleteOldRemindersButton;
    std::unique_ptr<platform::foundation::Timer> m_updateTimer;
    bool m_useAlternateRowColorsInTable = true;
    bool m_columnBound = false;
    platform::foundation::DispatchGroup m_deleteGroup;
    platform::foundation::ObserverToken m_dataModelToken;
    platform::foundation::ObserverToken m_undoToken;
    platform::foundation::ObserverToken m_redoToken;
    // Lets queued refresh work see that the controller is gone.
};

} // namespace quillory
