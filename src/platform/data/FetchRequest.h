#pragma once

#include "platform/data/ManagedObject.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace platform::data {

// Orders objects by the value at a key path. A comparator answers <0, 0 or >0; it gets
// the instant the sort began, read once per sort, so an order that depends on the time
// stays consistent within one sort. Without a comparator values compare naturally.
struct SortDescriptor {
    using Comparator = std::function<int(const QVariant& a, const QVariant& b, const QDateTime& now)>;
    // In place of a comparator: a value's rank, compared as a pair; read once per object
    // and sort, so large lists sort without comparing values.
    using Rank = std::pair<int, qint64>;
    using RankKey = std::function<Rank(const QVariant& value, const QDateTime& now)>;

    QString keyPath;
    bool ascending = true;
    Comparator comparator;
    RankKey rankKey; // used when set

    // Stable: objects that compare equal keep their order.
    static void sort(std::vector<ObjectPtr>& objects, const std::vector<SortDescriptor>& descriptors);
    static int compareNaturally(const QVariant& a, const QVariant& b);
};

struct FetchRequest {
    QString entityName;
    std::vector<SortDescriptor> sortDescriptors;
    int fetchLimit = 0; // 0: no limit
    std::function<bool(const ManagedObject&)> predicate;
};

} // namespace platform::data
