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
inline std::optional<ModelStorage> modelStorageFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("LocalCoreData"))
        return ModelStorage::LocalCoreData;
    if (rawValue == QLatin1String("Reminders"))
        return ModelStorage::Reminders;
    return std::nullopt;
}

inline QString rawValue(ModelStorage storage)
{
    switch (storage) {
    case ModelStorage::LocalCoreData:
        return QStringLiteral("LocalCoreData");
    case ModelStorage::Reminders:
        return QStringLiteral("Reminders");
    }
    return {};
}

} // namespace quillory
