#include "core/EntryPoint.h"
#include "platform/foundation/TerminationSignals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Written before anything else, whatever enableLogging says.
    quillory::writeStartupLine();

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    quillory::installTranslations();

    // SIGTERM and SIGINT end the event loop normally: exit status 0.
    platform::foundation::TerminationSignals::install([](int) { QCoreApplication::quit(); });

    // The application delegate is created and attached here.

    return app.exec();
}
