#pragma once

#include "platform/ui/Application.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillory {

class AppController;

// The application's delegate: when launching has finished it builds the central
// controller, opens the timer popover on the very first launch and starts the local
// crash log. When the program ends (quit, SIGTERM, SIGINT, the end of the session) it
// saves the store once more.
class AppDelegate final : public platform::ui::ApplicationDelegate {
public:
    using ControllerFactory = std::function<std::unique_ptr<AppController>()>;

    // The crash reporter's identifier token, a setting of the build (empty: none).
    static QString crashReportToken();

    AppDelegate();
    explicit AppDelegate(ControllerFactory makeController);
    ~AppDelegate() override;

    AppController* appController() const { return m_appController.get(); }

    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;

private:
    ControllerFactory m_makeController;
    std::unique_ptr<AppController> m_appController;
};

} // namespace quillory
