#pragma once

namespace quillory {

class DataModelManager;

// Told by the store manager after access to reminders was granted and the switch ran.
class DataModelManagerDelegate {
public:
    virtual ~DataModelManagerDelegate();
    virtual void dataModelManagerDidChangeModelStorage(DataModelManager& manager) = 0;
};

} // namespace quillory
