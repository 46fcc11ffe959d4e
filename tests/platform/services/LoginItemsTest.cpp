/*
 * Checks how login items become autostart desktop entries: the Exec escaping, the folders taken
 * from the environment, and switching an entry on and off. The fixture points the XDG variables
 * into a temporary folder, so setEnabled works on files there instead of the user's own. Written
 * entries are also run through desktop-file-validate, which must be installed for those tests to
 * pass. Log lines are collected through a sink, because failures are expected to leave a reason
 * there and successes to stay silent.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SystemLog.h"
#include "platform/services/LoginItems.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace LoginItems = platform::services::LoginItems;
namespace SystemLog = platform::foundation::SystemLog;

namespace {

const QString identifier = QStringLiteral("io.tessaly.Quillory-Helper");

// Sets an environment variable for the scope; an empty optional unsets it.
class ScopedVariable {
public:
    // The old value is read in the initialiser list, before the body changes it. The name is kept
    // as a pointer, so it must outlive the object; string literals do.
    ScopedVariable(const char* name, std::optional<QByteArray> value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        // Unset and set-but-empty look the same in m_old, so m_had decides whether the variable is
        // put back or removed.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// desktop-file-validate's complaints about a file; empty when it passes with no warning.
QString validate(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("desktop-file-validate"), {path});
    // Also false when the tool is missing or runs past 30 seconds. The text returned then is not
    // empty, so callers expecting an empty result fail instead of passing unchecked.
    if (!process.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run");
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    // A failing exit code with no output must not look like a pass.
    if (process.exitCode() != 0 && output.isEmpty())
        return QStringLiteral("failed");
    return output;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a test its own config and system folders plus a captured log. Neither folder exists at
// first; only their paths are set.
class LoginItemsTest : public ::testing::Test {
protected:
    LoginItemsTest()
        : config("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8()),
          system("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("xdg")).toUtf8())
    {
        m_previous = SystemLog::setSink([this](const QString& line) { log << line; });
    }
    // Runs before the members are destroyed, so the sink stops pointing at log while log still
    // exists.
    ~LoginItemsTest() override { SystemLog::setSink(m_previous); }

    QString entryPath() const { return dir.filePath(QStringLiteral("config/autostart/")) + identifier + QStringLiteral(".desktop"); }

    // Declared first because config and system build their values from it; it is also destroyed
    // after them, once the variables are restored.
    QTemporaryDir dir;
    ScopedVariable config;
    ScopedVariable system;
    QStringList log;

private:
    SystemLog::Sink m_previous;
};

} // namespace

TEST_F(LoginItemsTest, ExecLinesFollowTheDesktopEntryEscapes)
{
    struct Case { QString path; std::optional<QString> exec; };
    // Two layers of escaping add up. Inside quotes, a backslash goes before a double quote,
    // backtick, dollar sign or backslash; then the desktop file's string rules double each
    // backslash. So $HOME gets two backslashes in front, and a single backslash in the path ends
    // up as four. A percent sign is doubled but needs no quotes by itself. Control characters,
    // relative paths and an empty path have no valid form and give nullopt.
    const Case cases[] = {
        {QStringLiteral("/usr/bin/quillory"), QStringLiteral("/usr/bin/quillory")},
        {QStringLiteral("/opt/My Apps/quillory"), QStringLiteral("\"/opt/My Apps/quillory\"")},
        {QStringLiteral("/opt/100%/quillory"), QStringLiteral("/opt/100%%/quillory")},
        {QStringLiteral("/opt/100% sure/q"), QStringLiteral("\"/opt/100%% sure/q\"")},
        {QStringLiteral("/opt/say \"hi\"/q"), QStringLiteral("\"/opt/say \\\\\"hi\\\\\"/q\"")},
        {QStringLiteral("/opt/$HOME/q"), QStringLiteral("\"/opt/\\\\$HOME/q\"")},
        {QStringLiteral("/opt/`id`/q"), QStringLiteral("\"/opt/\\\\`id\\\\`/q\"")},
        {QStringLiteral("/opt/back\\slash/q"), QStringLiteral("\"/opt/back\\\\\\\\slash/q\"")},
        {QStringLiteral("/opt/a;b&c/q"), QStringLiteral("\"/opt/a;b&c/q\"")},
        {QStringLiteral("/opt/Zeitmesser-ä/q"), QStringLiteral("/opt/Zeitmesser-ä/q")},
        {QStringLiteral("/opt/line\nbreak/q"), std::nullopt},
        {QStringLiteral("/opt/tab\there/q"), std::nullopt},
        {QStringLiteral("relative/q"), std::nullopt},
        {QString(), std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(LoginItems::execValue(c.path), c.exec) << c.path.toStdString();
        // The flag alternates over the accepted paths, so both kinds of entry reach the validator:
        // case0 is written with false, case1 with true.
        const auto text = LoginItems::entryText(c.path, index % 2 == 1);
        ASSERT_EQ(text.has_value(), c.exec.has_value());
        if (!text)
            continue;
        const QString file = dir.filePath(QStringLiteral("case%1.desktop").arg(index++));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*text);
        // Closed so that the bytes are on disk before another process reads them.
        out.close();
        EXPECT_EQ(validate(file), QString()) << c.path.toStdString();
    }
}

TEST_F(LoginItemsTest, TheUserFolderComesFromAnAbsoluteVariableOnly)
{
    struct Case { std::optional<QByteArray> value; QString folder; };
    const QString home = QDir::homePath();
    // A relative or empty value counts as unset, and a trailing slash does not lead to a doubled
    // one.
    for (const Case& c : {Case{std::nullopt, home + QStringLiteral("/.config/autostart")},
                          Case{QByteArray("relative/config"), home + QStringLiteral("/.config/autostart")},
                          Case{QByteArray(""), home + QStringLiteral("/.config/autostart")},
                          Case{QByteArray("/srv/conf/"), QStringLiteral("/srv/conf/autostart")}}) {
        ScopedVariable variable("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(LoginItems::userAutostartFolder(), c.folder) << (c.value ? c.value->constData() : "unset");
    }
    // The relative and the empty part are dropped; the two absolute ones keep their order.
    ScopedVariable dirs("XDG_CONFIG_DIRS", QByteArray("/etc/one:relative::/etc/two"));
    EXPECT_EQ(LoginItems::systemAutostartFolders(),
              (QStringList{QStringLiteral("/etc/one/autostart"), QStringLiteral("/etc/two/autostart")}));
    // Destroyed before dirs, so it puts back the list dirs had set, and dirs then restores the
    // fixture's value.
    ScopedVariable none("XDG_CONFIG_DIRS", std::nullopt);
    EXPECT_EQ(LoginItems::systemAutostartFolders(), QStringList{QStringLiteral("/etc/xdg/autostart")});
}

TEST_F(LoginItemsTest, OnWritesTheEntryAndOffRemovesIt)
{
    EXPECT_TRUE(LoginItems::setEnabled(identifier, false)) << "nothing to remove is success";
    ASSERT_TRUE(LoginItems::setEnabled(identifier, true));
    const QByteArray text = readAll(entryPath());
    EXPECT_EQ(text, *LoginItems::entryText(platform::foundation::Bundle::executablePath(), false));
    EXPECT_TRUE(text.contains("\nExec="));
    EXPECT_FALSE(text.contains("Hidden"));
    EXPECT_EQ(validate(entryPath()), QString());
    ASSERT_TRUE(LoginItems::setEnabled(identifier, true)) << "again: replaced";
    ASSERT_TRUE(LoginItems::setEnabled(identifier, false));
    // With no system entry of that name there is nothing to mask, so off leaves no file behind.
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(LoginItemsTest, OffMasksASystemEntry)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("xdg/autostart"))));
    // The same file name as the user's entry, since that is how a user entry overrides a system
    // one.
    QFile systemEntry(dir.filePath(QStringLiteral("xdg/autostart/")) + identifier + QStringLiteral(".desktop"));
    ASSERT_TRUE(systemEntry.open(QIODevice::WriteOnly));
    systemEntry.write("[Desktop Entry]\nType=Application\nName=Quillory\nExec=/usr/bin/quillory\n");
    systemEntry.close();

    ASSERT_TRUE(LoginItems::setEnabled(identifier, false));
    const QByteArray masked = readAll(entryPath());
    // The system file stays; a user entry marked Hidden turns it off. Switching on again replaces
    // that mask with a normal entry.
    EXPECT_TRUE(masked.endsWith("\nHidden=true\n")) << masked.constData();
    EXPECT_EQ(validate(entryPath()), QString());
    ASSERT_TRUE(LoginItems::setEnabled(identifier, true));
    EXPECT_FALSE(readAll(entryPath()).contains("Hidden"));
}

TEST_F(LoginItemsTest, AFolderThatCannotBeMadeIsAFalseAnswerWithItsReason)
{
    // A plain file where the config folder belongs makes creating autostart beneath it impossible,
    // whatever the permissions.
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(LoginItems::setEnabled(identifier, true));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("autostart"))) << log[0].toStdString();
    EXPECT_FALSE(LoginItems::setEnabled(QStringLiteral("../escape"), true));
    EXPECT_EQ(log.size(), 2);
}
