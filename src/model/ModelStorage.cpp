/*
 * Converts between the storage choice and the text that stands for it; both directions must agree
 * on the exact spelling, or a written choice would read back as none.
 */
#include "model/ModelStorage.h"

namespace quillory {

std::optional<ModelStorage> modelStorageFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("LocalCoreData"))
        return ModelStorage::LocalCoreData;
    if (rawValue == QLatin1String("Reminders"))
        return ModelStorage::Reminders;
    return std::nullopt;
}

QString rawValue(ModelStorage storage)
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
