#include "support/OpenDialogDriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

namespace testsupport {

QFileDialog* visibleFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

OpenDialogDriver::OpenDialogDriver(const QString& path)
{
    // Ticks until the dialog has gone: the dialog may refuse an accept while its folder view is
    // still loading, so the answer is given again on the next tick.
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [this, path] {
        QFileDialog* d = visibleFileDialog();
        if (!d) {
            if (seen)
                timer.stop();
            return;
        }
        if (!seen) {
            seen = true;
            title = d->windowTitle();
            directory = d->directory().absolutePath();
            filters = d->nameFilters();
        }
        if (lookFirst) {
            if (!lookFirst(d))
                return;
            lookFirst = {};
        }
        if (path.isEmpty()) {
            d->reject();
        } else {
            // Typed into the name field as the user would: a full path is taken as it is.
            if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(path);
            else
                d->selectFile(path);
            QMetaObject::invokeMethod(d, "accept");
        }
    });
    timer.start();
}

} // namespace testsupport
