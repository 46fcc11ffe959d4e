#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace platform::ui {
class TableViewDataSource;
}
namespace platform::data {
class ArrayController;
}

namespace quillory {

// One timer as the store interface hands it out.
struct TimerValues {
    QString description;
    QDateTime startDate;
    QDateTime dueDate;

    bool operator==(const TimerValues&) const = default;
};

// The one interface over a timer store. Indexes count from 0 in the store's own order
// (upcoming first, soonest first, then overdue, latest first). Every call is made on
// the main thread. A store ignores an index outside [0, numberOfTimers()) and answers
// empty values for it.
class DataModelProtocol {
public:
    virtual ~DataModelProtocol();

    // Feeds the timer list's table; the same object on every read, never null.
    virtual platform::ui::TableViewDataSource& tableViewDataSource() = 0;
    // The store's sorted array controller, where it keeps one.
    virtual platform::data::ArrayController* arrayController() = 0;
    virtual int numberOfTimers() = 0;
    virtual int numberOfOverdueTimers() = 0;

    virtual void addTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate) = 0;
    // With `sorted` false the caller adds a batch and calls save() once after it.
    virtual void addTimer(const QString& description, bool sorted, const QDateTime& startDate,
                          const QDateTime& dueDate) = 0;
    // An absent description or due date leaves that part as it is.
    virtual void updateTimer(int index, const std::optional<QString>& description,
                             const std::optional<QDateTime>& dueDate) = 0;
    virtual void removeTimer(int index) = 0;
    virtual void removeAllTimers() = 0;
    virtual void removeAllTimers(std::function<void()> completion) = 0;
    virtual void removeOverdueTimers() = 0;
    virtual void removeOverdueTimers(double olderThan) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual TimerValues timer(int index) = 0;
    virtual void sortTimers() = 0;
    virtual void editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate) = 0;
    virtual void deleteNewestTimer() = 0;
    virtual void save() = 0;
    // Writes that failed since the store was made. A store copy empties its source only
    // when the target's count did not grow. A store whose failed save stops the program
    // has none to count.
    virtual int failedWriteCount() const { return 0; }
};

class DataModelDelegate;

// The store's change reports go to its delegate, held weakly by the store.
class DataModelOptionalProtocol {
public:
    virtual ~DataModelOptionalProtocol();

    virtual DataModelDelegate* delegate() const = 0;
    virtual void setDelegate(DataModelDelegate* delegate) = 0;
};

// What the store manager holds its active store as: it forwards the store calls and
// sets itself as the store's delegate.
class DataModelRequiredAndOptionalProtocol : public DataModelOptionalProtocol, public DataModelProtocol {
public:
    ~DataModelRequiredAndOptionalProtocol() override;
};

// Told by a store after its timers changed or were fetched anew, on the main thread.
class DataModelDelegate {
public:
    virtual ~DataModelDelegate();
    virtual void dataModelDidChange(DataModelProtocol& dataModel) = 0;
};

} // namespace quillory
