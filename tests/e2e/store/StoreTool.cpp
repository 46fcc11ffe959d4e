// add <seconds> <description>: stores a timer due that many seconds from now, with its
//   notification in the schedule, as the program does when a drag ends.
// list: one line per timer, "timer <due ms> <start ms> <description>", in store order.
// The store and schedule are the program's own, found through HOME and the XDG folders.
#include "model/CoreDataManager.h"
#include "platform/usernotifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using platform::usernotifications::UserNotificationCenter;

namespace {

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int usage()
{
    std::fputs("usage: e2e_store_tool add <seconds> <description> | list\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();

    // The schedule file is the program's; nothing is shown from here.
    UserNotificationCenter::Options options;
    if (args[0] == QLatin1String("add"))
        options.statePath = UserNotificationCenter::standardStatePath();
    UserNotificationCenter center(std::move(options));
    UserNotificationCenter::setDefaultCenter(&center);

    int status = 0;
    {
        quillory::CoreDataManager manager;
        if (args[0] == QLatin1String("add") && args.size() == 3) {
            bool ok = false;
            const double seconds = args[1].toDouble(&ok);
            if (!ok)
                return usage();
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QDateTime due = now.addMSecs(qint64(seconds * 1000));
            manager.addTimer(args[2], true, now, due);
            print(QStringLiteral("added %1").arg(due.toMSecsSinceEpoch()));
        } else if (args[0] == QLatin1String("list") && args.size() == 1) {
            const int count = manager.count();
            for (int i = 0; i < count; ++i) {
                const quillory::TimerValues t = manager.timer(i);
                print(QStringLiteral("timer %1 %2 %3")
                          .arg(t.dueDate.toMSecsSinceEpoch())
                          .arg(t.startDate.toMSecsSinceEpoch())
                          .arg(t.description));
            }
        } else {
            status = usage();
        }
    }
    center.flush();
    UserNotificationCenter::setDefaultCenter(nullptr);
    return status;
}
