/*
 * Keeps timers in a plain vector and answers the store protocol synchronously, so a test can check
 * the outcome as soon as a call returns. A change is logged in calls, applied to the vector, put
 * in order where needed and then reported through changed(); an unsorted add stops before the last
 * two steps. Time comes from the shared Clock, so moving that clock moves the line between
 * upcoming and overdue, but rows keep their places until something sorts again. The data source,
 * controller and delegate are borrowed pointers, which the test must keep alive.
 */
#pragma once

// An in-memory timer store for the tests of the store's users: ordered like the real
// ones (upcoming soonest first, then overdue latest first), reporting every change to
// its delegate, and recording the calls it got.

#include "model/DataModelProtocol.h"
#include "platform/foundation/Clock.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace testsupport {

class FakeDataModel : public quillory::DataModelRequiredAndOptionalProtocol {
public:
    std::vector<quillory::TimerValues> timers;
    // Creation order of the timers, newest last (for the "newest timer" calls).
    std::vector<QDateTime> creationOrder;
    QStringList calls;
    platform::ui::TableViewDataSource* dataSource = nullptr;
    platform::data::ArrayController* controller = nullptr;
    quillory::DataModelDelegate* storeDelegate = nullptr;

    quillory::DataModelDelegate* delegate() const override { return storeDelegate; }
    void setDelegate(quillory::DataModelDelegate* d) override { storeDelegate = d; }

    platform::ui::TableViewDataSource& tableViewDataSource() override
    {
        if (!dataSource)
            std::abort(); // a test that reads it gives one
        return *dataSource;
    }
    platform::data::ArrayController* arrayController() override { return controller; }
    int numberOfTimers() override { return int(timers.size()); }
    int numberOfOverdueTimers() override
    {
        const QDateTime now = platform::foundation::Clock::current().now();
        // The comparison is strict: a timer due exactly now still counts as upcoming, as it does
        // in sort().
        return int(std::count_if(timers.begin(), timers.end(), [&](auto& t) { return t.dueDate < now; }));
    }
    void addTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate) override
    {
        // Forwards with sorting on, so this overload leaves the same single "addTimer" entry in
        // the log as the other one.
        addTimer(description, true, startDate, dueDate);
    }
    void addTimer(const QString& description, bool sorted, const QDateTime& startDate, const QDateTime& dueDate) override
    {
        calls << QStringLiteral("addTimer");
        timers.push_back({description, startDate, dueDate});
        creationOrder.push_back(startDate);
        // Without sorting, the timer stays at the end and no report goes out, so several can be
        // added and then put in order and reported once by sortTimers().
        if (sorted) {
            sort();
            changed();
        }
    }
    void updateTimer(int index, const std::optional<QString>& description, const std::optional<QDateTime>& dueDate) override
    {
        // Logged before the range check, so a call with a bad index still shows up in the log
        // although it changes and reports nothing.
        calls << QStringLiteral("updateTimer %1").arg(index);
        if (index < 0 || index >= numberOfTimers())
            return;
        if (description)
            timers[size_t(index)].description = *description;
        if (dueDate)
            timers[size_t(index)].dueDate = *dueDate;
        sort();
        changed();
    }
    void removeTimer(int index) override
    {
        calls << QStringLiteral("removeTimer %1").arg(index);
        if (index < 0 || index >= numberOfTimers())
            return;
        timers.erase(timers.begin() + index);
        changed();
    }
    void removeAllTimers() override
    {
        calls << QStringLiteral("removeAllTimers");
        timers.clear();
        changed();
    }
    void removeAllTimers(std::function<void()> completion) override
    {
        // The delegate hears of the change before completion runs, and both happen before this
        // call returns.
        removeAllTimers();
        if (completion)
            completion();
    }
    void removeOverdueTimers() override { removeOverdueTimers(0); }
    void removeOverdueTimers(double olderThan) override
    {
        calls << QStringLiteral("removeOverdueTimers %1").arg(olderThan);
        // olderThan is in seconds and the limit is inclusive: with 60, a timer due 60 s ago goes
        // and one due 59 s ago stays. The delegate is told even when nothing matched.
        const QDateTime limit = platform::foundation::Clock::current().now().addMSecs(qint64(-olderThan * 1000));
        std::erase_if(timers, [&](auto& t) { return t.dueDate <= limit; });
        changed();
    }
    void undo() override { calls << QStringLiteral("undo"); }
    void redo() override { calls << QStringLiteral("redo"); }
    quillory::TimerValues timer(int index) override
    {
        // Reads are logged too, so a test that compares the whole log must count them.
        calls << QStringLiteral("timer %1").arg(index);
        if (index < 0 || index >= numberOfTimers())
            return {};
        return timers[size_t(index)];
    }
    void sortTimers() override
    {
        calls << QStringLiteral("sortTimers");
        sort();
        changed();
    }
    void editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate) override
    {
        calls << QStringLiteral("editNewestTimer %1").arg(description);
        // The edit runs through updateTimer, so the log gets two entries, such as "editNewestTimer
        // tea" and "updateTimer 0"; an empty store leaves just the first. The description is
        // passed as a present value, so an empty text overwrites the old one.
        if (int i = newestIndex(); i >= 0)
            updateTimer(i, description, dueDate);
    }
    void deleteNewestTimer() override
    {
        calls << QStringLiteral("deleteNewestTimer");
        if (int i = newestIndex(); i >= 0)
            removeTimer(i);
    }
    void save() override { calls << QStringLiteral("save"); }

    int newestIndex() const
    {
        // Newest means the latest startDate, whatever the row order. On a tie, >= picks the later
        // row; an empty store gives -1, which callers must test for.
        int best = -1;
        for (int i = 0; i < int(timers.size()); ++i)
            if (best < 0 || timers[size_t(i)].startDate >= timers[size_t(best)].startDate)
                best = i;
        return best;
    }

    void sort()
    {
        // Read once, so that a timer cannot turn overdue halfway through the sort and make the
        // comparison contradict itself. Timers due at -10, +5, -2 and +1 minutes come out as +1,
        // +5, -2, -10.
        const QDateTime now = platform::foundation::Clock::current().now();
        std::stable_sort(timers.begin(), timers.end(), [&](auto& a, auto& b) {
            bool aDue = a.dueDate < now, bDue = b.dueDate < now;
            if (aDue != bDue)
                return !aDue;
            return aDue ? a.dueDate > b.dueDate : a.dueDate < b.dueDate;
        });
    }

    // False holds the store's reports back (a store that has not answered yet).
    bool reportChanges = true;
    // A report held back by reportChanges is dropped, not queued: setting the flag again sends
    // nothing until the next change.
    void changed()
    {
        if (storeDelegate && reportChanges)
            storeDelegate->dataModelDidChange(*this);
    }
};

} // namespace testsupport
