/*
 * Starts and stops the program. A stored factory builds the controller when launching has
 * finished, the first-launch flag then decides whether the popover opens, and the crash reports
 * start last. At the end the same controller saves its store.
 */
#include "app/AppDelegate.h"

#include "app/AppController.h"
#include "core/DefaultsManager.h"
#include "core/QLRLog.h"
#include "platform/foundation/Defaults.h"
#include "platform/services/CrashReports.h"

#ifndef QUILLORY_CRASH_REPORT_TOKEN
#define QUILLORY_CRASH_REPORT_TOKEN ""
#endif

namespace quillory {

QString AppDelegate::crashReportToken()
{
    // The macro has to expand to a string literal, since QStringLiteral builds its text at compile
    // time.
    return QStringLiteral(QUILLORY_CRASH_REPORT_TOKEN);
}

AppDelegate::AppDelegate() : AppDelegate([] { return std::make_unique<AppController>(); }) {}

AppDelegate::AppDelegate(ControllerFactory makeController) : m_makeController(std::move(makeController)) {}

// Defined here because the header only forward-declares AppController, and unique_ptr needs the
// complete type to delete it.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    QLR_LOG(QStringLiteral("App Launch"));
    // Building the controller registers the defaults, FirstLaunch true among them.
    m_appController = m_makeController();
    auto& defaults = platform::foundation::Defaults::standard();
    if (defaults.boolForKey(DefaultsManager::FirstLaunch())) {
        m_appController->setPresentPopover(true);
        // Cleared at once, so the next launch finds false and leaves the popover closed.
        defaults.setBool(DefaultsManager::FirstLaunch(), false);
    }
    auto& reports = platform::services::CrashReports::shared();
    const QString token = crashReportToken();
    if (!token.isEmpty())
        reports.configure(token);
    reports.start();
}

void AppDelegate::applicationWillTerminate()
{
    QLR_LOG(QString());
    // Null when the program ends before launching has finished; there is then no store to save.
    if (m_appController)
        m_appController->saveStore();
}

} // namespace quillory
