/*
 * Exercises a settings store kept in a JSON file, with registered fallback values beneath the
 * stored ones. Each fixture test works on its own temporary file, reads or writes the raw bytes
 * beside the store, and collects the log lines through a replaced sink. The tests follow a value
 * from setter to disk and into a second instance, then cover failing writes, wrongly typed or
 * damaged content, changes by another process and concurrent readers. Outside changes arrive
 * through a watcher, so those tests wait on the generation counter before they read.
 */
#include "platform/foundation/Defaults.h"
#include "platform/foundation/SystemLog.h"
#include "support/FailingDevice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using platform::foundation::Defaults;
namespace SystemLog = platform::foundation::SystemLog;

namespace {

// A private defaults file and the log lines written meanwhile.
class DefaultsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("io.tessaly.Quillory/defaults.json"));
        // writeRaw() opens the file without making its folder, and some tests call it before a
        // Defaults exists.
        QDir().mkpath(QFileInfo(path).absolutePath());
        previousSink = SystemLog::setSink([this](const QString& line) {
            // Lines can be logged from a thread other than the test's, so the list is shared under
            // a lock.
            std::lock_guard lock(logMutex);
            logLines << line;
        });
    }
    // The sink captures this fixture, so it has to be replaced before the fixture is destroyed.
    // The Defaults objects are locals of the test bodies and are gone by then.
    void TearDown() override { SystemLog::setSink(previousSink); }

    QStringList logs()
    {
        // Hands out a copy, so the caller can go through it while more lines come in.
        std::lock_guard lock(logMutex);
        return logLines;
    }
    // Rewrites the file in place, unlike a replacement by rename. The bytes are flushed when the
    // QFile goes out of scope, so the content is complete on return.
    void writeRaw(const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    QByteArray readRaw()
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Missing, unparsable and non-object content all come back as an empty object, so an empty
    // result alone does not show that a valid file exists.
    QJsonObject fileObject() { return QJsonDocument::fromJson(readRaw()).object(); }

    // Waits (with a generous deadline, asserting nothing about time) until the watcher
    // has loaded the file again.
    bool waitForReload(const Defaults& defaults, std::uint64_t after)
    {
        // The caller must take the generation before it causes the outside change. Taken
        // afterwards, it could already include the reload, and the loop would wait out the 20
        // seconds for another one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (defaults.generation() == after) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    QTemporaryDir dir;
    QString path;
    SystemLog::Sink previousSink;
    std::mutex logMutex;
    QStringList logLines;
};

TEST_F(DefaultsFile, AbsentValuesAndRegistrationDomain)
{
    Defaults defaults(path);
    // With nothing stored or registered, the bool and number getters fall back to false and 0,
    // while the string and object getters return no value; only the latter tell absent from empty.
    EXPECT_FALSE(defaults.boolForKey("io.tessaly.Quillory.ShowCountdownInMenuBar"));
    EXPECT_EQ(defaults.doubleForKey("io.tessaly.Quillory.TimeIntervalForAutomaticRemoval"), 0.0);
    EXPECT_EQ(defaults.integerForKey("nothing"), 0);
    EXPECT_FALSE(defaults.stringForKey("io.tessaly.Quillory.ModelStorageType").has_value());
    EXPECT_FALSE(defaults.objectForKey("nothing").has_value());

    defaults.registerDefaults({{"io.tessaly.Quillory.ModelStorageType", QStringLiteral("LocalCoreData")},
                               {"io.tessaly.Quillory.FirstLaunch", true},
                               {"io.tessaly.Quillory.TimeIntervalForAutomaticRemoval", 57600}});
    EXPECT_EQ(defaults.stringForKey("io.tessaly.Quillory.ModelStorageType"), QStringLiteral("LocalCoreData"));
    EXPECT_TRUE(defaults.boolForKey("io.tessaly.Quillory.FirstLaunch"));
    EXPECT_EQ(defaults.doubleForKey("io.tessaly.Quillory.TimeIntervalForAutomaticRemoval"), 57600.0);
    // One registered integer serves both number getters: 57600 as an integer and 57600.0 as a
    // double.
    EXPECT_EQ(defaults.integerForKey("io.tessaly.Quillory.TimeIntervalForAutomaticRemoval"), 57600);
    // Registration never reaches the file.
    EXPECT_FALSE(fileObject().contains("io.tessaly.Quillory.FirstLaunch"));
    EXPECT_TRUE(logs().isEmpty());
}

TEST_F(DefaultsFile, AWriteOnADiskThatFailsPartWayKeepsTheOldFileWhole)
{
    {
        // The ten keys give the file some length, so that the limits below can cut a write at
        // different places.
        Defaults defaults(path);
        for (int i = 0; i < 10; ++i)
            defaults.setInteger(QStringLiteral("k.%1").arg(i), i);
    }
    const QByteArray old = readRaw();
    const std::size_t size = std::size_t(old.size());
    // The limits run from no byte at all to the full size of the old file. Even the last is too
    // small, because the new content holds the same ten keys plus a longer one.
    for (const std::size_t limit : {std::size_t(0), std::size_t(1), size / 2, size - 1, size}) {
        SCOPED_TRACE(limit);
        Defaults defaults(path);
        // Log lines pile up over the rounds, so each round compares with its own starting count
        // and expects exactly one more.
        const qsizetype before = logs().filter(QStringLiteral("cannot write")).size();
        // Made after the store has been opened and destroyed before it, so only the write in
        // between meets the limit.
        testsupport::FailingDevice device(limit);
        defaults.setString(QStringLiteral("k.new"), QStringLiteral("a longer value than any of the others"));
        EXPECT_EQ(logs().filter(QStringLiteral("cannot write")).size(), before + 1);
        EXPECT_EQ(readRaw(), old);
        // The pattern would also match a temporary or set-aside file beside the original, so a
        // failed write has to clean up after itself.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("defaults.json*")}, QDir::Files),
                  QStringList{QStringLiteral("defaults.json")});
    }
    // The rejected value must be absent from a fresh instance too, and the last of the old keys
    // still there.
    Defaults again(path);
    EXPECT_EQ(again.integerForKey(QStringLiteral("k.9")), 9);
    EXPECT_FALSE(again.stringForKey(QStringLiteral("k.new")).has_value());
}

TEST_F(DefaultsFile, WritesAreSeenAtOnceAndPersistAcrossInstances)
{
    {
        Defaults defaults(path);
        defaults.registerDefaults({{"k.first", true}});
        // A stored false has to win over the registered true, so the lookup must ask whether a
        // value is stored and not whether it is true.
        defaults.setBool("k.first", false);
        defaults.setString("k.text", QString());
        defaults.setDouble("k.number", -2.5);
        defaults.setInteger("k.count", 42);
        EXPECT_FALSE(defaults.boolForKey("k.first"));
        EXPECT_EQ(defaults.stringForKey("k.text"), QString()); // empty, not absent
        EXPECT_EQ(defaults.doubleForKey("k.number"), -2.5);
        EXPECT_EQ(defaults.integerForKey("k.count"), 42);
    }
    Defaults again(path);
    EXPECT_FALSE(again.boolForKey("k.first"));
    ASSERT_TRUE(again.stringForKey("k.text").has_value());
    EXPECT_TRUE(again.stringForKey("k.text")->isEmpty());
    EXPECT_EQ(again.doubleForKey("k.number"), -2.5);
    // Written as an integer and read as a double: both kinds share one number in the file.
    EXPECT_EQ(again.doubleForKey("k.count"), 42.0);
    // Ordinary saves must not set a copy aside; that is kept for content that could not be read.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
}

TEST_F(DefaultsFile, RemovingTheDomainBringsBackRegisteredValues)
{
    Defaults defaults(path);
    defaults.registerDefaults({{"k.interval", 57600}, {"k.flag", true}});
    defaults.setDouble("k.interval", 10);
    defaults.setBool("k.flag", false);
    defaults.setBool("k.unregistered", true);
    // Drops the stored values, including the one never registered. The registered ones are kept
    // apart and show again: 10 becomes 57600 and the false flag true.
    defaults.removePersistentDomain();
    EXPECT_EQ(defaults.doubleForKey("k.interval"), 57600.0);
    EXPECT_TRUE(defaults.boolForKey("k.flag"));
    EXPECT_FALSE(defaults.boolForKey("k.unregistered"));
    EXPECT_TRUE(fileObject().isEmpty());

    defaults.setBool("k.flag", false);
    // Removing a single key uncovers its registered value in the same way.
    defaults.removeObject("k.flag");
    EXPECT_TRUE(defaults.boolForKey("k.flag"));
}

TEST_F(DefaultsFile, WronglyTypedValuesReadAbsentLogOnceAndStayUntilWritten)
{
    // Four of the five values have a type their getter below does not accept; k.ok shows that the
    // rest of the file is still used.
    writeRaw(R"({"k.flag": "yes", "k.interval": true, "k.name": 12, "k.list": [1, 2], "k.ok": true})");
    Defaults defaults(path);
    defaults.registerDefaults({{"k.flag", true}});

    // Three rounds over four bad keys make twelve reads but only four log lines, one for each key.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(defaults.boolForKey("k.flag")); // the damaged value hides the registered one
        EXPECT_EQ(defaults.doubleForKey("k.interval"), 0.0);
        EXPECT_FALSE(defaults.stringForKey("k.name").has_value());
        EXPECT_FALSE(defaults.objectForKey("k.list").has_value());
    }
    EXPECT_TRUE(defaults.boolForKey("k.ok"));
    const QStringList lines = logs();
    // Has to be fatal, because the next check indexes the first line.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("k.flag"));

    // Writing another key keeps every damaged value in the file as it was.
    defaults.setBool("k.other", true);
    QJsonObject object = fileObject();
    EXPECT_EQ(object.value("k.flag").toString(), QStringLiteral("yes"));
    EXPECT_TRUE(object.value("k.interval").isBool());
    EXPECT_EQ(object.value("k.list").toArray().size(), 2);

    // Writing the key itself replaces it.
    defaults.setBool("k.flag", true);
    EXPECT_TRUE(defaults.boolForKey("k.flag"));
    EXPECT_TRUE(fileObject().value("k.flag").isBool());
}

// A number the reader cannot hold does not make the whole file damaged: the others read
// as written, it reads as absent, and it stays in the file until its key is written.
TEST_F(DefaultsFile, ANumberOutOfRangeReadsAbsentAndKeepsTheOtherKeys)
{
    writeRaw("{\"k.huge\": 1e400, \"k.tiny\": -1E-999, \"k.flag\": true, \"k.name\": \"x\", \"k.list\": [2e500]}");
    Defaults defaults(path);
    defaults.registerDefaults({{"k.huge", 57600}});
    EXPECT_TRUE(defaults.boolForKey("k.flag"));
    EXPECT_EQ(defaults.stringForKey("k.name"), QStringLiteral("x"));
    // Unlike a value of the wrong type, which hides the registered one, an unreadable number lets
    // it through.
    EXPECT_EQ(defaults.doubleForKey("k.huge"), 57600.0); // absent: the registered value shows
    EXPECT_FALSE(defaults.objectForKey("k.tiny").has_value());
    // One such number inside a list makes the whole list absent, not just that element.
    EXPECT_FALSE(defaults.objectForKey("k.list").has_value());
    EXPECT_EQ(logs().filter(QStringLiteral("out of range")).size(), 2) << logs().join('\n').toStdString();

    defaults.setBool("k.other", true);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
    // Compares raw text, because parsing the file again could not show whether a literal such as
    // 1e400 was written back unchanged.
    const QByteArray kept = readRaw();
    EXPECT_TRUE(kept.contains("\"k.huge\": 1e400")) << kept.constData();
    EXPECT_TRUE(kept.contains("\"k.tiny\": -1E-999")) << kept.constData();
    EXPECT_TRUE(kept.contains("2e500")) << kept.constData();
    EXPECT_TRUE(kept.contains("\"k.flag\": true")) << kept.constData();

    defaults.setDouble("k.huge", 60);
    defaults.removeObject("k.tiny");
    // A second instance starts from the file, so it proves that the new number replaced the old
    // literal on disk and not just in memory.
    Defaults again(path);
    EXPECT_EQ(again.doubleForKey("k.huge"), 60.0);
    EXPECT_FALSE(readRaw().contains("1E-999"));
    EXPECT_TRUE(again.boolForKey("k.other"));
}

TEST_F(DefaultsFile, DamagedFileReadsAbsentAndIsNeverLost)
{
    // Cut off inside a string. k.flag stands complete before the break but is still not used: the
    // file counts as a whole or not at all.
    const QByteArray garbage = "{\"k.flag\": true, \"k.name\": \"ab";
    writeRaw(garbage);
    Defaults defaults(path);
    defaults.registerDefaults({{"k.name", QStringLiteral("registered")}});
    EXPECT_FALSE(defaults.boolForKey("k.flag"));
    EXPECT_EQ(defaults.stringForKey("k.name"), QStringLiteral("registered"));
    EXPECT_EQ(logs().size(), 1);
    EXPECT_EQ(readRaw(), garbage); // reading never rewrites

    // The first write would replace the unreadable bytes, so they must be kept under the .damaged
    // name before the new file takes their place.
    defaults.setBool("k.new", true);
    QFile aside(path + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
    EXPECT_TRUE(fileObject().value("k.new").toBool());
}

TEST_F(DefaultsFile, ValueWrittenByAnotherProcessIsSeenAfterTheWatcherFires)
{
    Defaults defaults(path);
    defaults.setBool("io.tessaly.Quillory.FirstLaunch", false);
    EXPECT_FALSE(defaults.boolForKey("io.tessaly.Quillory.enableLogging"));

    // Another process replaces the file the way an editor or another instance would.
    const std::uint64_t before = defaults.generation();
    QProcess writer;
    // The shell writes a temporary file and renames it over the original, so the path ends up
    // naming a different file. The path travels as $1, with "sh" filling $0, and so needs no
    // quoting inside the script.
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("printf '%s' '{\"io.tessaly.Quillory.FirstLaunch\": false, "
                                 "\"io.tessaly.Quillory.enableLogging\": true}' > \"$1.tmp\" && mv \"$1.tmp\" \"$1\""),
                  QStringLiteral("sh"), path});
    ASSERT_TRUE(writer.waitForFinished(20000));
    ASSERT_EQ(writer.exitCode(), 0);
    ASSERT_TRUE(waitForReload(defaults, before));
    // The watcher may fire more than once for one replace; the value is there after the last.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!defaults.boolForKey("io.tessaly.Quillory.enableLogging") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(defaults.boolForKey("io.tessaly.Quillory.enableLogging"));

    // Our next write keeps the other process's value.
    defaults.setBool("io.tessaly.Quillory.ScreenshotMode", true);
    EXPECT_TRUE(fileObject().value("io.tessaly.Quillory.enableLogging").toBool());
}

TEST_F(DefaultsFile, OutsideEditsMissedByTheWatcherAreNotLostByOurWrite)
{
    Defaults defaults(path);
    defaults.setString("k.ours", QStringLiteral("a"));
    // Written behind our back and read before any watcher event could be handled:
    // the write reads the file again before replacing it.
    writeRaw(R"({"k.ours": "a", "k.theirs": "b"})");
    // Saving only what this instance had in memory would drop k.theirs. The value differs from the
    // stored one, so there is a real change to write.
    defaults.setString("k.ours", QStringLiteral("c"));
    EXPECT_EQ(fileObject().value("k.theirs").toString(), QStringLiteral("b"));
    EXPECT_EQ(defaults.stringForKey("k.theirs"), QStringLiteral("b"));
}

TEST_F(DefaultsFile, ReadsFromManyThreadsWhileWriting)
{
    Defaults defaults(path);
    defaults.registerDefaults({{"k.flag", true}});
    // Readers count mistakes in an atomic and the main thread checks the total after the joins,
    // which keeps the assertions on one thread.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (!defaults.boolForKey("k.flag"))
                    ++wrong;
                (void)defaults.stringForKey("k.text");
            }
        });
    }
    // Only k.text is written, while k.flag rests on its registered value. A reader that sees false
    // has therefore caught the store between two states.
    for (int i = 0; i < 50; ++i)
        defaults.setString("k.text", QString::number(i));
    // The readers loop until this is set, so joining them first would never return.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(defaults.stringForKey("k.text"), QStringLiteral("49"));
}

TEST(DefaultsStandard, LivesUnderTheConfigHome)
{
    // The variable has to be set where the tests run: unset, it reads as empty and the expected
    // path would begin at the root.
    const QString expected = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/io.tessaly.Quillory/");
    EXPECT_TRUE(Defaults::standard().filePath().startsWith(expected)) << Defaults::standard().filePath().toStdString();
}

} // namespace
