/*
 * Builds a working timer list for each test and drives it with the manual clock. The manager's
 * factory hands over a fake store and keeps plain pointers to it, so tests change the store
 * directly while the list sees it through the manager. Sizes the list reports are recorded and
 * passed to the popover.
 */
#pragma once

// The timer list as the program holds it: a store behind the store manager, the list
// controller as the content of a popover under an icon, and the popover sized by what
// the list reports.

#include "core/DefaultsManager.h"
#include "model/DataModelManager.h"
#include "model/FakeDataModel.h"
#include "platform/foundation/Defaults.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ManualClockFixture.h"
#include "timerlist/TableCellView.h"
#include "timerlist/TableViewController.h"

#include <vector>

namespace timerlisttest {

struct FakeSource : platform::ui::TableViewDataSource {
    // Borrowed from the manager's store; until it is set the table has no rows.
    testsupport::FakeDataModel* model = nullptr;
    int asked = 0;
    int numberOfRowsInTableView(platform::ui::TableView&) override
    {
        ++asked;
        return model ? model->numberOfTimers() : 0;
    }
};

struct SizeRecorder : quillory::TableViewControllerDelegate {
    platform::ui::Popover* popover = nullptr;
    std::vector<platform::graphics::Size> sizes;
    void tableViewControllerViewDidChangeSize(quillory::TableViewController&, platform::graphics::Size size) override
    {
        sizes.push_back(size);
        if (popover)
            popover->setContentSize(size);
    }
};

class ListTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        auto& defaults = platform::foundation::Defaults::standard();
        // Stored defaults outlive a single test, so they are wiped here and again in TearDown. The
        // values below are set before the manager is made.
        defaults.removePersistentDomain();
        defaults.setBool(quillory::DefaultsManager::AutomaticallyRemoveOldTimers(), true);
        // 57600 s are sixteen hours; the automatic removal case in the menu tests counts on this
        // number.
        defaults.setDouble(quillory::DefaultsManager::TimeIntervalForAutomaticRemoval(), 57600);
        manager = std::make_unique<quillory::DataModelManager>([this] {
            auto store = std::make_unique<testsupport::FakeDataModel>();
            // The manager owns the store. These pointers are refreshed whenever the factory runs,
            // so they name the store made last.
            fake = store.get();
            source.model = fake;
            store->dataSource = &source;
            return store;
        });
        anchorWindow.setContentView(std::make_unique<platform::ui::View>(platform::graphics::Rect(0, 0, 21, 22)));
        list.setDataModel(manager.get());
        list.setDelegate(&sizes);
        popover.setAnimates(false);
        // Sizes reported before this line are recorded only; later ones also resize the popover.
        sizes.popover = &popover;
    }
    void TearDown() override
    {
        popover.close();
        platform::foundation::Defaults::standard().removePersistentDomain();
    }

    // Negative seconds give a time in the past, which makes a timer overdue.
    QDateTime in(double seconds) const { return clock.now().addMSecs(qint64(seconds * 1000)); }
    // A timer started a minute ago; the store reports the change as it does.
    void addTimer(double dueIn, const QString& description = {})
    {
        // The count staggers the start dates: the first timer starts 60 s ago, the second 61 s
        // ago, so timers added in a row without removals differ in start.
        fake->addTimer(description, in(-60 - fake->numberOfTimers()), in(dueIn));
    }
    void settle()
    {
        // Runs what is queued, lets half a second pass, then runs what that half second queued.
        clock.runPosted();
        clock.advance(0.5);
        clock.runPosted();
    }
    void show()
    {
        popover.showRelativeToRect(anchorWindow.contentView()->bounds(), *anchorWindow.contentView(),
                                   platform::ui::PopoverEdge::Below);
        clock.runPosted();
        popover.window().displayIfNeeded();
    }
    platform::ui::TableView& table() { return *list.tableView(); }
    quillory::TableCellView* cell(int row)
    {
        return dynamic_cast<quillory::TableCellView*>(table().viewAtRow(row, false));
    }

    // Members are destroyed in reverse order: the popover goes before the list it shows, and the
    // store before the source it points to. The clock lives in the base class, whose check for
    // leftover tasks runs after all of these are gone.
    FakeSource source;
    testsupport::FakeDataModel* fake = nullptr;
    std::unique_ptr<quillory::DataModelManager> manager;
    quillory::TableViewController list;
    SizeRecorder sizes;
    platform::ui::Window anchorWindow{platform::graphics::Rect(300, 700, 21, 22), platform::ui::WindowStyle::borderless};
    platform::ui::Popover popover{list};
};

} // namespace timerlisttest
