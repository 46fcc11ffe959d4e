// The timer store as the program keeps it, found through HOME and the XDG folders:
// add [--without-schedule] <seconds> <description>: stores a timer due that many seconds
//   from now, as the program does when a drag ends, with its notification in the
//   program's schedule file or (a schedule that was lost) without.
//   Takes the store's lock like the program, so it fails while the program runs.
// list: one line per timer, "timer <due ms> <start ms> <description>", in store order;
//   it only reads, without the lock.
#include "model/CoreDataManager.h"
#include "model/CoreDataStack.h"
#include "platform/foundation/Files.h"
#include "platform/usernotifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdio>
#include <optional>

using platform::usernotifications::UserNotificationCenter;

namespace {

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int usage()
{
    std::fputs("usage: e2e_store_tool add [--without-schedule] <seconds> <description> | list\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool withSchedule = !args.removeOne(QStringLiteral("--without-schedule"));
    const bool add = args.size() == 3 && args[0] == QLatin1String("add");
    const bool list = args.size() == 1 && args[0] == QLatin1String("list") && withSchedule;
    bool ok = false;
    const double seconds = add ? args[1].toDouble(&ok) : 0;
    if (!list && !ok)
        return usage();

    std::optional<platform::foundation::FileLock> lock;
    if (add) {
        const QString lockPath = quillory::CoreDataStack::standardStoreLockPath();
        platform::foundation::makeFolders(QFileInfo(lockPath).absolutePath());
        lock.emplace(lockPath);
        if (!lock->isLocked()) {
            std::fprintf(stderr, "e2e_store_tool: the store is in use (%s); nothing added\n", qPrintable(lock->failure()));
            return 1;
        }
    }

    // Nothing is shown from here: the centre only keeps the schedule file, and only
    // when a timer is added with it.
    UserNotificationCenter::Options options;
    if (add && withSchedule)
        options.statePath = UserNotificationCenter::standardStatePath();
    UserNotificationCenter center(std::move(options));
    UserNotificationCenter::setDefaultCenter(&center);
    {
        quillory::CoreDataManager manager;
        if (add) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QDateTime due = now.addMSecs(qint64(seconds * 1000));
            manager.addTimer(args[2], true, now, due);
            print(QStringLiteral("added %1").arg(due.toMSecsSinceEpoch()));
        } else {
            const int count = manager.count();
            for (int i = 0; i < count; ++i) {
                const quillory::TimerValues t = manager.timer(i);
                print(QStringLiteral("timer %1 %2 %3")
                          .arg(t.dueDate.toMSecsSinceEpoch())
                          .arg(t.startDate.toMSecsSinceEpoch())
                          .arg(t.description));
            }
        }
    }
    center.flush();
    UserNotificationCenter::setDefaultCenter(nullptr);
    return 0;
}
