/*
 * Checks how log lines are built and when they are written, the application facts taken from the
 * bundle, the choice of plurals and the keys of the defaults. LogCapture puts its own sink in
 * place of the process-wide one and collects the lines, so a test compares the whole list and sees
 * an unwanted line as well as a missing one. It also clears enableLogging before and after each of
 * its tests, and a test that wants ordinary log lines switches it on first.
 */
#include "core/DefaultsManager.h"
#include "core/EntryPoint.h"
#include "core/QLRLog.h"
#include "core/QuilloryInfo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/SystemLog.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace quillory;
namespace Bundle = platform::foundation::Bundle;
using platform::foundation::BundleInfo;
using platform::foundation::Defaults;
namespace SystemLog = platform::foundation::SystemLog;

namespace {

// Captures the system log and restores the bundle facts and enableLogging.
class LogCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousSink = SystemLog::setSink([this](const QString& line) {
            // The lock keeps a line written from another thread from colliding with the copy made
            // in logged().
            std::lock_guard lock(mutex);
            lines << line;
        });
        previousBundle = Bundle::main();
        Defaults::standard().removeObject(DefaultsManager::enableLogging());
    }
    void TearDown() override
    {
        Defaults::standard().removeObject(DefaultsManager::enableLogging());
        Bundle::setMain(previousBundle);
        // The sink captures this fixture, so it has to be replaced before the fixture is
        // destroyed.
        SystemLog::setSink(previousSink);
    }
    QStringList logged()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
    // An absent value and an empty string are different facts here: without a name appName() is
    // empty, with an empty one it is " for Linux".
    static BundleInfo bundle(std::optional<QString> name, std::optional<QString> version, std::optional<QString> build)
    {
        BundleInfo info;
        info.name = std::move(name);
        info.shortVersion = std::move(version);
        info.buildNumber = std::move(build);
        return info;
    }

    std::mutex mutex;
    QStringList lines;
    SystemLog::Sink previousSink;
    BundleInfo previousBundle;
};

struct Sample {
    // Holds only while the macro call stands on the very next line; anything put between the two
    // makes the expected line number wrong.
    static constexpr int logLine = __LINE__ + 1;
    void touch() { QLR_LOG(QStringLiteral("moved")); }
};

} // namespace

namespace quillory {
// Stands outside the unnamed namespace so that its qualified name is plainly quillory::AppDelegate
// and the whole log line can be compared. The line constant needs the macro call directly below
// it.
struct AppDelegate {
    static constexpr int logLine = __LINE__ + 1;
    void applicationDidFinishLaunching(int) { QLR_LOG(QStringLiteral("App Launch")); }
};
} // namespace quillory

namespace {

TEST_F(LogCapture, NothingIsWrittenWhileLoggingIsAbsentOrFalse)
{
    QLRLog::log(QStringLiteral("m"), QStringLiteral("T"), 1, QStringLiteral("f"));
    Defaults::standard().setBool(DefaultsManager::enableLogging(), false);
    QLRLog::log(QStringLiteral("m"), QStringLiteral("T"), 1, QStringLiteral("f"));
    bool evaluated = false;
    // Records whether it was called: with logging off the macro must not even evaluate its
    // argument, so building a costly message costs nothing.
    auto message = [&] {
        evaluated = true;
        return QString();
    };
    QLR_LOG(message());
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_FALSE(evaluated);
}

TEST_F(LogCapture, LinesAreBuiltFromTheirPartsAndWrittenAsData)
{
    Defaults::standard().setBool(DefaultsManager::enableLogging(), true);
    QLRLog::log(QStringLiteral("hello"), QStringLiteral("Quillory.AppController"), 42, QStringLiteral("start()"));
    // An absent line number is written as -1 and absent texts as empty, with the separators kept;
    // that gives " -1:  ".
    QLRLog::log(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    QLRLog::log(QString(), QStringLiteral("T"), 7, QStringLiteral("f"));
    // Percent signs must come out unchanged, since the parts are data and not a format string.
    QLRLog::log(QStringLiteral("100%d %s %@"), QStringLiteral("T%n"), 1, QStringLiteral("f%x"));
    EXPECT_EQ(logged(), (QStringList{"Quillory.AppController 42: start() hello", " -1:  ", "T 7: f ",
                                     "T%n 1: f%x 100%d %s %@"}));
}

TEST_F(LogCapture, TheMacroNamesTheCallersTypeLineAndFunction)
{
    Defaults::standard().setBool(DefaultsManager::enableLogging(), true);
    AppDelegate().applicationDidFinishLaunching(0);
    Sample().touch();
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Quillory.AppDelegate %1: applicationDidFinishLaunching App Launch")
                            .arg(AppDelegate::logLine));
    // Only the end is compared, because compilers spell the unnamed namespace around Sample
    // differently in function names.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" %1: touch moved").arg(Sample::logLine))) << lines[1].toStdString();
}

// The type is what is left when the return type, the parameters and the function's own name are
// gone. A constructor loses only its last "Handler", a free function leaves just the namespace,
// and a lambda or an empty name gives an empty string.
TEST(QLRLogTypeName, FromPrettyFunctionNames)
{
    struct Case {
        const char* pretty;
        const char* function;
        const char* expected;
    };
    const Case cases[] = {
        {"void quillory::AppDelegate::applicationDidFinishLaunching()", "applicationDidFinishLaunching", "Quillory.AppDelegate"},
        {"virtual void quillory::QuilloryStatusItemView::mouseDown(const platform::ui::MouseEvent&)", "mouseDown",
         "Quillory.QuilloryStatusItemView"},
        {"std::optional<QDateTime> quillory::AppController::dateForMenubarCountdownController(quillory::X&)",
         "dateForMenubarCountdownController", "Quillory.AppController"},
        {"quillory::Tutorial::Handler::Handler(int)", "Handler", "Quillory.Tutorial.Handler"},
        {"void quillory::helper()", "helper", "Quillory"},
        {"quillory::Foo::bar()::<lambda()>", "operator()", ""},
        {"", "f", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLRLog::typeName(c.pretty, c.function), QString::fromLatin1(c.expected)) << c.pretty;
}

TEST_F(LogCapture, LoggingSwitchedOnFromOutsideTakesEffectWithoutRestart)
{
    QLRLog::log(QStringLiteral("before"), {}, 1, {});
    // Read before the other writer starts, so its change can't slip in unnoticed.
    const std::uint64_t seen = Defaults::standard().generation();
    {
        // Another writer of the same file, as another process would be.
        Defaults outside(Defaults::standard().filePath());
        outside.setBool(DefaultsManager::enableLogging(), true);
    }
    // Real time, not a manual clock. The limit keeps a change that is never noticed from hanging
    // the test; the final comparison then fails instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until the change has been counted and the switch also reads as on; either alone is not
    // enough.
    while ((Defaults::standard().generation() == seen || !QLRLog::isEnabled())
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QLRLog::log(QStringLiteral("after"), {}, 1, {});
    EXPECT_EQ(logged(), QStringList{" 1:  after"});
}

TEST_F(LogCapture, ApplicationFactsFromTheBundle)
{
    struct Case {
        std::optional<QString> name, version, build;
        const char* appName;
        const char* versionString;
        const char* startup;
    };
    // The version text needs both version and build and is empty if one is missing. The startup
    // line keeps its separators around empty parts, so with nothing known it is " : Mac App
    // Store".
    const Case cases[] = {
        {"Timer", "2.1", "57", "Timer for Linux", "Version 2.1 (57)", "Timer for Linux Version 2.1 (57): Mac App Store"},
        {std::nullopt, "2.1", "57", "", "Version 2.1 (57)", " Version 2.1 (57): Mac App Store"},
        {"Timer", "2.1", std::nullopt, "Timer for Linux", "", "Timer for Linux : Mac App Store"},
        {"", std::nullopt, "57", " for Linux", "", " for Linux : Mac App Store"},
        {std::nullopt, std::nullopt, std::nullopt, "", "", " : Mac App Store"},
        {"100%s%@", "%d", "%n", "100%s%@ for Linux", "Version %d (%n)", "100%s%@ for Linux Version %d (%n): Mac App Store"},
    };
    for (const Case& c : cases) {
        Bundle::setMain(bundle(c.name, c.version, c.build));
        EXPECT_EQ(QuilloryInfo::appName(), QString::fromLatin1(c.appName));
        EXPECT_EQ(QuilloryInfo::versionString(), QString::fromLatin1(c.versionString));
        EXPECT_EQ(startupLine(), QString::fromLatin1(c.startup));
    }
}

TEST_F(LogCapture, StartupLineIsWrittenWhateverEnableLoggingSays)
{
    Bundle::setMain(bundle(QStringLiteral("Timer"), QStringLiteral("2.1"), QStringLiteral("57")));
    // Written once with the key absent and once with it false; both lines must appear, as the
    // startup line does not depend on the switch.
    writeStartupLine();
    Defaults::standard().setBool(DefaultsManager::enableLogging(), false);
    writeStartupLine();
    EXPECT_EQ(logged(), (QStringList{"Timer for Linux Version 2.1 (57): Mac App Store",
                                     "Timer for Linux Version 2.1 (57): Mac App Store"}));
}

TEST(Translations, EnglishTableChoosesThePluralByNumber)
{
    // The table has to be installed before any lookup. The plural text is the key and the result
    // keeps its %d, so filling in the number is left to the caller.
    ASSERT_TRUE(installTranslations());
    using platform::foundation::localizedPlural;
    EXPECT_EQ(localizedPlural(QStringLiteral("%d hours"), 1), QStringLiteral("%d hour"));
    // -1 takes the singular like 1, while 0 below takes the plural.
    EXPECT_EQ(localizedPlural(QStringLiteral("%d hours"), -1), QStringLiteral("%d hour"));
    EXPECT_EQ(localizedPlural(QStringLiteral("%d hours"), 2), QStringLiteral("%d hours"));
    EXPECT_EQ(localizedPlural(QStringLiteral("%d minutes"), 0), QStringLiteral("%d minutes"));
    EXPECT_EQ(localizedPlural(QStringLiteral("%d seconds"), 1), QStringLiteral("%d second"));
    EXPECT_EQ(localizedPlural(QStringLiteral("%dm"), 1), QStringLiteral("%dm"));
}

TEST(DefaultsManagerKeys, PrefixAndName)
{
    // Settings are stored under these exact strings, so a changed prefix or name would no longer
    // find values already saved.
    EXPECT_EQ(DefaultsManager::FirstLaunch(), QStringLiteral("io.tessaly.Quillory.FirstLaunch"));
    EXPECT_EQ(DefaultsManager::enableLogging(), QStringLiteral("io.tessaly.Quillory.enableLogging"));
    EXPECT_EQ(&DefaultsManager::ModelStorageType(), &DefaultsManager::ModelStorageType()); // built once
}

} // namespace
