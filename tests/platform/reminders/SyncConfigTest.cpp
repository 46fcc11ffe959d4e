/*
 * Checks which local folders SyncConfig takes from a vdirsyncer configuration and which
 * configuration file it picks. parse works on bytes alone and reports malformed text through its
 * ok flag; path chooses the file, and syncedFolders reads the chosen one. pairOf supplies a
 * complete configuration in which only the deciding values vary. The second test writes into the
 * real home and configuration folders, so it needs an environment in which neither holds a
 * configuration yet.
 */
#include "platform/reminders/SyncConfig.h"

#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::reminders;

namespace {

// collections is inserted as raw JSON without quotes, so "null" arrives as the null value. The
// password command would create a marker file if anything ran it, which the first test looks for
// at its end.
QByteArray pairOf(const QByteArray& localType, const QByteArray& ext, const QByteArray& remoteType,
                  const QByteArray& collections = "[\"from a\", \"from b\"]")
{
    return "[general]\nstatus_path = \"~/.vdirsyncer/status/\"\n\n"
           "[pair tasks]\na = \"tasks_local\"\nb = \"tasks_remote\"\ncollections = " + collections + "\n\n"
           "[storage tasks_local]\ntype = \"" + localType + "\"\npath = \"~/.calendars/\"\nfileext = \"" + ext + "\"\n\n"
           "[storage tasks_remote]\ntype = \"" + remoteType + "\"\nurl = \"http://127.0.0.1:5232/\"\n"
           "username = \"u\"\npassword.fetch = [\"command\", \"touch\", \"/tmp/quillory-password-fetched\"]\n";
}

} // namespace

TEST(SyncConfig, OnlyIcsFoldersPairedWithCollectionsToACalDavServerAreSynced)
{
    struct Case {
        const char* name;
        QByteArray text;
        QStringList want;
        bool ok;
    };
    // The configured "~/.calendars/" is expected with the tilde expanded and the trailing slash
    // gone.
    const QString home = QDir::homePath() + "/.calendars";
    // An empty result with ok set means a readable configuration with nothing to sync; ok is false
    // only for malformed text. In the reversed case both pairs name the same storages, but p has
    // null collections, so the folder is listed once, through q.
    const Case cases[] = {
        {"a folder of tasks paired with a server", pairOf("filesystem", ".ics", "caldav"), {home}, true},
        {"the other way round",
         "[pair p]\na = \"r\"\nb = \"l\"\ncollections = null\n[pair q]\na = \"r\"\nb = \"l\"\ncollections = [\"x\"]\n"
         "[storage l]\ntype = \"filesystem\"\npath = \"/srv/tasks\"\nfileext = \".ics\"\n[storage r]\ntype = \"caldav\"\n",
         {"/srv/tasks"}, true},
        {"contacts", pairOf("filesystem", ".vcf", "caldav"), {}, true},
        {"no collections", pairOf("filesystem", ".ics", "caldav", "null"), {}, true},
        {"two folders", pairOf("filesystem", ".ics", "filesystem"), {}, true},
        {"a line that is no key", "[pair p]\nthis is not a setting\n", {}, false},
        {"a value that is no JSON", "[storage l]\npath = ~/.calendars\n", {}, false},
        {"a header cut short", "[pair p\n", {}, false},
        {"an empty file", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so parse has to write the flag in both
        // outcomes.
        bool ok = !c.ok;
        QStringList got;
        for (const SyncConfig::Folder& f : SyncConfig::parse(c.text, &ok))
            got << f.path;
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(ok, c.ok);
    }
    EXPECT_FALSE(QFile::exists("/tmp/quillory-password-fetched")) << "a command of the configuration ran";
}

TEST(SyncConfig, TheFileIsLookedForWhereTheSyncToolLooks)
{
    QTemporaryDir dir;
    const QString home = QDir::homePath();
    const QString inHome = home + "/.vdirsyncer/config";
    // Relies on XDG_CONFIG_HOME being set; without it this would be a path directly under the
    // root.
    const QString inConfig = qEnvironmentVariable("XDG_CONFIG_HOME") + "/vdirsyncer/config";
    auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    EXPECT_TRUE(SyncConfig::path().isEmpty());
    write(inConfig, pairOf("filesystem", ".ics", "caldav"));
    EXPECT_EQ(SyncConfig::path(), inConfig);
    // The broken file in the home folder still wins over the valid one: path goes by location, not
    // by content, and syncedFolders does not fall back to the other file.
    write(inHome, "[pair broken\n");
    EXPECT_EQ(SyncConfig::path(), inHome);
    QStringList log;
    auto previous = platform::foundation::SystemLog::setSink([&](const QString& l) { log << l; });
    EXPECT_TRUE(SyncConfig::syncedFolders().empty());
    EXPECT_EQ(log.size(), 1);
    // The sink refers to the local log, so the previous one has to be back before this function
    // ends.
    platform::foundation::SystemLog::setSink(previous);
    // The environment variable takes precedence over both standard places, which still hold their
    // files here.
    qputenv("VDIRSYNCER_CONFIG", dir.filePath("mine").toUtf8());
    write(dir.filePath("mine"), pairOf("filesystem", ".ics", "caldav"));
    EXPECT_EQ(SyncConfig::path(), dir.filePath("mine"));
    ASSERT_EQ(SyncConfig::syncedFolders().size(), 1u);
    qunsetenv("VDIRSYNCER_CONFIG");
    QFile::remove(inHome);
    QFile::remove(inConfig);
}
