/*
 * Lays a small overlay with a search button and a close box over the main window. Both click
 * handlers focus the main window's grid and park the overlay through resetFloatingButton;
 * cmdGo_Click then starts the search as well. The work outside the overlay goes through three
 * std::function members, each tested before its call, so an unset one is skipped.
 */
#include "coordination/frmButton.h"

#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPushButton>

namespace coordination {

using platform::wholePixels;

frmButton::frmButton(QWidget* mainWindow) : QWidget(mainWindow)
{
    setObjectName(QStringLiteral("frmButton"));
    // Only the banner and the close box show: the rest of the overlay is see-through.
    setAttribute(Qt::WA_NoSystemBackground);
    resize(wholePixels(1680), wholePixels(465));
    cmdGo = new QPushButton(QStringLiteral("מצא התאמות"), this);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    // Sits on the overlay's bottom edge; at 15 twips to a pixel the overlay is 31 pixels high, so
    // the banner starts at 4.
    cmdGo->setGeometry(0, wholePixels(465) - 27, 103, 27);
    cmdGo->setCursor(Qt::PointingHandCursor);
    cmdGo->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgb(204,0,0); color: white; font-weight: bold; "
        "border: none; border-radius: 4px; }"
        // While a search runs (or the main window is disabled) it is greyed, as a disabled
        // button is.
        "QPushButton:disabled { background-color: rgb(200,200,200); color: rgb(120,120,120); }"));
    // Created after cmdGo, so it is stacked above the banner where their corners overlap.
    cmdClose = new QPushButton(QStringLiteral("x"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(wholePixels(1470), 0, wholePixels(210), wholePixels(225));
    connect(cmdGo, &QPushButton::clicked, this, &frmButton::cmdGo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmButton::cmdClose_Click);
}

void frmButton::resetFloatingButton()
{
    cmdClose->hide();
    // Without parkedTopProc the button parks at the window's top edge.
    move(wholePixels(2100), parkedTopProc ? parkedTopProc() : 0);
}

void frmButton::cmdGo_Click()
{
    model::TracedProc p(QStringLiteral("frmButton.cmdGo_Click"), true);
    if (focusMainProc)
        focusMainProc();
    resetFloatingButton();
    if (findMatchesNowProc)
        findMatchesNowProc();
}

void frmButton::cmdClose_Click()
{
    model::TracedProc p(QStringLiteral("frmButton.cmdClose_Click"), true);
    // The focus moves before the close box is hidden, since Qt passes the focus of a widget being
    // hidden on to the next one in the tab order.
    if (focusMainProc)
        focusMainProc();
    resetFloatingButton();
}

void frmButton::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Reached by clicks on the bare overlay; the child buttons handle their own, so a click on the
    // banner does not search twice.
    if (event->button() == Qt::LeftButton && isEnabled())
        cmdGo_Click();
}

} // namespace coordination
