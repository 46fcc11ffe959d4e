#pragma once

namespace quillory {

class CoreDataManager;

// Told by the timer manager of the local store after each of its changing operations.
class CoreDataManagerDelegate {
public:
    virtual ~CoreDataManagerDelegate();
    virtual void coreDataManagerDidChange(CoreDataManager& manager) = 0;
};

} // namespace quillory
