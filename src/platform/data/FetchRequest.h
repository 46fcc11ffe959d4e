#pragma once

#include "platform/data/ManagedObject.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace platform::data {

// Orders objects by the value at a key path. A comparator answers <0, 0 or >0; it gets
// the instant the sort began, read once per sort, so an order that depends on the time
// stays consistent within one sort. Without a comparator values compare naturally.
struct SortDescriptor {
    using Comparator = std::function<int(const QVariant& a, const QVariant& b, const QDateTime& now)>;

    QString keyPath;
    bool ascending = true;
    Comparator comparator;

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
