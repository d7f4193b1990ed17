#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

namespace platform {

BusyCursor::BusyCursor(bool repaintNow)
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (repaintNow)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace platform
