#pragma once

#include "platform/data/ObjectModel.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace platform::data {

// One object as the store file holds it: its entity and its values in attribute order.
struct StoredObject {
    const EntityDescription* entity = nullptr;
    std::vector<QVariant> values;
    // The object's own part of the file, as last written or read; empty when not known.
    // A save copies it instead of writing the object anew.
    QByteArray xml;
};

// The store file: XML carrying the model's identifier and version and the file format's
// version. An object's plain attributes, and the declared plain fields of its records,
// are XML attributes; other values are elements named by their kind. The reader is strict: no DTD, no entity references, bounded sizes, a known
// format version and the same model, every value of its declared type; anything else
// makes the whole file unreadable rather than half-read.
namespace XmlStore {

// 2: plain values as attributes.
inline constexpr int kFormatVersion = 2;
inline constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
inline constexpr int kMaxObjects = 1'000'000;
inline constexpr int kMaxTextLength = 1024 * 1024;
inline constexpr int kMaxDepth = 8;

extern const QString errorDomain;
enum ErrorCode {
    FileReadNoSuchFile = 260,
    FileReadUnknown = 256,
    FileReadCorrupt = 259,
    FileReadTooLarge = 263,
    FileWriteUnknown = 512,
    ModelMismatch = 134100,
    UnknownFormatVersion = 134110,
    StoreNotOpen = 134070,
};

QByteArray serialize(const ObjectModel& model, const std::vector<StoredObject>& objects);
// One object's part of the file, from its values.
QByteArray serializeObject(const StoredObject& object);
Result<std::vector<StoredObject>> parse(const QByteArray& data, const ObjectModel& model, const QString& fileName = {});

Result<std::vector<StoredObject>> read(const QString& path, const ObjectModel& model);
// Replaces the file atomically: a temporary file, flushed to the disk, renamed over it.
Status write(const QString& path, const ObjectModel& model, const std::vector<StoredObject>& objects);

} // namespace XmlStore

} // namespace platform::data
