// The bank grid: the account's rows beside the cash-flow lines, white up to the target date and
// grey after it, every balance cell yellow.
#include "coordination/BankList.h"
#include "coordination/Coordination.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridModel.h"
#include "shell/frmMain.h"

#include <QLabel>

namespace coordination {

using platform::rgb;

namespace {
constexpr int kBankGridWhite = 0xFFFFFF;
constexpr int kGrey = rgb(192, 192, 192);
constexpr int kBalanceColor = rgb(255, 255, 153);
constexpr int kMarkColor = rgb(244, 208, 230);
constexpr int kHeadingColor = rgb(128, 128, 192);
constexpr int kCoordinatedColor = rgb(220, 255, 220);

// The look of a coordinated row: "v" in the mark column, the cells up to the balance green.
// setText(column, text) and setBackColor(column, colour) write a cell of the row.
template <class SetText, class SetBackColor>
void markCoordinated(SetText setText, SetBackColor setBackColor)
{
    setText(model::colMark, QStringLiteral("v"));
    for (int c = model::colMark; c < model::colBalance; ++c)
        setBackColor(c, kCoordinatedColor);
}

// The text a made row shows in column c, from bank row i of rows (the mark aside).
QString bankRowText(const BankRows& rows, qsizetype i, int c)
{
    const BankRow& row = rows[i];
    switch (c) {
    case model::colDate: return model::shortDateText(row.date);
    case model::colConfirm: return rows.confirm(i);
    case model::colDetail: return rows.description(i);
    case model::colIn: return model::FormatSum(row.in);
    case model::colOut: return model::FormatSum(row.out);
    case model::colBalance: return model::FormatSum(row.balance);
    default: return QString();
    }
}
constexpr int kRowTextCols[] = {model::colDate, model::colConfirm, model::colDetail, model::colIn, model::colOut, model::colBalance};
} // namespace

QString Coordination::bankCellText(int r, int c) const
{
    const platform::FlexGrid& b = *w.msfgBank;
    if (b.rowIsMade(r) || r < 1 || r > bankRows.size())
        return b.textMatrix(r, c);
    if (c == model::colMark)
        return bankRowMarkedWhenMade(r) ? QStringLiteral("v") : QString();
    return bankRowText(bankRows, r - 1, c);
}

void Coordination::fillBankGrid(BankRows rows)
{
    model::TracedProc p(QStringLiteral("fillBankGrid"));
    // The texts as shown: the rows are matched and lines are made from them as the user sees them.
    rows.showTextsAs(w.isDemoBank ? kDemoBank : w.iBank);
    platform::FlexGrid* b = w.msfgBank;
    b->setRedraw(false);
    b->setRows(1);
    b->setFixedRows(1);
    b->setCols(model::colBalance + 1);
    b->setFixedCols(model::FixedCols);
    b->setRows(1 + int(rows.size()));
    b->setRowHeightMin(270);
    b->setRowHeight(0, 270);
    const std::pair<int, const char16_t*> headings[] = {
        {model::colDate, u"תאריך"}, {model::colConfirm, u"אסמכתא"}, {model::colDetail, u"פירוט"},
        {model::colIn, u"הכנסה"},   {model::colOut, u"הוצאה"},      {model::colBalance, u"יתרה"}};
    for (int c = model::FixedCols; c <= model::colBalance; ++c) {
        b->setTextMatrix(0, c, QString());
        b->setCellBackColor(0, c, kHeadingColor);
        b->setCellForeColor(0, c, kBankGridWhite);
    }
    for (const auto& [c, text] : headings)
        b->setTextMatrix(0, c, QString::fromUtf16(text));
    // A row's cells are made from its bank row when the row is first shown or touched: the
    // texts of the rows nobody looks at are never made.
    const QDate target = w.state.targetDate;
    // Rows up to *coordinatedUpTo that were not made when the balance check painted them
    // coordinated are made with that look.
    m_coordinatedUpTo = std::make_shared<int>(0);
    b->setRowMaker(1, int(rows.size()), [rows, target, coordinatedUpTo = m_coordinatedUpTo](
                                            platform::FlexGridModel& m, int r) {
        if (r < 1 || r > rows.size())
            return;
        const BankRow& row = rows[r - 1];
        const bool afterTarget = target.isValid() && row.date > target;
        const int color = afterTarget ? kGrey : kBankGridWhite;
        m.setBold(r, 0, true);
        m.setForeColor(r, model::colMark, rgb(1, 0, 0));
        m.setBackColor(r, model::colMark, afterTarget ? kGrey : kMarkColor);
        for (int c : kRowTextCols)
            m.setText(r, c, bankRowText(rows, r - 1, c));
        for (int c : {model::colKind, model::colDate, model::colConfirm, model::colDetail, model::colIn, model::colOut, model::colType})
            m.setBackColor(r, c, color);
        m.setBackColor(r, model::colBalance, kBalanceColor);
        if (r <= *coordinatedUpTo)
            markCoordinated([&m, r](int c, const QString& t) { m.setText(r, c, t); },
                            [&m, r](int c, int color) { m.setBackColor(r, c, color); });
    });
    bankRows = rows;
    w.grid.isBankRowPainted = QVector<bool>(rows.size() + 1, false);
    w.grid.paintedBankRows.clear();
    b->setRedraw(true);
    b->refresh();
    if (rows.size() > 0) {
        b->setRow(1);
        b->setCol(model::FixedCols + 1);
        w.msfgBank_EnterCell();
    }
}

void Coordination::paintBankRowsCoordinated(int lastRow)
{
    platform::FlexGrid* b = w.msfgBank;
    lastRow = std::min(lastRow, b->rows() - 1);
    if (lastRow < 1)
        return;
    // A row that waits for the row maker gets the look when it is made: a bank of a million rows
    // makes only the rows that are shown.
    if (m_coordinatedUpTo)
        *m_coordinatedUpTo = std::max(*m_coordinatedUpTo, lastRow);
    auto& painted = w.grid.isBankRowPainted;
    for (int r = 1; r <= lastRow; ++r) {
        if (!m_coordinatedUpTo || b->rowIsMade(r))
            markCoordinated([b, r](int c, const QString& t) { b->setTextMatrix(r, c, t); },
                            [b, r](int c, int color) { b->setCellBackColor(r, c, color); });
        if (r < painted.size())
            painted[r] = true;
    }
}

} // namespace coordination
