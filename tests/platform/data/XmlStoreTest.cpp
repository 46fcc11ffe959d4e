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

StoredObject item(const ObjectModel& model, const QVariant& name, const QVariant& due, const QVariant& payload = {})
{
    StoredObject object;
    object.entity = model.entity(QStringLiteral("Item"));
    object.values = {name, due, qint64(7), 0.1 + 0.2, true, payload};
    return object;
}

TEST(XmlStore, RoundTripsEveryValueKindExactly)
{
    const auto model = datatest::makeModel();
    const QDateTime due(QDate(2026, 3, 29), QTime(1, 30, 0, 123), Qt::UTC);
    const Payload payload{QStringLiteral("<b>bold</b> & \"quotes\" ’"), due.addSecs(60), {QStringLiteral("a"), QStringLiteral("")}};
    std::vector<StoredObject> objects{
        item(*model, QStringLiteral("line one\nline two\t<tag> &amp; ]]>"), due, QVariant::fromValue(payload)),
        item(*model, QString(""), QVariant()), // empty text and an absent date stay apart
    };

    const QByteArray data = XmlStore::serialize(*model, objects);
    auto read = XmlStore::parse(data, *model);

    ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
    ASSERT_EQ(read->size(), 2u);
    const auto& first = read->at(0).values;
    EXPECT_EQ(first[0].toString(), QStringLiteral("line one\nline two\t<tag> &amp; ]]>"));
    EXPECT_EQ(first[1].toDateTime(), due);
    EXPECT_EQ(first[2].toLongLong(), 7);
    EXPECT_EQ(first[3].toDouble(), 0.1 + 0.2);
    EXPECT_TRUE(first[4].toBool());
    EXPECT_EQ(first[5].value<Payload>(), payload);
    const auto& second = read->at(1).values;
    EXPECT_EQ(second[0].typeId(), QMetaType::QString);
    EXPECT_TRUE(second[0].toString().isEmpty());
    EXPECT_FALSE(second[1].isValid());
    EXPECT_FALSE(second[5].isValid());
}

struct DamagedCase {
    const char* name;
    QByteArray data;
    int code;
};

QByteArray header(const char* format = "1", const char* model = "test.Items", const char* version = "1")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<store format=\"") + format + "\" model=\"" + model
        + "\" modelVersion=\"" + version + "\">";
}

std::vector<DamagedCase> damagedCases()
{
    const QByteArray ok = header() + "<object entity=\"Item\"><string key=\"name\">x</string></object></store>";
    QByteArray deep = header() + "<object entity=\"Item\"><record key=\"payload\">";
    for (int i = 0; i < 20; ++i)
        deep += "<list key=\"l\">";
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
        {"unknown format version", header("2") + "</store>", XmlStore::UnknownFormatVersion},
        {"missing format version", QByteArray("<store model=\"test.Items\" modelVersion=\"1\"></store>"),
         XmlStore::UnknownFormatVersion},
        {"other model", header("1", "other.Model") + "</store>", XmlStore::ModelMismatch},
        {"other model version", header("1", "test.Items", "2") + "</store>", XmlStore::ModelMismatch},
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
        {"two roots", header() + "</store><store/>", XmlStore::FileReadCorrupt},
    };
}

TEST(XmlStore, RefusesDamagedOrForeignFilesWhole)
{
    const auto model = datatest::makeModel();
    for (const auto& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        auto read = XmlStore::parse(c.data, *model, QStringLiteral("Items.storedata"));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.code);
        EXPECT_EQ(read.error().domain, XmlStore::errorDomain);
        EXPECT_FALSE(read.error().localizedDescription.isEmpty());
    }
}

TEST(XmlStore, ADamagedFileFailsTheOpenAndIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Items.storedata"));
    const QByteArray damaged = header() + "<object entity=\"Item\"><string key=\"name\">half";
    {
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Items.storedata")});
}

TEST(XmlStore, AMissingFileIsAnEmptyStoreButAMissingFolderIsAnError)
{
    QTemporaryDir dir;
    PersistentStoreCoordinator present(datatest::makeModel());
    EXPECT_TRUE(present.addXmlStore(dir.filePath(QStringLiteral("new.storedata"))).ok());
    EXPECT_TRUE(present.takeLoadedObjects().empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.storedata")))); // opening writes nothing

    PersistentStoreCoordinator absent(datatest::makeModel());
    EXPECT_FALSE(absent.addXmlStore(dir.filePath(QStringLiteral("no/such/new.storedata"))).ok());
}

} // namespace
