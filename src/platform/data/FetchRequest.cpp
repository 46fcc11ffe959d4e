/*
 * Sorts lists of managed objects by one or more key paths. The keys or ranks are first read into a
 * column per descriptor, then a list of indexes is sorted against those columns, and finally the
 * objects are moved into that order. Earlier descriptors take precedence; a later one decides when
 * those before it tie.
 */
#include "platform/data/FetchRequest.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <numeric>

namespace platform::data {

int SortDescriptor::compareNaturally(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    // Missing values come before present ones and tie with each other; a descending sort therefore
    // puts them last.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const auto order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    // Values that QVariant cannot order also count as equal.
    return 0;
}

void SortDescriptor::sort(std::vector<ObjectPtr>& objects, const std::vector<SortDescriptor>& descriptors)
{
    if (descriptors.empty() || objects.size() < 2)
        return;
    const QDateTime now = foundation::Clock::current().now();
    // Each key is read once, not once per comparison.
    const std::size_t n = objects.size();
    std::vector<std::vector<QVariant>> keys(descriptors.size());
    std::vector<std::vector<SortDescriptor::Rank>> ranks(descriptors.size());
    for (std::size_t d = 0; d < descriptors.size(); ++d) {
        const auto& desc = descriptors[d];
        if (desc.rankKey) {
            ranks[d].reserve(n);
            for (const auto& object : objects)
                ranks[d].push_back(desc.rankKey(object->valueForKeyPath(desc.keyPath), now));
            continue;
        }
        keys[d].reserve(n);
        for (const auto& object : objects)
            keys[d].push_back(object->valueForKeyPath(desc.keyPath));
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Ranks (1,0), (0,9), (0,4) at indexes 0, 1, 2 give the ascending order 2, 1, 0. Descending
    // negates the result instead of reversing the list, so ties stay 0 and keep their original
    // order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
        for (std::size_t d = 0; d < descriptors.size(); ++d) {
            const auto& desc = descriptors[d];
            int c = 0;
            if (desc.rankKey)
                c = ranks[d][l] < ranks[d][r] ? -1 : (ranks[d][r] < ranks[d][l] ? 1 : 0);
            else
                c = desc.comparator ? desc.comparator(keys[d][l], keys[d][r], now) : compareNaturally(keys[d][l], keys[d][r]);
            if (!desc.ascending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    std::vector<ObjectPtr> sorted;
    sorted.reserve(n);
    // Moving out is fine because each index occurs once in the order.
    for (std::size_t i : order)
        sorted.push_back(std::move(objects[i]));
    objects = std::move(sorted);
}

} // namespace platform::data
