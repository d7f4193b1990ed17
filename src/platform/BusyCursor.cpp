/*
 * Pushes and pops Qt's stack of override cursors, so nested objects must end in the reverse order
 * of their making.
 */
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

namespace platform {

BusyCursor::BusyCursor(bool repaintNow)
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (repaintNow)
        repaint();
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

void BusyCursor::repaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

PromptCursor::PromptCursor()
{
    // Without an override there is nothing to cover, and m_set keeps the destructor from popping
    // another's cursor.
    if (QGuiApplication::overrideCursor()) {
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_set = true;
    }
}

PromptCursor::~PromptCursor()
{
    if (m_set)
        QApplication::restoreOverrideCursor();
}

} // namespace platform
