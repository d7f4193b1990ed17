#include "startup/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    frmMain window;
    window.Form_Load(app.arguments().mid(1));
    if (!window.processEnding)
        window.show();
    return app.exec();
}
