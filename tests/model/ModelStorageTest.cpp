/*
 * Checks that each storage kind converts to its raw text and back, and that near misses give no
 * value.
 */
#include "model/ModelStorage.h"

#include <gtest/gtest.h>

using quillory::ModelStorage;
using quillory::modelStorageFromRawValue;

TEST(ModelStorage, RawValuesRoundTrip)
{
    for (ModelStorage storage : {ModelStorage::LocalCoreData, ModelStorage::Reminders}) {
        auto parsed = modelStorageFromRawValue(quillory::rawValue(storage));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, storage);
    }
    // The round trip would still pass if both directions changed together, so the exact texts are
    // pinned here as well.
    EXPECT_EQ(quillory::rawValue(ModelStorage::LocalCoreData), QStringLiteral("LocalCoreData"));
    EXPECT_EQ(quillory::rawValue(ModelStorage::Reminders), QStringLiteral("Reminders"));
}

TEST(ModelStorage, OtherTextsGiveNoValue)
{
    for (const char* text : {"", "reminders", "REMINDERS", "localCoreData", "LocalCoreData ", " Reminders", "CoreData"})
        EXPECT_FALSE(modelStorageFromRawValue(QString::fromUtf8(text)).has_value()) << text;
}
