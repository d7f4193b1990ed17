/*
 * Starts the program: the application and main window are built and wired, then the form loads
 * under the guard before the event loop takes over.
 */
#include "app/LastGuard.h"
#include "app/MainWindowServices.h"
#include "platform/Folders.h"
#include "platform/HebrewDialogs.h"
#include "startup/Shutdown.h"
#include "testhooks/TestScript.h"
#include "shell/frmMain.h"

int main(int argc, char* argv[])
{
    platform::folders::provideRuntimeDir();
    app::GuardedApplication application(argc, argv);
    application.setLayoutDirection(Qt::RightToLeft);
    platform::installQtHebrewTranslations(application);
    // Declared after the application so that it is destroyed first, as Qt requires of widgets.
    frmMain window;
    application.guardWindow(window);
    app::installMainWindowServices(window);
    startup::Shutdown::endOnTerminationSignals(window);
    const QStringList arguments = application.arguments().mid(1);
    // The test script acts for the user, also on the last guard's message.
    application.keepRunningWhileEnding(testhooks::TestScript::startFromEnvironment(window, arguments));
    // Form_Load is called directly, not through notify(), so its exceptions need this catch.
    application.runGuarded([&] {
        window.Form_Load(arguments);
        app::showAfterFormLoad(window);
    });
    return application.exec();
}
