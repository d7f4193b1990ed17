// The script's acts on grids: cell, dblclick, mark and select.
#include "testhooks/TestScript.h"

#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "testhooks/ScriptWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <optional>

namespace testhooks {

namespace {

struct Cell {
    int col = -1, row = -1;
};

// "<col> <row>" of the main grid: a column name or number, a row number or the detail text.
std::optional<Cell> findCell(const platform::FlexGrid& g, const QString& arg)
{
    // The order must follow the columns from model::colKind on, since a name's index is added to
    // it: "confirm" is at 2 and gives colKind + 2.
    static const QStringList names{QStringLiteral("kind"),   QStringLiteral("date"),
                                   QStringLiteral("confirm"), QStringLiteral("detail"),
                                   QStringLiteral("in"),     QStringLiteral("out"),
                                   QStringLiteral("type")};
    const QString colText = arg.section(QLatin1Char(' '), 0, 0);
    const QString rowText = arg.section(QLatin1Char(' '), 1);
    bool isNumber = false;
    Cell c;
    c.col = colText.toInt(&isNumber);
    if (!isNumber)
        c.col = names.contains(colText) ? model::colKind + int(names.indexOf(colText)) : -1;
    // A detail text that is itself a number is taken as a row number. For other text toInt leaves
    // 0 here, so the row is set back to -1 before the search, which stops at the first match.
    c.row = rowText.toInt(&isNumber);
    if (!isNumber) {
        c.row = -1;
        for (int r = g.fixedRows(); r < g.rows() && c.row < 0; ++r)
            if (g.textMatrix(r, model::colDetail) == rowText)
                c.row = r;
    }
    // Fixed rows are turned down just like unknown names and rows past the end.
    if (c.col < 0 || c.col >= g.cols() || c.row < g.fixedRows() || c.row >= g.rows())
        return std::nullopt;
    return c;
}

} // namespace

TestScript::Step TestScript::makeCellCurrent(const Action& a)
{
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    const std::optional<Cell> c = findCell(*w.msfgMain, a.arg);
    if (!c)
        return waitFor(QStringLiteral("cell \"%1\" of the main grid").arg(a.arg));
    post([this, c = *c] {
        platform::FlexGrid* g = w.msfgMain;
        g->setFocus();
        g->setRow(c.row);
        g->setCol(c.col);
    });
    return Step::Done;
}

TestScript::Step TestScript::doubleClick(const Action& a)
{
    Step otherwise = Step::Wait;
    QWidget* target = widgetNamed(a.first, script::Use::Act, otherwise);
    if (otherwise == Step::Refused)
        return otherwise;
    // Without a row the target is a text box. This branch does not itself ask for ready() or for
    // the absence of a modal dialog, as the grid branch below does.
    if (a.rest.isEmpty()) {
        auto* field = qobject_cast<QLineEdit*>(target);
        if (!field)
            return waitFor(QStringLiteral("an enabled text box named \"%1\"").arg(a.first));
        // QPointer turns null when the box is destroyed before the posted click runs.
        post([field = QPointer<QLineEdit>(field)] {
            if (!field)
                return;
            field->setFocus(Qt::MouseFocusReason);
            const QPoint at = field->rect().center();
            QMouseEvent e(QEvent::MouseButtonDblClick, at, field->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &e);
        });
        return Step::Done;
    }
    auto* g = qobject_cast<platform::FlexGrid*>(target);
    bool ok = a.rest == QLatin1String("current");   // the row of the current cell
    // A row that is no number is refused even while the grid is still missing, since waiting
    // cannot mend it. "current" without a grid gives -1, but the check of g returns before that is
    // used.
    const int row = ok ? (g ? g->row() : -1) : a.rest.toInt(&ok);
    if (!ok)
        return Step::Refused;
    if (!g)
        return otherwise;
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    // Row 0 counts here, also when it is fixed, unlike in findCell.
    if (row < 0 || row >= g->rows())
        return waitFor(QStringLiteral("row %1 of \"%2\"").arg(row).arg(a.first));
    post([g, row] {
        g->setFocus();
        g->setRow(row);
        emit g->DblClick();
    });
    return Step::Done;
}

TestScript::Step TestScript::clickMark(const Action& a)
{
    // "<grid> <row>": a click in the row's mark cell, pressed and released there.
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    Step otherwise = Step::Wait;
    auto* g = qobject_cast<platform::FlexGrid*>(widgetNamed(a.first, script::Use::Act, otherwise));
    if (otherwise == Step::Refused)
        return otherwise;
    // Only the row of the result is used; column 1 is there to satisfy findCell, and the click
    // goes to model::colMark.
    const std::optional<Cell> c = g ? findCell(*g, QStringLiteral("1 ") + a.rest) : std::nullopt;
    if (!g || !c || g->rowHeight(c->row) <= 0)
        return waitFor(QStringLiteral("a shown, enabled grid with the row \"%1\"").arg(a.arg));
    post([g, c = *c] {
        // The row is scrolled into view and made current before the place is read, because
        // cellLeft and cellTop take no cell and tell of the current one. At 15 twips a pixel, a
        // left of 1500 and a width of 300 give x = 1650 / 15 = 110.
        g->setTopRow(c.row);
        g->setRow(c.row);
        g->setCol(model::colMark);
        const QPoint at((g->cellLeft() + g->cellWidth() / 2) / platform::twipsPerPixel,
                        (g->cellTop() + g->cellHeight() / 2) / platform::twipsPerPixel);
        // The buttons of a mouse event are those held after it, so the release carries none.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(g->viewport(), &e);
        }
    });
    return Step::Done;
}

TestScript::Step TestScript::selectLines(const Action& a)
{
    if (!ready() || QApplication::activeModalWidget())
        return waitForReady();
    // The two lines are split at the blank, so a detail text can name a line only if it is one
    // word: "3 7" selects rows 3 to 7.
    const QString kindAt = QStringLiteral("kind ");
    const auto from = findCell(*w.msfgMain, kindAt + a.arg.section(QLatin1Char(' '), 0, 0));
    const auto to = findCell(*w.msfgMain, kindAt + a.arg.section(QLatin1Char(' '), 1, 1));
    if (!from || !to)
        return waitFor(QStringLiteral("the lines \"%1\" of the main grid").arg(a.arg));
    post([this, from = from->row, to = to->row] {
        platform::FlexGrid* g = w.msfgMain;
        g->setFocus();
        g->setRow(from);
        g->setCol(model::colKind);
        g->setRowSel(to);
        g->setColSel(g->cols() - 1);
    });
    return Step::Done;
}

} // namespace testhooks
