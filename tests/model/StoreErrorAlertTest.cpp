// The store's open and save errors as the user sees them: an alert, then the stop, with
// the store file named and left as it was.
#include "ModelFixture.h"

#include "model/CoreDataStack.h"
#include "support/ScriptedAlerts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Every test here runs with an AlertErrorPresenter installed, so an error goes through the alert
// path and is recorded in `alerts`. The recorder is declared before the presenter, so it is built
// first and destroyed last.
class StoreErrorAlert : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // install returns the presenter that was active before, which TearDown needs to put back.
        m_previous = quillory::ErrorPresenter::install(&m_alertPresenter);
    }
    void TearDown() override
    {
        // The installed presenter is a member of this fixture, so the global pointer has to stop
        // naming it before the fixture is destroyed.
        quillory::ErrorPresenter::install(m_previous);
        ModelTest::TearDown();
    }
    // Runs `act`, which must stop the program; returns the stop's message.
    template <typename F>
    std::string stopped(F act)
    {
        // In the tests the stop arrives as a FatalStopped exception; another kind of exception
        // passes through. If `act` returns normally, the failure is recorded and an empty string
        // comes back, so the caller's searches in the message fail as well.
        try {
            act();
        } catch (const FatalStopped& stop) {
            return stop.what();
        }
        ADD_FAILURE() << "the program went on";
        return {};
    }
    QString leftAsItWas() const { return QStringLiteral("The file “%1” was left as it was.").arg(storePath()); }

    quillory::test::ScriptedAlerts alerts;

private:
    quillory::AlertErrorPresenter m_alertPresenter;
    quillory::ErrorPresenter* m_previous = nullptr;
};

// One way for opening to fail: `prepare` sets up the obstacle on disk, and `reason` is how the
// alert's informative text must begin.
struct OpenCase {
    const char* name;
    std::function<void()> prepare;
    const char* reason;
};

TEST_F(StoreErrorAlert, EachOpenFailureShowsTheAlertNamingTheFileThenStops)
{
    // The text breaks off inside an attribute value, so it cannot be read as a complete XML
    // document.
    const QByteArray damaged = "<?xml version=\"1.0\"?><store format=\"2\" model=\"Quillory\"><object entity=\"Ti";
    const std::vector<OpenCase> cases{
        {"a file where the folder should be",
         [this] {
             ASSERT_TRUE(QDir().mkpath(dataHome()));
             QFile file(storeFolder());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "Expected a folder to store application data, found a file "},
        {"a folder that cannot be made",
         [this] {
             // Just the parent folder is made. The data home itself becomes a plain file, so no
             // store folder can be created beneath it.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(dataHome()).path()));
             QFile blocker(dataHome());
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         "There was an error creating or loading the application's saved data."},
        {"a damaged store file",
         [this, &damaged] {
             ASSERT_TRUE(QDir().mkpath(storeFolder()));
             QFile file(storePath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(damaged);
         },
         "There was an error creating or loading the application's saved data."},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the data home as a folder or as a plain file. The first
        // call clears a folder, the second a file.
        QDir(dataHome()).removeRecursively();
        QFile::remove(dataHome());
        c.prepare();
        const QByteArray before = storeBytes();
        // The recorder lives for the whole test, so alerts add up over the cases: the third case
        // starts with 2 shown and must end with 3.
        const std::size_t shownBefore = alerts.shown().size();
        const std::string stop = stopped([this] { open(); });

        ASSERT_EQ(alerts.shown().size(), shownBefore + 1);
        const auto& alert = alerts.shown().back();
        EXPECT_EQ(alert.style, platform::ui::Alert::Style::Critical);
        EXPECT_EQ(alert.messageText, "Failed to initialize the application's saved data");
        // The start and the end of the text are checked separately, which leaves room for a path
        // or a detailed error between them.
        EXPECT_TRUE(alert.informativeText.startsWith(QString::fromUtf8(c.reason))) << alert.informativeText.toStdString();
        EXPECT_TRUE(alert.informativeText.endsWith(leftAsItWas())) << alert.informativeText.toStdString();
        EXPECT_EQ(alert.buttons, QStringList{"OK"});
        // The line on standard error says the same.
        EXPECT_NE(stop.find(leftAsItWas().toStdString()), std::string::npos) << stop;
        EXPECT_NE(stop.find("Failed to initialize the application's saved data"), std::string::npos) << stop;
        EXPECT_EQ(storeBytes(), before);
    }
}

TEST_F(StoreErrorAlert, AFailedSaveShowsTheStoresErrorAndTheFileThenStops)
{
    open().addTimer(QStringLiteral("a"), in(0), in(60));
    const QByteArray saved = storeBytes();
    // A non-empty file proves that the first save went through, so the stop below comes from the
    // second one.
    ASSERT_FALSE(saved.isEmpty());
    // The store file turns into a folder under the running program: the save cannot
    // replace it.
    ASSERT_TRUE(QFile::remove(storePath()));
    // A file cannot be renamed over a folder. The inner folder also keeps the outer one from being
    // empty, and gives the last check something to look for.
    ASSERT_TRUE(QDir().mkpath(storePath() + QStringLiteral("/blocker")));

    const std::string stop = stopped([this] { model->addTimer(QStringLiteral("b"), in(0), in(60)); });
    ASSERT_EQ(alerts.shown().size(), 1u);
    const auto& alert = alerts.shown().front();
    EXPECT_EQ(alert.style, platform::ui::Alert::Style::Critical);
    EXPECT_FALSE(alert.messageText.isEmpty());
    EXPECT_TRUE(alert.informativeText.endsWith(leftAsItWas())) << alert.informativeText.toStdString();
    // rfind with position 0 can match at the very start or not at all, so a result of 0 means the
    // message has this prefix.
    EXPECT_EQ(stop.rfind("Error saving context: ", 0), 0u) << stop;
    EXPECT_NE(stop.find(leftAsItWas().toStdString()), std::string::npos) << stop;
    EXPECT_TRUE(QFileInfo(storePath() + QStringLiteral("/blocker")).isDir()) << "nothing written over it";
}

TEST_F(StoreErrorAlert, AnOpenedStoreShowsNoAlert)
{
    // The counterpart to the failures: opening and saving normally, with the same presenter
    // installed, must stay silent.
    open().addTimer(QStringLiteral("a"), in(0), in(60));
    EXPECT_TRUE(alerts.shown().empty());
}

} // namespace
