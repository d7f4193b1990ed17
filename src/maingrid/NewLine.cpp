/*
 * Adds a line to the cash-flow grid in two stages: a row and a record that live in memory, then an
 * INSERT into the lines table. cmdAdd_Click first settles a pending line through
 * maybeWriteNewLineToDB and then appends the next one, so the new line is the last grid row, and
 * grid row r belongs to g.lines[r - 1]. The write fills in a missing kind and type, checks kind
 * and date, inserts inside a transaction and hands the new id to ResetLine. The flag
 * isThereNewLine in the grid state ties the stages together, and it stays set until the insert is
 * committed or the user drops the line.
 */
#include "maingrid/NewLine.h"

#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "model/CellRules.h"
#include "model/Formats.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "model/LineRecord.h"
#include "model/LinesTable.h"
#include "maingrid/ResetLine.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/SqlIdentifier.h"
#include "shell/Connections.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QComboBox>
#include <QPushButton>

namespace maingrid {

using model::TracedProc;
using platform::FlexGrid;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {
const QString kNoColour = QStringLiteral("ללא צבע");

} // namespace

// Works on cell texts and record values alone, without touching the grid. The side is settled
// first, because the default type and the default kind both depend on it.
NewLineCompletion completeNewLine(const NewLineInput& in, const QString& defaultInType,
                                  const QString& defaultOutType)
{
    NewLineCompletion c;
    // Once an amount was set, or while there is no kind, the expense cell decides: the text of a
    // zero sum means income. Otherwise the sign of the kind does, and FormatKind brings it to the
    // front for the test.
    if (in.hasSetAnySum || in.kindCell.isEmpty())
        c.isIncome = in.expenseCell == model::FormatSum(0);
    else
        c.isIncome = model::FormatKind(in.kindCell).startsWith(QLatin1Char('+'));

    c.typeCell = in.typeCell;
    // A type that was filled in is replaced only when the record's kind and amount contradict each
    // other. With recordKind "-3" and recordOut 0 the line is income, so the income default takes
    // the place of the type.
    if (in.typeCell.isEmpty())
        c.typeCell = c.isIncome ? defaultInType : defaultOutType;
    else if (in.recordKind.startsWith(QLatin1Char('-')) && in.recordOut == 0)
        c.typeCell = defaultInType;
    else if (in.recordKind.startsWith(QLatin1Char('+')) && in.recordOut != 0)
        c.typeCell = defaultOutType;

    if (in.kindCell.isEmpty()) {
        c.kindStored = c.isIncome ? QStringLiteral("+0") : QStringLiteral("-0");
    } else {
        // The sign comes from the record's expense and not from isIncome. A cell showing "3-" on a
        // record with no expense is stored as "+3".
        QString stored = model::FormatKind(in.kindCell);
        // A text that FormatKind turns into nothing has no first character to overwrite; it stays
        // empty and is left for newLineKindRefusal to judge.
        if (!stored.isEmpty())
            stored[0] = in.recordOut == 0 ? QLatin1Char('+') : QLatin1Char('-');
        c.kindStored = stored;
    }
    return c;
}

// The sign is compared with the expense before the list is searched, so a kind on the wrong side
// gets the more precise message. After completeNewLine a filled kind cell already agrees with the
// record's expense; a sign conflict can still arise from an empty cell, whose sign was taken from
// the expense cell's text.
QString newLineKindRefusal(const QString& kindStored, double recordOut,
                           const model::ClassificationModel& model)
{
    if (kindStored.startsWith(QLatin1Char('+')) && recordOut != 0)
        return model::msgPlusKindOnExpense;
    if (kindStored.startsWith(QLatin1Char('-')) && recordOut == 0)
        return model::msgMinusKindOnIncome;
    if (!model::isCategory(model, kindStored))
        return model::msgKindNotInList;
    return {};
}

QString newLineMemo(const QString& colourName)
{
    return QStringLiteral("newline ") + (colourName.isEmpty() ? kNoColour : colourName);
}

// ---- the window's procedures ----------------------------------------------------------------

NewLine::NewLine(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("newLine"));
}

// The search stops at direct children, so an object of the same name deeper in the window is not
// mistaken for this one.
NewLine* NewLine::of(frmMain& window)
{
    return window.findChild<NewLine*>(QStringLiteral("newLine"), Qt::FindDirectChildrenOnly);
}

NewLine& NewLine::install(frmMain& window)
{
    // A second call must not connect again, or one click on cmdAdd would add two lines.
    if (NewLine* existing = of(window))
        return *existing;
    auto* n = new NewLine(window);
    connect(window.cmdAdd, &QPushButton::clicked, n, [n] { n->cmdAdd_Click(); });
    window.maybeWriteNewLineToDBProc = [n](bool& result) { result = n->maybeWriteNewLineToDB(); };
    // GridNavigation and CellCommit are hooked up only if they already exist at the first install,
    // since later calls return above. The lambdas hold a bare pointer to n, which the window owns
    // as its parent.
    if (GridNavigation* nav = GridNavigation::of(window))
        nav->cmdAdd_ClickProc = [n] { n->cmdAdd_Click(); };
    if (CellCommit* c = CellCommit::of(window))
        c->editors().cmdAddProc = [n] { n->cmdAdd_Click(); };
    return *n;
}

bool NewLine::hasSetAnySum() const
{
    if (CellCommit* c = CellCommit::of(w))
        return c->hasSetAnySumInCurNewLine;
    return false;
}

void NewLine::setHasSetAnySum(bool v)
{
    if (CellCommit* c = CellCommit::of(w))
        c->hasSetAnySumInCurNewLine = v;
}

void NewLine::setCanCommitCell(bool v)
{
    if (GridNavigation* nav = GridNavigation::of(w))
        nav->canCommitCell = v;
}

// Appends the unsaved line and leaves the user on its kind cell. Nothing is written for the new
// line here; the database is asked only for a provisional id.
void NewLine::cmdAdd_Click()
{
    TracedProc p(QStringLiteral("cmdAdd_Click"), true);
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    if (g.openDBisBusy || !w.state.cn->isOpen())
        return;
    m->SetFocus();
    w.call_msfgMainLeaveCell();
    // There is room for one unsaved line at a time. If the pending one is refused, or the user
    // cancels it, no further line is appended.
    if (g.isThereNewLine && !maybeWriteNewLineToDB())
        return;

    // The record's id until the database assigns one; replaced by the assigned id on insert.
    qint64 nextId = 1;
    // MAX(id) is Null for an empty table, and nextId then stays 1; with a largest id of 41 it
    // becomes 42. A failed query is just logged, because the insert picks its own id later.
    try {
        const QVariant maxId = w.state.cn->scalar(QStringLiteral("SELECT MAX(id) FROM ")
                                                  + w.grid.linesTable().sql());
        if (maxId.isValid() && !maxId.isNull())
            nextId = maxId.toLongLong() + 1;
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("no largest id: ") + e.message());
    }

    g.isThereNewLine = true;
    // rows() counts the fixed row. A grid of 11 rows holds 10 lines, so nLines becomes 11, the
    // record goes to lines[10] and the row added below gets index 11.
    g.nLines = m->rows() - 1 + 1;
    if (g.lines.size() < g.nLines)
        g.lines.resize(g.nLines);
    lineRecord& r = g.lines[g.nLines - 1];
    // The slot may still hold an earlier record, because dropNewLine lowers nLines without
    // shrinking the vector.
    r = lineRecord{};
    r.id = nextId;
    // The write reads the date from the grid cell and not from this field, and the cell is not
    // filled in here.
    r.Date = newLineDate;
    r.confirm = QStringLiteral(" ");
    r.detail = QStringLiteral(" ");
    r.Memo = g.classification.colorNames.isEmpty() ? kNoColour
                                                   : g.classification.colorNames.last();

    m->setRedraw(false);
    // Committing is held off just while the row is being added; the flag is back on before the
    // kind cell is entered below.
    setCanCommitCell(false);
    m->addItem(QString(), m->rows());
    setCanCommitCell(true);
    const int row = m->rows() - 1;
    m->setCellFontBold(row, 0, true);
    m->setCellBackColor(row, model::colMark, platform::fromQColor(model::display::markColumnColor));
    m->setTextMatrix(row, model::colConfirm, r.confirm);
    m->setTextMatrix(row, model::colDetail, r.detail);
    // completeNewLine compares the expense cell with exactly this text, so a line without kind or
    // amounts counts as income.
    m->setTextMatrix(row, model::colIn, model::FormatSum(0));
    m->setTextMatrix(row, model::colOut, model::FormatSum(0));
    m->setTextMatrix(row, model::colType, QString());
    if (w.state.progMode != 4 && model::colBalance < m->cols()) {
        m->setCellBackColor(row, model::colBalance, platform::fromQColor(model::display::balanceColumnColor));
        // With both sums at zero the new line does not change the balance, so the figure of the
        // row above is carried down. Row 1 has only the fixed row above it and stays blank.
        m->setTextMatrix(row, model::colBalance, row > 1 ? m->textMatrix(row - 1, model::colBalance) : QString());
    }

    if (w.cmbColors->count() > 0) {
        // The flag is saved and put back instead of simply cleared, so that a suspension begun by
        // a caller stays in force.
        const bool saved = w.state.suspend_cmbColors_Click;
        w.state.suspend_cmbColors_Click = true;
        w.cmbColors->setCurrentIndex(w.cmbColors->count() - 1);
        w.state.suspend_cmbColors_Click = saved;
    }
    m->refresh();
    m->setRedraw(true);
    m->setRowHeight(row, model::rowHeightTwips);
    m->setTopRow(row);
    m->setRow(row);
    m->setCol(model::colKind);
    w.call_msfgMainEnterCell();
    // From here on a kind that is filled in decides the side of the line, until an amount is set.
    setHasSetAnySum(false);
    m->SetFocus();
}

// Called from refuse when the user gives the line up. The record stays in g.lines beyond nLines,
// and the next cmdAdd_Click clears it.
void NewLine::dropNewLine()
{
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    m->removeItem(m->rows() - 1);
    // Cleared before the current cell moves, so that handlers run by the move no longer find a
    // pending line in the last row.
    g.isThereNewLine = false;
    suspendMaybeWriteNewLineToDB = false;
    g.enteredMainRow = m->rows() - 1;
    g.nLines = std::max(0, g.nLines - 1);
    m->setCol(0);
    m->setCol(model::colKind);
    w.call_msfgMainEnterCell();
    w.maybeDrawLine();
}

// Puts the user back on the cell to correct and returns false on every path, even when the line
// was dropped, so the caller can return its result directly. Each path also releases the write
// guard and turns drawing back on; otherwise the next write would be skipped or the grid would
// stay frozen.
bool NewLine::refuse(const QString& message, Refusal kind, int savedSuspend)
{
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    const int row = m->rows() - 1;
    // To column 0 while the cell handlers are suspended, then into the cell to correct.
    m->setCol(0);
    g.suspendEnterAndLeaveCell = savedSuspend != 0;
    m->setRow(row);
    m->setCol(kind == Refusal::Date ? model::colDate : model::colKind);
    w.call_msfgMainEnterCell();
    if (GridNavigation* nav = GridNavigation::of(w))
        nav->updateDisplay();

    // A missing date is a question and not an error: Yes removes the line, any other answer leaves
    // the user on the date cell with the line unsaved.
    if (kind == Refusal::Date) {
        const MsgResult answer = platform::msgBox(message, MsgButtons::YesNo, MsgIcon::None,
                                                  titleAddLine, true, &w);
        if (answer == MsgResult::Yes) {
            m->setRedraw(true);
            dropNewLine();
            return false;
        }
        m->SetFocus();
        suspendMaybeWriteNewLineToDB = false;
        m->refresh();
        m->setRedraw(true);
        return false;
    }
    platform::msgBox(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"),
                     false, &w);
    m->SetFocus();
    const lineRecord& r = g.lines[row - 1];
    // Takes back the completed kind that the write had already put in the cell, and shows the
    // record's kind again. The completed type stays.
    m->setTextMatrix(row, model::colKind, model::FormatKind(r.kind));
    suspendMaybeWriteNewLineToDB = false;
    m->refresh();
    m->setRedraw(true);
    return false;
}

bool NewLine::maybeWriteNewLineToDB()
{
    TracedProc p(QStringLiteral("maybeWriteNewLineToDB"));
    // The cell moves and message boxes below can lead back into this method; such an inner call
    // reports true and leaves the work to the outer one. Each exit after this point therefore has
    // to clear the guard, or later calls would report success without writing.
    if (suspendMaybeWriteNewLineToDB)
        return true;
    suspendMaybeWriteNewLineToDB = true;
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;

    if (g.isThereNewLine && m->rows() > 1 && g.nLines >= 1 && g.lines.size() >= g.nLines) {
        shell::Connections::DBMsgBox(p.name(), QStringLiteral("here a"));
        const int savedRow = m->row();
        const int savedCol = m->col();
        const bool savedSuspend = g.suspendEnterAndLeaveCell;
        // The move to the last row should not set off the cell handlers. The old value is restored
        // on each way out, failures included.
        g.suspendEnterAndLeaveCell = true;
        m->setRedraw(false);
        const int row = m->rows() - 1;
        m->setRow(row);
        lineRecord& r = g.lines[row - 1];

        NewLineInput in;
        in.kindCell = m->textMatrix(row, model::colKind);
        in.expenseCell = m->textMatrix(row, model::colOut);
        in.typeCell = m->textMatrix(row, model::colType);
        in.recordKind = r.kind;
        in.recordOut = r.out;
        in.hasSetAnySum = hasSetAnySum();
        const NewLineCompletion c =
            completeNewLine(in, w.state.defaultInType, w.state.defaultOutType);
        // The completed texts go into the cells before the checks, so the user sees what is being
        // judged if a message follows.
        m->setTextMatrix(row, model::colType, c.typeCell);
        m->setTextMatrix(row, model::colKind, model::FormatKind(c.kindStored));
        shell::Connections::DBMsgBox(p.name(), QStringLiteral("here b"));

        const QString refusal = newLineKindRefusal(c.kindStored, r.out, g.classification);
        if (!refusal.isEmpty())
            return refuse(refusal, Refusal::Kind, savedSuspend);
        shell::Connections::DBMsgBox(p.name(), QStringLiteral("here c"));

        const QString dateText = m->textMatrix(row, model::colDate).trimmed();
        if (dateText.isEmpty())
            return refuse(msgNewLineWithoutDate, Refusal::Date, savedSuspend);
        const QDate date = model::parseCellDate(dateText);
        // Unlike an empty date, an unreadable one offers no cancelling: the message is shown, the
        // line is kept, and the text stays in the cell to be corrected.
        if (!date.isValid()) {
            g.suspendEnterAndLeaveCell = savedSuspend;
            if (GridNavigation* nav = GridNavigation::of(w))
                nav->updateDisplay();
            platform::msgBox(model::msgDateInvalid, MsgButtons::OK, MsgIcon::Exclamation,
                             QStringLiteral("שגיאה"), false, &w);
            m->SetFocus();
            suspendMaybeWriteNewLineToDB = false;
            m->refresh();
            m->setRedraw(true);
            return false;
        }
        shell::Connections::DBMsgBox(p.name(), QStringLiteral("here d"));

        if (r.Memo.isEmpty())
            r.Memo = kNoColour;
        const QString confirm = m->textMatrix(row, model::colConfirm);
        const QString detail = m->textMatrix(row, model::colDetail);
        const double income = model::sumFromText(m->textMatrix(row, model::colIn));
        const double expense = model::sumFromText(m->textMatrix(row, model::colOut));
        const int typeNum = model::GetTypeBigIndex(g.classification, c.typeCell);
        // The values below follow the column order from kind onwards, eleven of them, and the id
        // is prepended as the twelfth. A new column has to be added at the same position in both
        // lists. The single space for zee inserts the line without the reset marker.
        const QString sql = QStringLiteral("INSERT into ") + w.grid.linesTable().sql()
                            + QStringLiteral("([id],[kind],[date],[confirm],[detail],[In],[out],"
                                             "[TypeNum],[zee],[memo],[IndTzefi],[relate]) "
                                             "Values(?,?,?,?,?,?,?,?,?,?,?,?)");
        // The id comes first, chosen inside the transaction below.
        QVariantList values{c.kindStored,
                            date.toString(Qt::ISODate),
                            confirm.isEmpty() ? QStringLiteral(" ") : confirm,
                            detail.isEmpty() ? QStringLiteral(" ") : detail,
                            income,
                            expense,
                            typeNum,
                            QStringLiteral(" "),
                            newLineMemo(r.Memo),
                            r.isTzefi ? 1 : 0,
                            int(r.relate)};
        qint64 newId = 0;
        try {
            platform::Connection& cn = *w.state.cn;
            platform::Connection::Transaction t(cn);
            // The id is chosen in the same transaction as the insert, so the provisional one from
            // cmdAdd_Click is not used and the two may differ.
            newId = model::nextLineId(cn, w.grid.linesTable());
            values.prepend(newId);
            p.log(sql);
            cn.execute(sql, values);
            t.commit();
        } catch (const platform::DbError& e) {
            // isThereNewLine is still true here, so the line counts as unsaved and the next call
            // tries the insert again.
            g.suspendEnterAndLeaveCell = savedSuspend;
            m->setRedraw(true);
            platform::msgBox(QStringLiteral("השורה החדשה לא נשמרה בקובץ: ") + model::dbFailureForUser(p.name(), e),
                             MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"), true,
                             &w);
            m->setRow(row);
            m->setCol(model::colKind);
            w.call_msfgMainEnterCell();
            m->SetFocus();
            suspendMaybeWriteNewLineToDB = false;
            return false;
        }
        shell::Connections::DBMsgBox(p.name(), QStringLiteral("here e"));
        // The record takes over the written values only after the commit, so a failed insert
        // leaves its id, kind and amounts as they were.
        r.id = newId;
        r.kind = c.kindStored;
        r.Date = date;
        r.confirm = confirm.isEmpty() ? QStringLiteral(" ") : confirm;
        r.detail = detail.isEmpty() ? QStringLiteral(" ") : detail;
        r.In = income;
        r.out = expense;
        r.Type = c.typeCell;
        // Cleared before the marker is updated, because a failed marker move reloads the grid
        // through openDB and the line is already in the file.
        g.isThereNewLine = false;

        // The reference r must not be used after this call, since such a reload may replace the
        // records.
        ResetLine::install(w).updateIpusAfterLine(newId, QVariant());
        g.suspendEnterAndLeaveCell = savedSuspend;
        // The grid may have fewer rows after a reload, so the remembered row is brought back into
        // range.
        m->setRow(model::clipRow(savedRow, m->rows()));
        m->setCol(savedCol);
        m->refresh();
        m->setRedraw(true);
        shell::Connections::DBMsgBox(p.name(), QStringLiteral("here f"));
    }

    // In this mode the reload also follows a call that found no new line to write. It runs with
    // the guard still set, so a write requested from inside openDB returns at once.
    if (w.state.progMode == 6) {
        w.openDB(true);
        if (refreshDailySummaryProc)
            refreshDailySummaryProc();
    }
    suspendMaybeWriteNewLineToDB = false;
    return true;
}

} // namespace maingrid
