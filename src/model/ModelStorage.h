#pragma once

#include <QString>

#include <optional>

namespace quillory {

// Where the timers live. The raw value is what the settings keep under ModelStorageType.
enum class ModelStorage {
    LocalCoreData,
    Reminders,
};

// "LocalCoreData" or "Reminders"; anything else, other letter case included, gives none.
std::optional<ModelStorage> modelStorageFromRawValue(const QString& rawValue);
QString rawValue(ModelStorage storage);

} // namespace quillory
