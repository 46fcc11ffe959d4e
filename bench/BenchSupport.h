#pragma once

// What the benchmarks' main()s share: the run itself, the platform, and the program
// started headless.
#include "BenchHome.h"
#include "platform/usernotifications/UserNotificationCenter.h"

#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace bench {

// Runs the benchmarks the command line chooses (Google Benchmark's own flags) and
// reports them.
inline int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// As above, then prints how often `count` was raised (`name: N`), so that callgrind's total
// for the counted function can be divided into one call's cost.
inline int runBenchmarks(int& argc, char** argv, const char* name, const long& count)
{
    runBenchmarks(argc, argv);
    std::fprintf(stderr, "%s: %ld\n", name, count);
    return 0;
}

// Qt's offscreen platform, unless the run names another (to watch a benchmark on a display).
inline void preferOffscreen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// While it lives, deliveries are only logged: no notification service is asked.
class LoggedNotifications {
public:
    LoggedNotifications() : m_center({})
    {
        platform::usernotifications::UserNotificationCenter::setDefaultCenter(&m_center);
    }
    ~LoggedNotifications() { platform::usernotifications::UserNotificationCenter::setDefaultCenter(nullptr); }
    LoggedNotifications(const LoggedNotifications&) = delete;
    LoggedNotifications& operator=(const LoggedNotifications&) = delete;

private:
    platform::usernotifications::UserNotificationCenter m_center;
};

// The program without a desktop: a private HOME made before the application object, and
// notifications that are only logged.
class HeadlessProgram {
public:
    HeadlessProgram(int& argc, char** argv) : m_app(argc, argv) {}

private:
    BenchHome m_home;
    QApplication m_app;
    LoggedNotifications m_notifications;
};

} // namespace bench
