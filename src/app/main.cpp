#include "platform/HebrewDialogs.h"
#include "startup/MainWindowServices.h"
#include "startup/TestScript.h"
#include "startup/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    platform::installQtHebrewTranslations(app);
    frmMain window;
    startup::installMainWindowServices(window);
    const QStringList arguments = app.arguments().mid(1);
    startup::TestScript::startFromEnvironment(window, arguments);
    window.Form_Load(arguments);
    startup::showAfterFormLoad(window);
    return app.exec();
}
