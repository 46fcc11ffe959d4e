#include "app/AppDelegate.h"
#include "core/EntryPoint.h"
#include "platform/layers/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopWindowHooks.h"
#include "platform/ui/Window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Written before anything else, whatever enableLogging says.
    quillory::writeStartupLine();

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    quillory::installTranslations();
    platform::layers::Renderer::limitPaintThreads();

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
    return status;
}
