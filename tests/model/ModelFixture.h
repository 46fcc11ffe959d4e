/*
 * Gives a store test its surroundings and puts the process-wide hooks back afterwards. SetUp
 * points the data folder into a temporary directory, installs the recorders and starts the
 * notification centre; the test then calls open() to create the model, and restart() to build
 * model and centre again over the same files. Presenter, fatal hook, output sink and default
 * centre are process-wide, so TearDown has to undo each of them before the fixture's members go
 * away.
 */
#pragma once

#include "model/CoreDataDataModel.h"
#include "model/ErrorPresenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/usernotifications/DBusNotificationServer.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "support/ManualClockFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace modeltest {

// Unwinds out of the code that hit the fatal stop, so a test can catch it and read the message.
struct FatalStopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RecordingPresenter : quillory::ErrorPresenter {
    std::vector<platform::Error> errors;
    void presentError(const platform::Error& error) override { errors.push_back(error); }
};

struct CountingDelegate : quillory::DataModelDelegate {
    int changes = 0;
    void dataModelDidChange(quillory::DataModelProtocol&) override { ++changes; }
};

// A private data folder, notification centre (no service, on the manual clock) and
// error presenter for each test; the fatal stop throws.
class ModelTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // Set before any centre or model exists, so that the store lands in the folder storePath()
        // names.
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        m_previousPresenter = quillory::ErrorPresenter::install(&presenter);
        m_previousHook = platform::foundation::FatalStop::setHook([](const QString& m) { throw FatalStopped(m.toStdString()); });
        // The sink captures this fixture, which is one reason TearDown must restore the previous
        // one.
        m_previousOut = platform::foundation::StandardOutput::setSink([this](const QString& l) { output << l; });
        startCenter();
    }
    void TearDown() override
    {
        // The model goes first, while the centre, the presenter and its delegate still exist. The
        // delegate is declared after the model, so leaving this to the destructors would destroy
        // the delegate earlier than the model.
        model.reset();
        stopCenter();
        platform::foundation::StandardOutput::setSink(m_previousOut);
        platform::foundation::FatalStop::setHook(m_previousHook);
        quillory::ErrorPresenter::install(m_previousPresenter);
    }

    QString dataHome() const { return m_dir.filePath(QStringLiteral("data")); }
    QString storeFolder() const { return dataHome() + QStringLiteral("/io.tessaly.Quillory"); }
    QString storePath() const { return storeFolder() + QStringLiteral("/Quillory.storedata"); }
    QString statePath() const { return m_dir.filePath(QStringLiteral("state/notifications.json")); }

    void startCenter()
    {
        platform::usernotifications::UserNotificationCenter::Options options;
        options.statePath = statePath();
        if (withService)
            options.server = std::make_unique<platform::usernotifications::DBusNotificationServer>(QDBusConnection::sessionBus());
        center = std::make_unique<platform::usernotifications::UserNotificationCenter>(std::move(options));
        // The delegate is read here, so a test must set centerDelegate before SetUp or before
        // restart() for it to take effect.
        center->setDelegate(centerDelegate);
        platform::usernotifications::UserNotificationCenter::setDefaultCenter(center.get());
    }
    void stopCenter()
    {
        // The default is a raw pointer to the centre, so it is cleared before the centre is
        // destroyed.
        platform::usernotifications::UserNotificationCenter::setDefaultCenter(nullptr);
        center.reset();
    }

    quillory::CoreDataDataModel& open()
    {
        // Dropped before the new one is built; assigning alone would construct the second model
        // while the first still had the store open.
        model.reset();
        model = std::make_unique<quillory::CoreDataDataModel>();
        // Attached after construction, so changes counts nothing from the model's own start. The
        // count carries on over a reopen.
        model->setDelegate(&delegate);
        return *model;
    }
    // The program quits and starts again: the store and the schedule are read anew.
    quillory::CoreDataDataModel& restart()
    {
        model.reset();
        // Work the old model left on the queue runs now, while the old centre is still there to
        // receive it.
        clock.runPosted();
        stopCenter();
        startCenter();
        return open();
    }

    QByteArray storeBytes() const
    {
        QFile f(storePath());
        // A missing or unreadable file gives the same empty result as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Counted from the manual clock to the millisecond: in(1.5) is 1500 ms ahead, and a negative
    // value lies in the past.
    QDateTime in(double seconds) const { return clock.now().addMSecs(qint64(seconds * 1000)); }

    // Set before SetUp: the centre shows its notifications on the session bus's service.
    bool withService = false;
    platform::usernotifications::UserNotificationCenterDelegate* centerDelegate = nullptr;
    std::unique_ptr<platform::usernotifications::UserNotificationCenter> center;
    std::unique_ptr<quillory::CoreDataDataModel> model;
    RecordingPresenter presenter;
    CountingDelegate delegate;
    QStringList output;

private:
    QTemporaryDir m_dir;
    quillory::ErrorPresenter* m_previousPresenter = nullptr;
    platform::foundation::FatalStop::Hook m_previousHook;
    platform::foundation::StandardOutput::Sink m_previousOut;
};

} // namespace modeltest
