#include "app/AppDelegate.h"
#include "core/EntryPoint.h"
#include "model/ErrorPresenter.h"
#include "platform/layers/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopWindowHooks.h"
#include "platform/ui/Window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Written before anything else, whatever enableLogging says.
    quillory::writeStartupLine();

    // One instance per store: a second start leaves everything to the first, so no
    // instance writes its copy of the timers over the other's.
    const auto instance = quillory::takeInstanceLock();
    if (!instance)
        return 0;
    // No other writer now: what an interrupted save left can go, and our folders are
    // made private before anything is written into them.
    quillory::tidyProgramFolders();

    // Qt waits for the X server (a round trip) before painting again over pixels it
    // last flushed through shared memory: with the countdown repainting the same few
    // pixels every second, that is two more wake-ups a second. Our repaints are small;
    // sent over the connection they need no wait.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    quillory::installTranslations();
    platform::layers::Renderer::limitPaintThreads();

    // A store that cannot be opened or saved is shown in an alert before the program
    // stops, so a user who started it from a menu sees why (standard error says it too).
    quillory::AlertErrorPresenter errorAlerts;
    quillory::ErrorPresenter::install(&errorAlerts);

    // What the X11 desktop does for our windows beyond Qt (none off X11).
    const auto hooks = platform::ui::DesktopWindowHooks::forDisplay();
    platform::ui::Window::setSystemHooks(hooks.get());

    // SIGTERM, SIGINT, quitting and the end of the session all reach will-terminate
    // (the store saves) and end the loop with status 0.
    auto& application = platform::ui::Application::shared();
    int status = 0;
    {
        quillory::AppDelegate delegate;
        application.setDelegate(&delegate);
        status = application.run();
        application.setDelegate(nullptr);
    }
    platform::ui::Window::setSystemHooks(nullptr);
    quillory::ErrorPresenter::install(nullptr);
    return status;
}
