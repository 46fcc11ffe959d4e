/*
 * Checks XmlStore by writing objects to bytes and parsing them back, by feeding it damaged or
 * foreign input, and by opening files through PersistentStoreCoordinator. The helpers build the
 * material: item makes one object for the shared model, header starts a store document, and
 * manyItems makes a large set. Later tests follow the xml text that a parsed object carries, which
 * lets serialize repeat an unchanged object as it was read. Expected failures are compared by
 * error code, so the tests tell corrupt input from a wrong format version or a wrong model.
 */
#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/data/TestModel.h"
#include "platform/data/XmlStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::data;
using platform::Status;
using datatest::Payload;

namespace {

// Fills the slots in the order the model declares its attributes; a new attribute there needs a
// value here too. Leaving out the payload puts an invalid variant in the last slot, which stands
// for an absent value.
StoredObject item(const ObjectModel& model, const QVariant& name, const QVariant& due, const QVariant& payload = {})
{
    StoredObject object;
    object.entity = model.entity(QStringLiteral("Item"));
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double, not 0.3, so a writer that rounds to
    // fewer than 17 significant digits fails the exact comparison.
    object.values = {name, due, qint64(7), 0.1 + 0.2, true, payload};
    return object;
}

// The first object carries text full of XML syntax and the second carries empty or absent values,
// so both escaping and the difference between empty and missing are covered.
TEST(XmlStore, RoundTripsEveryValueKindExactly)
{
    const auto model = datatest::makeModel();
    // The milliseconds must survive as well. In London 01:30 does not exist on this day, because
    // clocks jump from 01:00 to 02:00, so mistaking the UTC time for local time would show there.
    const QDateTime due(QDate(2026, 3, 29), QTime(1, 30, 0, 123), Qt::UTC);
    // The second tag is empty and must come back as a tag, since the payloads are compared whole.
    const Payload payload{QStringLiteral("<b>bold</b> & \"quotes\" ’"), due.addSecs(60), {QStringLiteral("a"), QStringLiteral("")}};
    std::vector<StoredObject> objects{
        item(*model, QStringLiteral("line one\nline two\t<tag> &amp; ]]>"), due, QVariant::fromValue(payload)),
        item(*model, QString(""), QVariant()), // empty text and an absent date stay apart
    };

    const QByteArray data = XmlStore::serialize(*model, objects);
    auto read = XmlStore::parse(data, *model);

    ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
    // Fatal on purpose, because the lines below index both objects.
    ASSERT_EQ(read->size(), 2u);
    const auto& first = read->at(0).values;
    EXPECT_EQ(first[0].toString(), QStringLiteral("line one\nline two\t<tag> &amp; ]]>"));
    EXPECT_EQ(first[1].toDateTime(), due);
    EXPECT_EQ(first[2].toLongLong(), 7);
    EXPECT_EQ(first[3].toDouble(), 0.1 + 0.2);
    EXPECT_TRUE(first[4].toBool());
    EXPECT_EQ(first[5].value<Payload>(), payload);
    const auto& second = read->at(1).values;
    // The type has to be checked as well: an invalid variant also converts to an empty string, so
    // the next line alone could not tell empty text from an absent value.
    EXPECT_EQ(second[0].typeId(), QMetaType::QString);
    EXPECT_TRUE(second[0].toString().isEmpty());
    EXPECT_FALSE(second[1].isValid());
    EXPECT_FALSE(second[5].isValid());
}

// One refused input: the name labels it in the test output, and the code is the XmlStore error
// that parse must report.
struct DamagedCase {
    const char* name;
    QByteArray data;
    int code;
};

// The defaults match makeModel, so a case changes just the part it wants refused. The store
// element is left open for the caller to close, and no newline follows it; callers that want an
// object at the start of a line add their own.
QByteArray header(const char* format = "2", const char* model = "test.Items", const char* version = "1")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<store format=\"") + format + "\" model=\"" + model
        + "\" modelVersion=\"" + version + "\">";
}

// Format faults expect UnknownFormatVersion, a different model identifier or version expects
// ModelMismatch, and the rest expect FileReadCorrupt.
std::vector<DamagedCase> damagedCases()
{
    // A well-formed store that other cases spoil. Cutting 12 bytes removes the closing store tag
    // and the last four bytes of the object's end tag, leaving it at </obj. The DTD case takes the
    // text from <store onward, so that it does not hold two XML declarations.
    const QByteArray ok = header() + "<object entity=\"Item\"><string key=\"name\">x</string></object></store>";
    QByteArray deep = header() + "<object entity=\"Item\"><record key=\"payload\">";
    for (int i = 0; i < 20; ++i)
        deep += "<list key=\"l\">";
    // Ten characters past the limit, with the rest of the document valid, so the length is the
    // reason for refusal.
    QByteArray longText = header() + "<object entity=\"Item\"><string key=\"name\">"
        + QByteArray(XmlStore::kMaxTextLength + 10, 'a') + "</string></object></store>";
    return {
        {"empty file", QByteArray(), XmlStore::FileReadCorrupt},
        {"truncated", ok.left(ok.size() - 12), XmlStore::FileReadCorrupt},
        {"not xml", QByteArray("hello"), XmlStore::FileReadCorrupt},
        {"dtd with entity",
         "<?xml version=\"1.0\"?><!DOCTYPE store [<!ENTITY a \"aaaaaaaaaa\">]>" + ok.mid(ok.indexOf("<store")),
         XmlStore::FileReadCorrupt},
        {"undeclared entity", header() + "<object entity=\"Item\"><string key=\"name\">&boom;</string></object></store>",
         XmlStore::FileReadCorrupt},
        {"processing instruction", header() + "<?run me?></store>", XmlStore::FileReadCorrupt},
        {"other root", QByteArray("<?xml version=\"1.0\"?><plist/>"), XmlStore::FileReadCorrupt},
        {"unknown format version", header("3") + "</store>", XmlStore::UnknownFormatVersion},
        {"missing format version", QByteArray("<store model=\"test.Items\" modelVersion=\"1\"></store>"),
         XmlStore::UnknownFormatVersion},
        {"other model", header("2", "other.Model") + "</store>", XmlStore::ModelMismatch},
        {"other model version", header("2", "test.Items", "2") + "</store>", XmlStore::ModelMismatch},
        {"unknown entity", header() + "<object entity=\"Ghost\"/></store>", XmlStore::FileReadCorrupt},
        {"unknown attribute", header() + "<object entity=\"Item\"><string key=\"colour\">x</string></object></store>",
         XmlStore::FileReadCorrupt},
        {"attribute twice",
         header() + "<object entity=\"Item\"><string key=\"name\">x</string><string key=\"name\">y</string></object></store>",
         XmlStore::FileReadCorrupt},
        {"wrong type", header() + "<object entity=\"Item\"><integer key=\"name\">4</integer></object></store>",
         XmlStore::FileReadCorrupt},
        {"bad date", header() + "<object entity=\"Item\"><date key=\"due\">yesterday</date></object></store>",
         XmlStore::FileReadCorrupt},
        {"bad integer", header() + "<object entity=\"Item\"><integer key=\"count\">4x</integer></object></store>",
         XmlStore::FileReadCorrupt},
        {"transformable the transformer refuses",
         header() + "<object entity=\"Item\"><record key=\"payload\"><integer key=\"label\">1</integer></record></object></store>",
         XmlStore::FileReadCorrupt},
        {"nested too deep", deep, XmlStore::FileReadCorrupt},
        {"text too long", longText, XmlStore::FileReadCorrupt},
        {"stray text", header() + "hello</store>", XmlStore::FileReadCorrupt},
        {"bad date attribute", header() + "\n<object entity=\"Item\" due=\"yesterday\"/></store>", XmlStore::FileReadCorrupt},
        {"bad boolean attribute", header() + "\n<object entity=\"Item\" done=\"yes\"/></store>", XmlStore::FileReadCorrupt},
        {"unknown attribute as an attribute", header() + "\n<object entity=\"Item\" colour=\"red\"/></store>",
         XmlStore::FileReadCorrupt},
        {"attribute given both ways",
         header() + "\n<object entity=\"Item\" name=\"x\"><string key=\"name\">y</string></object></store>",
         XmlStore::FileReadCorrupt},
        {"transformable as an attribute", header() + "\n<object entity=\"Item\" payload=\"x\"/></store>",
         XmlStore::FileReadCorrupt},
        {"undeclared record field as an attribute",
         header() + "\n<object entity=\"Item\"><record key=\"payload\" label=\"x\"/></object></store>",
         XmlStore::FileReadCorrupt},
        {"another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<store format=\"2\" model=\"test.Items\" modelVersion=\"1\"></store>",
         XmlStore::FileReadCorrupt},
        {"two roots", header() + "</store><store/>", XmlStore::FileReadCorrupt},
    };
}

// Parsing gives an error instead of a partial list, even where part of the input is sound.
TEST(XmlStore, RefusesDamagedOrForeignFilesWhole)
{
    const auto model = datatest::makeModel();
    for (const auto& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        auto read = XmlStore::parse(c.data, *model, QStringLiteral("Items.storedata"));
        // Must be fatal, since the error is read next. It also ends the whole test, so cases after
        // a failing one do not run.
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.code);
        EXPECT_EQ(read.error().domain, XmlStore::errorDomain);
        EXPECT_FALSE(read.error().localizedDescription.isEmpty());
    }
}

// Opening must not repair, replace or empty a file it cannot read, because the user's data may
// still be recoverable from it.
TEST(XmlStore, ADamagedFileFailsTheOpenAndIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Items.storedata"));
    const QByteArray damaged = header() + "<object entity=\"Item\"><string key=\"name\">half";
    {
        // The inner scope closes the file, so its bytes are flushed before the coordinator reads
        // the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    PersistentStoreCoordinator coordinator(datatest::makeModel());

    const Status added = coordinator.addXmlStore(path);

    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().code, XmlStore::FileReadCorrupt);
    EXPECT_FALSE(coordinator.hasStore());
    EXPECT_FALSE(coordinator.write({}).ok()); // a refused store is never written
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
    // The listing also shows that no other visible file, such as a copy or a half-finished
    // replacement, was left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Items.storedata")});
}

// A new document starts from a path with no file yet, whereas a missing folder is reported at once
// on opening rather than at the first save.
TEST(XmlStore, AMissingFileIsAnEmptyStoreButAMissingFolderIsAnError)
{
    QTemporaryDir dir;
    PersistentStoreCoordinator present(datatest::makeModel());
    EXPECT_TRUE(present.addXmlStore(dir.filePath(QStringLiteral("new.storedata"))).ok());
    EXPECT_TRUE(present.takeLoadedObjects().empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.storedata")))); // opening writes nothing

    // A separate coordinator, so that the failure comes from the path and not from a store added
    // before.
    PersistentStoreCoordinator absent(datatest::makeModel());
    EXPECT_FALSE(absent.addXmlStore(dir.filePath(QStringLiteral("no/such/new.storedata"))).ok());
}

} // namespace

namespace {

// Saving copies the part of an unchanged object as it was read, and writes a changed
// one anew; either way the file reads back to the same values.
TEST(XmlStore, UnchangedObjectsAreCopiedAsReadAndTheResultReadsBackTheSame)
{
    const auto model = datatest::makeModel();
    const QDateTime due(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
    // The label holds a line that begins like an object element. Taking it for the start of a new
    // object would split this one in the middle.
    const Payload payload{QStringLiteral("a\n<object entity=\"Item\">"), due, {QStringLiteral("t")}};
    std::vector<StoredObject> objects{item(*model, QStringLiteral("one"), due, QVariant::fromValue(payload)),
                                      item(*model, QStringLiteral("two\n<object"), due), item(*model, QStringLiteral("three"), {})};
    const QByteArray written = XmlStore::serialize(*model, objects);

    auto read = XmlStore::parse(written, *model);
    ASSERT_TRUE(read.ok());
    // Non-empty xml shows that the object kept its source text, which the byte comparison below
    // relies on.
    for (const auto& object : read.value())
        EXPECT_FALSE(object.xml.isEmpty());
    // Equal bytes, not just equal values: a save without changes reproduces the document exactly.
    EXPECT_EQ(XmlStore::serialize(*model, read.value()), written);

    std::vector<StoredObject> changed = read.value();
    changed[1].values[0] = QStringLiteral("two, renamed");
    // The kept text still holds the old name, so it has to go when a value changes; otherwise the
    // object would count as unchanged.
    changed[1].xml.clear();
    auto again = XmlStore::parse(XmlStore::serialize(*model, changed), *model);
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(again->size(), 3u);
    EXPECT_EQ(again->at(0).values[5].value<Payload>(), payload);
    EXPECT_EQ(again->at(1).values[0].toString(), QStringLiteral("two, renamed"));
    EXPECT_EQ(again->at(2).values[0].toString(), QStringLiteral("three"));
}

// When the layout differs from what serialize writes, parse still gives the values but leaves xml
// empty. The next save then builds each object from its values, and these must match the first
// reading.
TEST(XmlStore, AFileWrittenByHandGivesNoPartsAndIsWrittenWholeAnew)
{
    const auto model = datatest::makeModel();
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Each input is valid XML that would mislead a search for lines starting with <object: one
    // hides such a line in a comment, one has two objects on the same line, and one has the line
    // inside CDATA.
    const std::vector<Case> cases{
        {"a comment", header() + "<!-- \n<object entity=\"Item\"/> -->\n<object entity=\"Item\"><string key=\"name\">x</string></object></store>"},
        {"objects on one line", header() + "<object entity=\"Item\"><string key=\"name\">x</string></object><object entity=\"Item\"/></store>"},
        {"cdata", header() + "\n<object entity=\"Item\"><string key=\"name\"><![CDATA[\n<object ]]></string></object></store>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = XmlStore::parse(c.data, *model);
        ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
        for (const auto& object : read.value())
            EXPECT_TRUE(object.xml.isEmpty());
        auto again = XmlStore::parse(XmlStore::serialize(*model, read.value()), *model);
        ASSERT_TRUE(again.ok());
        ASSERT_EQ(again->size(), read->size());
        for (std::size_t i = 0; i < read->size(); ++i)
            EXPECT_EQ(again->at(i).values, read->at(i).values);
    }
}

} // namespace

namespace {

// Name, due date and payload label follow the index, so a lost or swapped object shows up in a
// comparison. The quotes and the ü take several bytes in UTF-8, which makes byte and character
// offsets differ.
std::vector<StoredObject> manyItems(const ObjectModel& model, int n)
{
    std::vector<StoredObject> objects;
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < n; ++i)
        objects.push_back(item(model, QStringLiteral("item %1 “ü” <&>").arg(i), base.addSecs(i),
                               QVariant::fromValue(Payload{QString::number(i), base, {QStringLiteral("x")}})));
    return objects;
}

// A large store is read in pieces; what it reads, and how it fails, is the same as
// reading it whole.
TEST(XmlStore, ALargeStoreReadsTheSameInPiecesAndFailsWithTheSameReason)
{
    const auto model = datatest::makeModel();
    const auto objects = manyItems(*model, 5000);
    const QByteArray data = XmlStore::serialize(*model, objects);

    auto read = XmlStore::parse(data, *model);
    ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
    ASSERT_EQ(read->size(), objects.size());
    // Samples eleven objects, from 0 to 4990 in steps of 499, which reaches both ends without
    // comparing all 5000.
    for (std::size_t i = 0; i < objects.size(); i += 499) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read->at(i).values[0], objects[i].values[0]);
        EXPECT_EQ(read->at(i).values[5].value<Payload>(), objects[i].values[5].value<Payload>());
    }
    EXPECT_EQ(XmlStore::serialize(*model, read.value()), data); // every part kept

    // A code of 0 means the input must load; otherwise code and reason describe the expected
    // error.
    struct Case {
        const char* name;
        QByteArray data;
        int code;
        QString reason;
    };
    QByteArray badDate = data;
    const qsizetype at = badDate.indexOf("2026-01-01T00:58:20.000Z"); // item 3500, on line 3503
    ASSERT_GT(at, 0);
    badDate.replace(at, 4, "20x6");
    QByteArray commented = data;
    // Inserted before the first object past the middle, so a line starting with <object inside a
    // comment lies where a large input may be divided. The object count must not change.
    commented.insert(commented.indexOf("\n<object", data.size() / 2), "\n<!-- \n<object -->");
    QByteArray trailing = data + "<object entity=\"Item\"/>";
    const std::vector<Case> cases{
        {"a bad date in a middle piece", badDate, XmlStore::FileReadCorrupt, QStringLiteral("line 3503")},
        {"a comment that looks like an object", commented, 0, {}},
        {"markup after the store", trailing, XmlStore::FileReadCorrupt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = XmlStore::parse(c.data, *model);
        if (c.code == 0) {
            ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
            EXPECT_EQ(result->size(), objects.size());
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code);
        // A case without a reason passes here with whatever text it gets, since a string contains
        // the empty string; the bad date is the one that pins the line number.
        EXPECT_TRUE(result.error().failureReason.contains(c.reason)) << result.error().failureReason.toStdString();
    }
}

} // namespace
