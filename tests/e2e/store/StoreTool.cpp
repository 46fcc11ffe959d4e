// add [--without-schedule] <seconds> <description>: stores a timer due that many seconds
// from now, as the program does when a drag ends, with its notification in the program's
// schedule file or (a schedule that was lost) without. Store and schedule are found
// through HOME and the XDG folders, as the program finds them.
#include "model/CoreDataManager.h"
#include "platform/usernotifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using platform::usernotifications::UserNotificationCenter;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool withSchedule = !args.removeOne(QStringLiteral("--without-schedule"));
    bool ok = false;
    const double seconds = args.size() == 3 && args[0] == QLatin1String("add") ? args[1].toDouble(&ok) : 0;
    if (!ok) {
        std::fputs("usage: e2e_store_tool add [--without-schedule] <seconds> <description>\n", stderr);
        return 2;
    }

    // Nothing is shown from here: the centre only keeps the schedule file.
    UserNotificationCenter::Options options;
    if (withSchedule)
        options.statePath = UserNotificationCenter::standardStatePath();
    UserNotificationCenter center(std::move(options));
    UserNotificationCenter::setDefaultCenter(&center);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime due = now.addMSecs(qint64(seconds * 1000));
    {
        quillory::CoreDataManager manager;
        manager.addTimer(args[2], true, now, due);
    }
    center.flush();
    UserNotificationCenter::setDefaultCenter(nullptr);
    std::printf("added %lld\n", static_cast<long long>(due.toMSecsSinceEpoch()));
    return 0;
}
