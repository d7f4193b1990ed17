#include "startup/Loader.h"
#include "startup/SecondCopy.h"
#include "startup/TestScript.h"
#include "startup/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    frmMain window;
    startup::Loader::install(window);
    startup::SecondCopy::install(window);
    const QStringList arguments = app.arguments().mid(1);
    startup::TestScript::startFromEnvironment(window, arguments);
    window.Form_Load(arguments);
    if (!window.processEnding)
        window.show();
    return app.exec();
}
