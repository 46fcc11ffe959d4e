/*
 * Runs the timer list: builds its views, fills rows from the data model, asks for a height that
 * fits the row count and carries edits and deletions back to the model. loadView() creates the
 * tree and the outlets, viewDidLoad() configures them and viewDidAppear() starts the periodic
 * refresh. A store notification reloads the whole table, while the refresh rewrites only the times
 * in existing rows. Rows are plain indices into the model, so a deletion holds refreshes back
 * through m_deleteGroup, and a finished edit finds its timer again by its dates.
 */
#include "timerlist/TableViewController.h"

#include "core/DefaultsManager.h"
#include "core/QLRLog.h"
#include "model/DataModelProtocol.h"
#include "model/StoreNotifications.h"
#include "model/Timer.h"
#include "platform/data/ArrayController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/layers/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TextField.h"
#include "toolkit/ClockView.h"
#include "toolkit/QLRFont.h"
#include "toolkit/QuilloryAppearance.h"
#include "toolkit/TimeFormatter.h"
#include "toolkit/ToolkitViews.h"

#include <cmath>
#include <limits>

namespace quillory {

using namespace platform::graphics;
using platform::foundation::Clock;
using platform::foundation::Defaults;
using platform::foundation::NotificationCenter;
using platform::ui::Button;
using platform::ui::Label;
using platform::ui::TableView;
using platform::ui::View;

namespace {

// The popover's content view: lays out the list's parts whenever the popover sizes it.
class TimerListView : public View {
public:
    using View::View;
    // Empty until loadView() connects it to layoutViews(). It is called after the base class has
    // taken the frame, so the layout measures the new bounds.
    std::function<void()> didResize;
    void setFrame(const Rect& frame) override
    {
        View::setFrame(frame);
        if (didResize)
            didResize();
    }
};

Image titleBarImage(bool plus)
{
    return Image::drawn(Size(18, 18), [plus](DrawingContext& context, const Rect& rect) {
        const Point c = rect.center();
        if (plus) {
            context.stroke(Path::line(Point(c.x - 6, c.y), Point(c.x + 6, c.y)), Color::white(), 2);
            context.stroke(Path::line(Point(c.x, c.y - 6), Point(c.x, c.y + 6)), Color::white(), 2);
            return;
        }
        // Three dots at x offsets -6, 0 and 6 from the centre; 1.75 is half a dot's side, which
        // centres it. In the 18-point image they sit at 3, 9 and 15.
        for (int i = -1; i <= 1; ++i)
            context.fill(Path::ellipse(Rect(c.x + i * 6 - 1.75, c.y - 1.75, 3.5, 3.5)), Color::white());
    });
}

// The periodic refresh passes through here for the rows on hand, and a text may well be the same
// as on the last tick; an equal text does not touch the label.
void setTextIfChanged(Label& label, const QString& text)
{
    if (label.stringValue() != text)
        label.setStringValue(text);
}

void setTextColorIfChanged(Label& label, const Color& color)
{
    if (label.textColor() != color)
        label.setTextColor(color);
}

} // namespace

TableViewController::TableViewController() = default;

TableViewController::~TableViewController()
{
    // Rows torn down with the view after this (an edit ending as its field goes) must
    // not reach a half-destroyed list.
    revokeWeakHandles();
}

void TableViewController::setDataModel(DataModelProtocol* dataModel)
{
    // The array controller goes with the model it was set for, so the column is not left bound to
    // another store's records. A caller that wants a binding must set the new controller after the
    // model, not before.
    setArrayController(nullptr);
    m_dataModel = dataModel;
    observeNotifications();
}

void TableViewController::setArrayController(platform::data::ArrayController* arrayController)
{
    m_arrayController = arrayController;
    setupTableBindings();
}

void TableViewController::setMenuActions(std::unique_ptr<MenuActions> actions)
{
    m_menuActions = std::move(actions);
    if (m_menuActions)
        m_menuActions->setTableViewController(this);
    // The title bar buttons are usable only while there are menu actions behind them. Before the
    // view is loaded there are no buttons, and loadView() sets the same state when it makes them.
    if (auto* button = addButton())
        button->setEnabled(m_menuActions != nullptr);
    if (auto* button = actionButton())
        button->setEnabled(m_menuActions != nullptr);
    // Before loading, this step is left to viewDidLoad().
    if (isViewLoaded())
        attachMenuActionsToStore();
}

void TableViewController::attachMenuActionsToStore()
{
    // The data source and delegate made below hold on to the data model by reference, so without a
    // model nothing is attached.
    if (!m_menuActions || !m_dataModel)
        return;
    m_menuActions->setDataSource(std::make_unique<QLRMenuActionsDataSource>(*m_dataModel));
    m_menuActions->setDelegate(std::make_unique<QLRMenuActionsDelegate>(*m_dataModel, *this));
}

std::unique_ptr<platform::ui::TouchBar> TableViewController::makeTouchBar()
{
    auto bar = std::make_unique<platform::ui::TouchBar>();
    bar->setDelegate(this);
    bar->setCustomizationIdentifier(touchBarIdentifier);
    // The bar hands these identifiers back to touchBarMakeItemForIdentifier(), which must know
    // both of them.
    bar->setDefaultItemIdentifiers({deleteAllRemindersItemIdentifier, deleteOldRemindersItemIdentifier});
    return bar;
}

// Ours: an hourglass, drawn in black for tinting.
static Image deleteOldTemplateImage()
{
    return Image::drawn(Size(18, 18), [](DrawingContext& context, const Rect& rect) {
        const Point c = rect.center();
        Path glass = Path::line(Point(c.x - 5, c.y + 7), Point(c.x + 5, c.y + 7));
        context.stroke(glass, Color::black(), 1.5);
        context.stroke(Path::line(Point(c.x - 5, c.y - 7), Point(c.x + 5, c.y - 7)), Color::black(), 1.5);
        context.stroke(Path::line(Point(c.x - 4, c.y + 7), Point(c.x + 4, c.y - 7)), Color::black(), 1.5);
        context.stroke(Path::line(Point(c.x + 4, c.y + 7), Point(c.x - 4, c.y - 7)), Color::black(), 1.5);
    });
}

std::unique_ptr<platform::ui::TouchBarItem> TableViewController::touchBarMakeItemForIdentifier(platform::ui::TouchBar&,
                                                                                                const QString& identifier)
{
    // This one flag picks the title, image, action, outlet and accessibility identifier below. An
    // identifier that is neither of the two gets no item.
    const bool all = identifier == deleteAllRemindersItemIdentifier;
    if (!all && identifier != deleteOldRemindersItemIdentifier)
        return nullptr;
    const QString title = platform::foundation::localized(all ? "Delete All Reminders" : "Delete Old Reminders", "");
    auto button = std::make_unique<Button>();
    button->setTitle(title);
    button->setImage(all ? Image::themed(QStringLiteral("edit-delete"), Size(18, 18)) : deleteOldTemplateImage());
    if (MenuActions* target = m_menuActions.get()) {
        button->setAction([target, all](Button& sender) {
            all ? target->deleteAllTimers(&sender) : target->deleteOverdueTimers(&sender);
        });
    }
    (all ? m_deleteAllRemindersButton : m_deleteOldRemindersButton) = button.get();
    // The button is still ours here; it moves into the item just below, and the outlet set above
    // is how updateTouchBarButtons() reaches it afterwards.
    button->setAccessibilityIdentifier(all ? QLRTouchBarDeleteAllRemindersButton : QLRTouchBarDeleteOldRemindersButton);
    auto item = std::make_unique<platform::ui::CustomTouchBarItem>(identifier);
    // Qualified because inside this class a bare addButton finds the member that returns the title
    // bar's button, which hides the free function.
    quillory::addButton(*item, std::move(button));
    item->setCustomizationLabel(title);
    return item;
}

void TableViewController::updateTouchBarButtons()
{
    // Without a data model there is no count to go by, and the buttons stay enabled. With one,
    // they are enabled only while there is something for them to delete.
    if (Button* button = m_deleteAllRemindersButton.get())
        button->setEnabled(!m_dataModel || m_dataModel->numberOfTimers() != 0);
    if (Button* button = m_deleteOldRemindersButton.get())
        button->setEnabled(!m_dataModel || m_dataModel->numberOfOverdueTimers() != 0);
}

void TableViewController::keyDown(const platform::ui::KeyEvent& event)
{
    using platform::ui::Key;
    using platform::ui::Modifier;
    // The three shortcuts handled here end here, even when there is no model or menu to act on
    // them; other keys go on to the base class.
    if (event.matches(Key::Z, Modifier::Command)) {
        if (m_dataModel)
            m_dataModel->undo();
        return;
    }
    if (event.matches(Key::Z, Modifier::Command | Modifier::Shift)) {
        if (m_dataModel)
            m_dataModel->redo();
        return;
    }
    if (event.matches(Key::Comma, Modifier::Command)) {
        if (m_menuActions)
            m_menuActions->aboutQuillory(this);
        return;
    }
    ViewController::keyDown(event);
}

double TableViewController::removeTimeInterval() const
{
    // An interval that is not a number of seconds from now back would remove timers that
    // are not past due (a negative one, every timer due within that span): the
    // registered one stands in for it.
    const QString& key = DefaultsManager::TimeIntervalForAutomaticRemoval();
    const std::optional<QVariant> stored = Defaults::standard().objectForKey(key);
    // Only these numeric types count. A stored string "60" is not accepted as 60: it becomes NaN
    // below and fails the isfinite() test.
    const bool isNumber = stored && (stored->typeId() == QMetaType::Double || stored->typeId() == QMetaType::LongLong
                                     || stored->typeId() == QMetaType::Int);
    const double interval = isNumber ? stored->toDouble() : std::numeric_limits<double>::quiet_NaN();
    // With nothing stored, the default is returned without a report. A stored 0 or 3600 is
    // returned as it is, while -5, an infinity or a NaN goes on to the report.
    if (!stored || (std::isfinite(interval) && interval >= 0))
        return stored ? interval : DefaultsManager::defaultTimeIntervalForAutomaticRemoval;
    // Holds the last text reported, so a bad value that stays in the defaults is not logged again
    // on later calls, while a different bad one is.
    static QString reported;
    const QString text = stored->toString();
    if (reported != text) {
        reported = text;
        platform::foundation::SystemLog::write(QStringLiteral("%1 is %2, not a time interval; %3 s is used")
                                                   .arg(key, text.isEmpty() ? QStringLiteral("not a number") : text)
                                                   .arg(DefaultsManager::defaultTimeIntervalForAutomaticRemoval));
    }
    return DefaultsManager::defaultTimeIntervalForAutomaticRemoval;
}

// The row count is asked of the data model's data source at every reload, so the table
// always counts with the active store's source and never with one of a store that went.
TableView* TableViewController::tableView()
{
    return m_tableView.get();
}

void TableViewController::setupTableBindings()
{
    // The controller may be set before the view exists; viewDidLoad() calls this again once there
    // is a table.
    if (!tableView())
        return;
    // Tells tableViewViewForRow() whether to give cells an object value from the array controller.
    m_columnBound = m_arrayController != nullptr;
}

void TableViewController::observeNotifications()
{
    // The observation of the previous model ends first, so its changes no longer reload this
    // table. With a null model none replaces it.
    m_dataModelToken.remove();
    // The manager posts with itself: compare with the whole object, not a base of it.
    const void* object = m_dataModel ? dynamic_cast<const void*>(m_dataModel) : nullptr;
    if (!object)
        return;
    m_dataModelToken = NotificationCenter::defaultCenter().addObserver(
        StoreNotifications::dataModelDidFetchReminders, object,
        [this](const platform::foundation::Notification&) { reloadTableViewData(); });
}

// What the nib "TableViewController" holds: the title bar over the top of the list, the
// table in its scroll view with a white backing behind it, and the empty state.
void TableViewController::loadView()
{
    // Starts at the height updateHeight() gives for three rows or more, the tallest the list asks
    // for.
    const double h = 3 * rowHeight + titleBarHeight + 4;
    auto root = std::make_unique<TimerListView>(Rect(0, 0, width, h));
    root->setIdentifier(nibName);
    // The order of adding is the stacking order: the white backing lies at the back, then the
    // scroll view and the empty state, and the title bar comes last so that it covers the rows
    // scrolling under it.
    auto& guide = root->addSubview(std::make_unique<View>());
    auto& scroll = root->addSubview(std::make_unique<View>());
    auto& table = scroll.addSubview(std::make_unique<TableView>());
    auto& empty = root->addSubview(std::make_unique<View>());
    // Hidden and transparent is the resting state that setEmptyStateShown(false) also restores;
    // checkIfEmpty() starts its fade only from hidden.
    empty.setHidden(true);
    empty.setAlphaValue(0);
    auto& noTimers = empty.addSubview(std::make_unique<Label>());
    noTimers.setFont(QLRFont::fontOfSize(15, QLRFontWeight::QLRFontWeightMedium));
    noTimers.setTextColor(Color::system(SystemColor::SecondaryLabel));
    noTimers.setAlignment(platform::ui::TextAlignment::Center);
    auto& titlebar = root->addSubview(std::make_unique<View>());
    auto& title = titlebar.addSubview(std::make_unique<Label>());
    title.setFont(QLRFont::fontOfSize(14, QLRFontWeight::QLRFontWeightSemibold));
    title.setAlignment(platform::ui::TextAlignment::Center);
    auto& add = titlebar.addSubview(std::make_unique<Button>());
    auto& action = titlebar.addSubview(std::make_unique<Button>());
    for (auto* button : {&add, &action}) {
        button->setBordered(false);
        button->setImagePosition(platform::ui::ImagePosition::ImageOnly);
    }
    add.setImage(titleBarImage(true));
    action.setImage(titleBarImage(false));
    // The menu actions are looked up at the press, not captured, so a set given after loading is
    // the one used.
    add.setAction([this](Button& sender) {
        if (m_menuActions)
            m_menuActions->addAction(&sender);
    });
    action.setAction([this](Button& sender) {
        if (m_menuActions)
            m_menuActions->showActionMenu(sender);
    });
    add.setEnabled(m_menuActions != nullptr);
    action.setEnabled(m_menuActions != nullptr);

    // Accessibility identifiers, as tests and assistive tools find the parts.
    table.setAccessibilityIdentifier(QStringLiteral("RemindersTableView"));
    scroll.setAccessibilityIdentifier(QStringLiteral("RemindersTableViewScrollView"));
    action.setAccessibilityIdentifier(QStringLiteral("ActionButton"));
    add.setAccessibilityIdentifier(QStringLiteral("AddButton"));
    empty.setIdentifier(QStringLiteral("emptyStateView"));
    noTimers.setIdentifier(QStringLiteral("noTimersLabel"));
    titlebar.setIdentifier(QStringLiteral("titlebarView"));
    title.setIdentifier(QStringLiteral("titleLabel"));

    // The model is likewise read when the table asks, so a later setDataModel() needs no new
    // provider. Without a model the table has no rows.
    table.setRowCountProvider([this](TableView& t) {
        return m_dataModel ? m_dataModel->tableViewDataSource().numberOfRowsInTableView(t) : 0;
    });
    table.setViewForRow([this](TableView& t, int row) { return tableViewViewForRow(t, row); });

    m_layoutGuideFake = &guide;
    m_scrollView = &scroll;
    m_tableView = &table;
    m_emptyStateView = &empty;
    m_noTimersLabel = &noTimers;
    m_titlebarView = &titlebar;
    m_titleLabel = &title;
    m_addButton = &add;
    m_actionButton = &action;
    root->didResize = [this] { layoutViews(); };
    setView(std::move(root));
    // layoutViews() returns early while no view is loaded, so the first layout has to wait until
    // setView() has taken the root.
    layoutViews();
}

void TableViewController::layoutViews()
{
    // Asks only for a view that already exists; a layout pass must not set off loading.
    View* root = viewIfLoaded();
    if (!root)
        return;
    const double w = root->bounds().width();
    const double h = root->bounds().height();
    // The y axis points up, so the part under the title bar runs from 0 to this height, and the
    // bar itself starts there.
    const double below = std::max(0.0, h - titleBarHeight);
    if (auto* v = layoutGuideFake())
        v->setFrame(Rect(0, 0, w, below));
    // The scroll view and the table take the full height, including the strip behind the title
    // bar; the top inset set in viewDidLoad() keeps the first row clear of the bar.
    if (auto* v = scrollView())
        v->setFrame(Rect(0, 0, w, h));
    if (auto* t = m_tableView.get())
        t->setFrame(Rect(0, 0, w, h));
    if (auto* v = emptyStateView())
        v->setFrame(Rect(0, 0, w, below));
    // 11 is half the label's height of 22, which centres it in the space below the bar.
    if (auto* l = noTimersLabel())
        l->setFrame(Rect(0, below / 2 - 11, w, 22));
    if (auto* v = titlebarView())
        v->setFrame(Rect(0, below, w, titleBarHeight));
    // 48 points stay free on both sides for the buttons, hence the 96 taken from the width.
    if (auto* l = titleLabel())
        l->setFrame(Rect(48, 10, std::max(0.0, w - 96), 20));
    const double buttonY = (titleBarHeight - titleBarButtonSize) / 2;
    if (auto* b = addButton())
        b->setFrame(Rect(titleBarButtonMargin, buttonY, titleBarButtonSize, titleBarButtonSize));
    if (auto* b = actionButton())
        b->setFrame(Rect(w - titleBarButtonMargin - titleBarButtonSize, buttonY, titleBarButtonSize, titleBarButtonSize));
}

void TableViewController::viewDidLoad()
{
    QLR_LOG(QString());
    ViewController::viewDidLoad();
    if (auto* label = noTimersLabel())
        label->setStringValue(platform::foundation::localized("No Reminders", "Empty State"));
    if (auto* label = titleLabel()) {
        label->setStringValue(platform::foundation::localized("Reminders", "Reminders"));
        label->setTextColor(Color::white());
    }
    attachMenuActionsToStore();
    if (TableView* table = tableView()) {
        // Has to be registered before the table builds rows: tableViewViewForRow() asks for cells
        // by this identifier and gives up on a row when it gets none.
        table->registerFactory(cellIdentifier, [] { return std::unique_ptr<View>(TableCellView::makeFromNib()); });
        table->setRowHeight(rowHeight);
        table->setTopInset(titleBarHeight);
        table->scrollToOffset(0);
    }
    if (auto* v = titlebarView())
        v->layer().setBackgroundColor(Color::rgb(0.23, 0.23, 0.26, 1.0));
    if (auto* v = layoutGuideFake())
        v->layer().setBackgroundColor(Color::white());
    // The rows and the empty state lie on light grounds in either theme, so the system
    // colours of their texts are the light appearance's; the dark theme's would vanish.
    for (View* light : {scrollView(), emptyStateView()})
        if (light)
            light->setAppearance(platform::graphics::Appearance::VibrantLight);

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // A null object takes these notifications from whichever undo manager posts them. An undo or
    // redo can change the number of timers, and with it the height wanted.
    m_undoToken = center.addObserver(platform::foundation::UndoManager::didUndoChangeNotification, nullptr,
                                     [this](const platform::foundation::Notification&) { updateHeight(); });
    m_redoToken = center.addObserver(platform::foundation::UndoManager::didRedoChangeNotification, nullptr,
                                     [this](const platform::foundation::Notification&) { updateHeight(); });

    // The empty state starts right on the first showing, whether or not old timers are
    // removed then (which is what checks it otherwise).
    setEmptyStateShown(m_dataModel && m_dataModel->numberOfTimers() == 0);
    // Catches up with an array controller that was set before there was a table.
    setupTableBindings();
}

void TableViewController::viewWillAppear()
{
    QLR_LOG(QString());
    ViewController::viewWillAppear();
    // Text and clock colours are set only when a row is filled, not by the periodic refresh, so a
    // timer that became overdue while the list was closed takes its overdue colours from this
    // reload.
    if (TableView* table = tableView())
        table->reloadData();
    view().setAppearance(QuilloryAppearance::sharedInstance().appearance());
    updateHeight();
}

void TableViewController::viewDidAppear()
{
    QLR_LOG(QString());
    ViewController::viewDidAppear();
    m_updateTimer = platform::foundation::Timer::repeating(refreshInterval, [this](platform::foundation::Timer&) {
        updateTableViewData();
    });
    // The repeating timer first fires a full interval from now; this call brings the times up to
    // date without that wait.
    updateTableViewData();
    if (Defaults::standard().boolForKey(DefaultsManager::AutomaticallyRemoveOldTimers())) {
        // The removal comes before the emptiness check, so a list that has just lost its last
        // timer shows the empty state at once.
        if (m_dataModel)
            m_dataModel->removeOverdueTimers(removeTimeInterval());
        checkIfEmpty();
    }
}

void TableViewController::viewDidDisappear()
{
    QLR_LOG(QString());
    ViewController::viewDidDisappear();
    // Without this the ticks would go on refreshing rows nobody sees. The next viewDidAppear()
    // makes a new timer.
    if (m_updateTimer)
        m_updateTimer->invalidate();
}

void TableViewController::reloadTableViewData()
{
    QLR_LOG(QString());
    if (TableView* table = tableView())
        table->reloadData();
    // The height and the empty state both depend on the number of timers, so they are worked out
    // again along with the rows.
    updateHeight();
    checkIfEmpty();
}

void TableViewController::updateTableViewData()
{
    // The refresh waits until no deletion is in progress. Between enter() and leave() in
    // didSelectDelete() the table has already dropped a row that the model still holds, and a
    // refresh by index would write one timer's times into another's row.
    m_deleteGroup.notify(platform::foundation::guarded(this, [this] { refreshVisibleRows(); }));
}

void TableViewController::refreshVisibleRows()
{
    if (TableView* table = tableView()) {
        // Goes over the row views the table has at hand; rows without one are filled when the
        // table asks for them.
        table->enumerateAvailableRowViews([this](View& rowView, int row) {
            if (auto* cell = dynamic_cast<TableCellView*>(&rowView))
                updateTimeData(*cell, row);
        });
    }
    updateTouchBarButtons();
}

void TableViewController::updateHeight()
{
    if (!m_dataModel)
        return;
    const int count = m_dataModel->numberOfTimers();
    // Held between one and three rows: 0 timers give 1, which leaves room for the empty state, 2
    // give 2, and 8 give 3 with the rest reached by scrolling.
    const int rows = std::min(3, std::max(1, count));
    const double height = rows * rowHeight + titleBarHeight + 4;
    QLR_LOG(QString::number(height));
    // The list does not resize itself. The delegate is told the wanted size, with the width
    // unchanged, and the new frame comes back through didResize and layoutViews().
    if (m_delegate)
        m_delegate->tableViewControllerViewDidChangeSize(*this, Size(view().bounds().width(), height));
    if (TableView* table = tableView())
        table->flashScrollers();
}

// Switches the empty state at once, without a fade. viewDidLoad() uses it for the first showing,
// and checkIfEmpty() to take the state away.
void TableViewController::setEmptyStateShown(bool shown)
{
    View* empty = emptyStateView();
    if (!empty)
        return;
    // A fade in that may be running ends here.
    empty->layer().removeAllAnimations();
    empty->setHidden(!shown);
    empty->setAlphaValue(shown ? 1.0 : 0.0);
}

void TableViewController::checkIfEmpty()
{
    View* empty = emptyStateView();
    if (!empty)
        return;
    if (m_dataModel && m_dataModel->numberOfTimers() == 0) {
        // A fade already running or done is left alone.
        if (!empty->isHidden())
            return;
        empty->setHidden(false);
        // The fade in starts from zero opacity; the view is unhidden first, since a hidden one
        // would not show the animation.
        empty->setAlphaValue(0);
        empty->animateAlphaValue(1.0, 0.4);
        return;
    }
    // Also reached without a data model: an unknown count is not treated as an empty list.
    setEmptyStateShown(false);
}

void TableViewController::flashAndScrollToIndex(int row)
{
    QLR_LOG(QString::number(row));
    TableView* table = tableView();
    if (!table)
        return;
    auto flash = platform::layers::BasicAnimation::make(platform::layers::AnimatableProperty::BackgroundColor);
    // Only the end value is given, so the flash starts from the colour the row already has. Four
    // rounds of 0.15 s there and 0.15 s back last 1.2 s in all.
    flash->setToValue(platform::layers::AnimatableValue(Color::system(SystemColor::SelectedMenuItem)));
    flash->setRepeatCount(4);
    flash->setAutoreverses(true);
    flash->setDuration(0.15);
    // An instant long past: the flash starts at once.
    flash->setBeginTime(2.0);
    flash->setTimingFunction(platform::layers::TimingFunction::easeInEaseOut());
    // If the table gives no view for the row, the flash is left out and the list still scrolls to
    // it.
    if (View* rowView = table->viewAtRow(row, true))
        rowView->layer().addAnimation(flash, flashAnimationKey);
    table->scrollRowToVisible(row);
}

void TableViewController::resetBackgroundColor()
{
    if (TableView* table = tableView())
        table->enumerateAvailableRowViews([](View& rowView, int) { rowView.layer().setBackgroundColor(Color::clear()); });
}

Color TableViewController::rowBackgroundColor(int row)
{
    return row % 2 == 0 ? Color::rgb(0.96, 0.96, 0.96, 1.0) : Color::white();
}

View* TableViewController::tableViewViewForRow(TableView& table, int row)
{
    // The table may hand back a cell used before for another row, so everything that depends on
    // the row is set again below.
    auto* cell = dynamic_cast<TableCellView*>(table.makeView(cellIdentifier));
    if (!cell)
        return nullptr;
    cell->setDelegate(this);
    if (auto* field = cell->descriptionTextField()) {
        const QString placeholder = QStringLiteral("+ ") + platform::foundation::localized("Add a description", "Description");
        platform::ui::AttributedString text(placeholder);
        text.setForegroundColor(Color::system(SystemColor::SecondaryLabel), 0, text.length());
        field->setPlaceholderAttributedString(text);
        field->setAccessibilityIdentifier(QStringLiteral("DescriptionTextField"));
    }
    setDataForCell(*cell, row);
    // Not assumed inside: that would swallow the entry into the row the pointer first
    // reaches, and its remove button would not show.
    if (cell->trackingAreas().empty()) {
        using platform::ui::TrackingArea;
        // A reused cell already has its tracking area; a second one would report the pointer
        // twice.
        cell->addTrackingArea(std::make_unique<TrackingArea>(
            cell->bounds(), TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveInKeyWindow | TrackingArea::InVisibleRect,
            cell));
    }
    if (m_useAlternateRowColorsInTable)
        cell->layer().setBackgroundColor(rowBackgroundColor(row));
    // Stays empty when the column is unbound or the record is not a Timer. It is stored either
    // way, so a reused cell does not keep the value of its former row.
    std::optional<QString> bound;
    if (auto* records = m_columnBound ? m_arrayController.get() : nullptr) {
        if (auto timer = std::dynamic_pointer_cast<Timer>(records->objectAtArrangedObjectIndex(row)))
            bound = timer->timer_description();
    }
    cell->setObjectValue(bound);
    return cell;
}

void TableViewController::setDataForCell(TableCellView& cell, int row)
{
    // The table's rows and the model's timers can be briefly out of step; a row the model does not
    // have leaves the cell as it was.
    if (!m_dataModel || row < 0 || row >= m_dataModel->numberOfTimers())
        return;
    const TimerValues record = m_dataModel->timer(row);
    updateTimeData(cell, row);
    // A field the user is typing in keeps its text and the timer it belongs to.
    auto* field = cell.descriptionTextField();
    if (!field || !field->isEditing()) {
        if (field)
            field->setStringValue(record.description);
        // The key and the text change together. A new key under text the user is still typing
        // would send the finished edit to the wrong timer.
        cell.setRepresentedTimer(TableCellView::TimerKey{record.startDate, record.dueDate});
    }
    // A timer due at exactly this moment does not count as overdue yet.
    const bool overdue = record.dueDate < Clock::current().now();
    const Color text = overdue ? TableCellView::overdueTextColor() : TableCellView::dueTextColor();
    if (auto* label = cell.timerLabel())
        setTextColorIfChanged(*label, text);
    if (auto* label = cell.absoluteTimeLabel())
        setTextColorIfChanged(*label, text);
    if (field)
        field->setTextColor(text);
    if (auto* clock = cell.clockView())
        clock->setClockBackgroundColor(overdue ? TableCellView::overdueClockColor() : TableCellView::dueClockColor());
}

void TableViewController::updateTimeData(TableCellView& cell, int row)
{
    if (!m_dataModel || row < 0 || row >= m_dataModel->numberOfTimers())
        return;
    // Only the remaining time changes as the clock runs; the absolute time and the clock face both
    // show the due date and change only with it.
    const QDateTime due = m_dataModel->timer(row).dueDate;
    if (auto* label = cell.timerLabel())
        setTextIfChanged(*label, TimeFormatter::remainingTimeString(Clock::current().now(), due, 3));
    if (auto* label = cell.absoluteTimeLabel())
        setTextIfChanged(*label, TimeFormatter::atAbsoluteTimeString(TimeFormatter::absoluteTimeString(due)));
    if (auto* clock = cell.clockView())
        clock->setAnalogClockTime(due);
}

void TableViewController::didSelectDelete(TableCellView& cell)
{
    QLR_LOG(QString());
    TableView* table = tableView();
    if (!table)
        return;
    // The row is looked up at the press, because earlier deletions may have moved the cell since
    // it was filled. A negative result means the table no longer has it, and there is nothing to
    // delete.
    const int row = table->rowForView(cell);
    if (row < 0)
        return;
    // Holds back refreshes until the table and the model agree again. The early returns all lie
    // above this line, so enter() is matched by leave() below.
    m_deleteGroup.enter();
    // Row colours follow the parity of the index, and a removal moves the rows below up by one:
    // row 3 becomes row 2 and would keep the wrong shade. The colours come back as
    // tableViewViewForRow() fills rows again.
    resetBackgroundColor();
    table->removeRow(row, true);
    // The fading cell is never handed out again.
    cell.setIdentifier(QString());
    // Uses the index taken before the table dropped its row; asking the table again here would no
    // longer find this timer's position.
    if (m_dataModel)
        m_dataModel->removeTimer(row);
    m_deleteGroup.leave();
}

// Finds a timer by its start and due dates, trying the hinted row first. If two timers share both
// dates, a matching hint decides between them; otherwise the lowest matching index wins. The hint
// may be -1 or out of range, and -1 is returned when nothing matches. The data model must be set,
// which didSetDescription() checks before calling.
int TableViewController::currentRowOfTimer(const TableCellView::TimerKey& key, int hint)
{
    const int count = m_dataModel->numberOfTimers();
    auto matches = [&](int i) {
        const TimerValues t = m_dataModel->timer(i);
        return t.startDate == key.startDate && t.dueDate == key.dueDate;
    };
    if (hint >= 0 && hint < count && matches(hint))
        return hint;
    for (int i = 0; i < count; ++i) {
        if (i != hint && matches(i))
            return i;
    }
    return -1;
}

void TableViewController::didSetDescription(View& view, const QString& description)
{
    QLR_LOG(QString());
    if (!m_dataModel)
        return;
    TableView* table = tableView();
    // This row is final only for a view without a represented timer; for the others it serves as
    // the hint. If the user edits row 2 and row 0 is removed meanwhile, the timer is found at row
    // 1.
    int row = table ? table->rowForView(view) : -1;
    // The rows may have moved while the user typed: the edit goes to the timer the field
    // was filled for, wherever it is now, and is dropped when that timer is gone.
    if (auto* cell = dynamic_cast<TableCellView*>(&view); cell && cell->representedTimer())
        row = currentRowOfTimer(*cell->representedTimer(), row);
    // A lookup that found nothing gives -1 and ends here, so the edit is not stored on some other
    // timer.
    if (row < 0 || row >= m_dataModel->numberOfTimers())
        return;
    // Only the description is handed over; the empty due date is the counterpart of a
    // postponement, which passes a date and no description.
    m_dataModel->updateTimer(row, description, std::nullopt);
}

} // namespace quillory
