/*
 * Turns keys released in the two grids into commands and runs them. A key code is mapped to a
 * KeyCommand by a free function, and the KeyUp handler then acts here or passes the work to the
 * navigation, the deletion, the reset line or the window. Whether a line may change, and to what,
 * is decided by free functions on plain values; an empty result means the line stays as it is. The
 * members around them share one index rule: grid row r is lines[r - 1], with the upper bound
 * checked before the line is read.
 */
#include "maingrid/KeyCommands.h"

#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "maingrid/DeleteLines.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "maingrid/ResetLine.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "platform/SqlIdentifier.h"
#include "shell/NotYetAvailable.h"
#include "shell/frmMain.h"

namespace maingrid {

using model::TracedProc;
using platform::FlexGrid;
namespace fk = platform::flexkey;

KeyCommand mainKeyCommand(int keyCode)
{
    switch (keyCode) {
    case fk::Delete: return KeyCommand::Delete;
    case 112: return KeyCommand::Help;
    case 113: return KeyCommand::RepeatLast;
    case 114: return KeyCommand::FindNext;
    case 115: return KeyCommand::ToggleRelate;
    case 116: return KeyCommand::Refresh;
    case 117: return KeyCommand::SetIpus;
    case 118: return KeyCommand::ToggleCoordinated;
    case 119: return KeyCommand::NextDay;
    case 120: return KeyCommand::FocusBank;
    default: return KeyCommand::None;   // Insert acts when pressed, not here
    }
}

// F9 has the same code as in the main map but the opposite target, so pressing it twice goes to
// the bank grid and back.
KeyCommand bankKeyCommand(int keyCode)
{
    switch (keyCode) {
    case 112: return KeyCommand::Help;
    case 114: return KeyCommand::FindNext;
    case 120: return KeyCommand::FocusMain;
    default: return KeyCommand::None;
    }
}

// Only 0 and -1 change into each other; another value, such as 99, gives nothing. A line with
// isTzefi can go from -1 to 0 but not from 0 to -1.
std::optional<qint16> toggledRelate(qint16 relate, bool isTzefi)
{
    if (relate == -1)
        return qint16(0);
    if (relate == 0 && !isTzefi)
        return qint16(-1);
    return std::nullopt;
}

// The type column is decided before the lock is looked at, so a locked line can still take a
// repeated type. A line whose out is 0 counts as income here, even if its In is 0 as well.
std::optional<QString> repeatedValue(int col, const lineRecord& line, bool locked,
                                     const QStringList& lastVals, const QString& lastInType,
                                     const QString& lastOutType)
{
    if (col == model::colType) {
        const QString candidate = line.out != 0 ? lastOutType : lastInType;
        if (candidate == QLatin1String("?") || candidate.isEmpty())
            return std::nullopt;
        return candidate;
    }
    if (locked && (col == model::colDate || col == model::colIn || col == model::colOut))
        return std::nullopt;
    // The size check also covers an empty lastVals, which is what arrives when there is no
    // CellCommit. An empty stored text is a value like others and is returned, whereas "?" is not.
    if (col < 0 || col >= lastVals.size() || lastVals[col] == QLatin1String("?"))
        return std::nullopt;
    return lastVals[col];
}

// Month and year ends are carried by addDays: 31/12/2023 becomes 01/01/2024. The two marker dates
// are refused like an invalid one, so that no day is added to a marker.
std::optional<QDate> nextDayDate(const lineRecord& line, bool locked)
{
    if (!line.Date.isValid() || line.Date == newLineDate || line.Date == emptyDate || locked)
        return std::nullopt;
    return line.Date.addDays(1);
}

KeyCommands::KeyCommands(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("keyCommands"));
}

KeyCommands* KeyCommands::of(frmMain& window)
{
    return window.findChild<KeyCommands*>(QStringLiteral("keyCommands"),
                                          Qt::FindDirectChildrenOnly);
}

// A second call must not connect again: each key would then act twice, and F4 would undo its own
// change. The object is found by the name its constructor sets.
KeyCommands& KeyCommands::install(frmMain& window)
{
    if (KeyCommands* existing = of(window))
        return *existing;
    auto* k = new KeyCommands(window);
    connect(window.msfgMain, &FlexGrid::KeyUp, k,
            [k](int& keyCode, int shift) { k->msfgMain_KeyUp(keyCode, shift); });
    connect(window.msfgBank, &FlexGrid::KeyUp, k,
            [k](int& keyCode, int shift) { k->msfgBank_KeyUp(keyCode, shift); });
    return *k;
}

// The match is read from the mark cell's text in the grid, not from the lineRecord, so the cell
// must be up to date when a key arrives.
bool KeyCommands::lineIsLocked(int row) const
{
    if (w.msfgMain->textMatrix(row, model::colMark) == QLatin1String("v"))
        return true;
    return w.state.progMode == 4 && w.newLineDialogType != 2;
}

void KeyCommands::help()
{
    if (mnuGeneralHelp_ClickProc)
        mnuGeneralHelp_ClickProc();
    else
        shell::notYetAvailable(w.mnuGeneralHelp->text());
}

void KeyCommands::msfgMain_KeyUp(int keyCode, int shift)
{
    TracedProc p(QStringLiteral("msfgMain_KeyUp"), true);
    FlexGrid* m = w.msfgMain;
    // Leaving on row 0 matters to the commands below, which read lines[row - 1] and check only the
    // upper bound themselves.
    if (w.grid.openDBisBusy || m->row() == 0)
        return;
    GridNavigation* nav = GridNavigation::of(w);
    switch (mainKeyCommand(keyCode)) {
    case KeyCommand::Delete:
        DeleteLines::install(w).delNow(false);
        break;
    case KeyCommand::Help:
        help();
        break;
    case KeyCommand::RepeatLast:
        repeatLast();
        break;
    case KeyCommand::FindNext:
        if (nav)
            nav->F3Handler(shift);
        break;
    case KeyCommand::ToggleRelate:
        toggleRelate();
        break;
    case KeyCommand::Refresh:
        w.cmdRefresh_Click();
        break;
    case KeyCommand::SetIpus:
        ResetLine::install(w).cmdIpus_Click();
        break;
    case KeyCommand::ToggleCoordinated:
        if (nav)
            nav->toggleCoordinatedRowsVisibility(shift == 0);
        break;
    case KeyCommand::NextDay:
        nextDay();
        break;
    case KeyCommand::FocusBank:
        // A hidden bank grid is not given the focus, so the key does nothing then.
        if (!w.msfgBank->isHidden())
            w.msfgBank->SetFocus();
        break;
    default:
        break;
    }
}

void KeyCommands::msfgBank_KeyUp(int keyCode, int shift)
{
    TracedProc p(QStringLiteral("msfgBank_KeyUp"), true);
    switch (bankKeyCommand(keyCode)) {
    case KeyCommand::FocusMain:
        w.msfgMain->SetFocus();
        break;
    case KeyCommand::Help:
        help();
        break;
    case KeyCommand::FindNext:
        if (GridNavigation* nav = GridNavigation::of(w))
            nav->F3Handler(shift);
        break;
    default:
        break;
    }
}

void KeyCommands::repeatLast()
{
    TracedProc p(QStringLiteral("repeatLast"));
    FlexGrid* m = w.msfgMain;
    const int row = m->row();
    if (row - 1 >= w.grid.lines.size() || m->col() < m->fixedCols())
        return;
    QStringList lastVals;
    // Without a commit object lastVals stays empty, and only the type column can be repeated, from
    // w.state.
    if (CellCommit* c = CellCommit::of(w))
        lastVals = c->editors().lastVals;
    const auto value = repeatedValue(m->col(), w.grid.lines[row - 1], lineIsLocked(row), lastVals,
                                     w.state.lastInType, w.state.lastOutType);
    if (!value) {
        p.log(QStringLiteral("can't change it"));
        return;
    }
    // Committed like a typed text when the cell is left.
    m->setText(*value);
}

void KeyCommands::toggleRelate()
{
    TracedProc p(QStringLiteral("toggleRelate"));
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    const int row = m->row();
    if (row - 1 >= g.lines.size())
        return;
    lineRecord& line = g.lines[row - 1];
    // The current cell moves to the kind column during the toggle. No return lies between here and
    // the last line, so the saved column is restored after a refusal or a failed write too.
    const int savedCol = m->col();
    m->setCol(model::colKind);

    const auto next = toggledRelate(line.relate, line.isTzefi);
    if (next) {
        // The old value and colour are kept because memory and grid are changed before the
        // database; the catch block puts both back.
        const qint16 before = line.relate;
        const int backBefore = m->cellBackColor(row, model::colKind);
        const int yellow = platform::fromQColor(model::display::balanceColumnColor);
        const int white = platform::fromQColor(QColor(255, 255, 255));
        line.relate = *next;
        // Only an exact yellow or white is swapped; a kind cell in another colour keeps it, though
        // relate itself still changes.
        if (*next == 0 && backBefore == yellow)
            m->setCellBackColor(row, model::colKind, white);
        else if (*next == -1 && backBefore == white)
            m->setCellBackColor(row, model::colKind, yellow);
        // The unsaved line is the last grid row and has no stored row to update. Its change stays
        // in memory, and written remains true so that the user still gets the message.
        const bool onNewLine = g.isThereNewLine && row == m->rows() - 1;
        bool written = true;
        if (!onNewLine) {
            const platform::TableName table = g.linesTable();
            try {
                // A table name cannot be a bound parameter, so it is joined in as text from
                // TableName; the values are bound.
                w.state.cn->execute(QStringLiteral("UPDATE ") + table.sql()
                                        + QStringLiteral(" set [relate]=? WHERE id = ?"),
                                    {int(*next), line.id});
            } catch (const platform::DbError& e) {
                line.relate = before;
                m->setCellBackColor(row, model::colKind, backBefore);
                platform::msgBox(QStringLiteral("השינוי לא נשמר בקובץ: ") + model::dbFailureForUser(p.name(), e),
                                 platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                                 QStringLiteral("שגיאה"), true, &w);
                written = false;
            }
        }
        if (written)
            platform::msgBox(*next == 0 ? msgRelateOff : msgRelateOn, platform::MsgButtons::OK,
                             platform::MsgIcon::Information, QStringLiteral("דונמר"), false, &w);
    }
    m->setCol(savedCol);
}

void KeyCommands::nextDay()
{
    TracedProc p(QStringLiteral("nextDay"));
    FlexGrid* m = w.msfgMain;
    const int row = m->row();
    if (row - 1 >= w.grid.lines.size())
        return;
    const auto date = nextDayDate(w.grid.lines[row - 1], lineIsLocked(row));
    if (!date) {
        p.log(QStringLiteral("can't change it"));
        return;
    }
    // setText writes to the current cell, so the date column must be current first. The leave call
    // has to run before the column and row move on, as it commits the cell being left.
    const int savedCol = m->col();
    m->setCol(model::colDate);
    m->setText(model::shortDateText(*date));
    w.call_msfgMainLeaveCell();
    m->setCol(savedCol);
    // Moving down lets repeated presses work through consecutive lines: with 10 rows, F8 on row 5
    // ends on row 6. On row 9, the last, the row stays and the next press adds another day to the
    // same line.
    if (m->row() != m->rows() - 1)
        m->setRow(m->row() + 1);
    w.call_msfgMainEnterCell();
}

} // namespace maingrid
