/*
 * Lets the user enter one transfer as two lines in a grid, an expense in the source file and an
 * income in the target file, and writes both. Choosing a file loads its lists and defaults for its
 * side. Text goes from an editor into the cell by takeEditorText, and is judged by msfg_LeaveCell,
 * which mirrors date and amount to the other line. A refused value sets returnToSavedCell, and the
 * next msfg_EnterCell brings the cursor back. cmdOK_Click leaves the current cell first, then
 * builds both lines from the cells.
 */
#include "consolidation/frmTransfer.h"

#include "consolidation/TransferWrite.h"
#include "forecast/TypeAheadField.h"
#include "maingrid/dlgKind.h"
#include "mainwindow/ColumnWidths.h"
#include "mainwindow/frmCalc.h"
#include "model/AmountText.h"
#include "model/CellRules.h"
#include "model/ClassificationModel.h"
#include "model/Formats.h"
#include "model/LinesTable.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/EscapeKey.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace consolidation {

using model::TracedProc;
using model::FormatKind;
using model::FormatSum;
using platform::FlexGrid;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int headerColor = platform::rgb(128, 128, 192);
constexpr int titleHeight = 480, separatorHeight = 300;   // twips

using platform::errorTitle;
// Indexed by grid column, 0 to 6. leaveAmount also puts the entry of its column into the refusal
// text, so the order must follow the column constants.
const QString headers[7] = {QStringLiteral("סיווג"), QStringLiteral("תאריך"),
                            QStringLiteral("אסמכתא"), QStringLiteral("פירוט"),
                            QStringLiteral("הכנסה"), QStringLiteral("הוצאה"),
                            QStringLiteral("סוג")};

void warn(QWidget* parent, const QString& text, bool rightToLeft = false)
{
    platform::msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, errorTitle, rightToLeft, parent);
}

// A kind typed either way round ("-3" or "3-") in stored form, sign first; a text without a
// sign stays as it is.
QString storedKind(const QString& text)
{
    // A leading sign means the text is already in stored form. Only other texts go through
    // FormatKind, which would turn a stored kind round again.
    return text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? text
                                                                                   : FormatKind(text);
}

// The same kind as the grid shows it, sign last.
QString shownKind(const QString& text)
{
    // Going by way of the stored form makes the result the same for both spellings: "-3" and "3-"
    // both end as "3-".
    return FormatKind(storedKind(text));
}

// The two zero kinds are the lines' defaults and pass without being in the file's list, so they
// also hold before a file is chosen.
bool isTransferCategory(const CashFlowFileLists& lists, const QString& kind)
{
    return kind == QLatin1String("+0") || kind == QLatin1String("-0")
           || model::isCategory(lists.classes, kind);
}

} // namespace

frmTransfer::frmTransfer(frmMain& window, QWidget* owner)
    : QDialog(owner), w(window), m_passwords(window.state)
{
    TracedProc p(QStringLiteral("Form_Load of frmTransfer"));
    setObjectName(QStringLiteral("frmTransfer"));
    setWindowTitle(QStringLiteral("העברה מחשבון לחשבון"));
    setLayoutDirection(Qt::RightToLeft);
    // newLineDate marks a date that has not been entered yet; leaveDate and the F8 key compare
    // with it.
    for (lineRecord& l : transferLines)
        l.Date = newLineDate;
    for (QDate& d : fileIpusDates)
        d = newLineDate;

    msfg = new FlexGrid(this);
    msfg->setObjectName(QStringLiteral("msfg"));
    msfg->setLayoutDirection(Qt::RightToLeft);
    // The separator and the title frames are children of the viewport, so they lie over the grid's
    // rows and are placed in viewport coordinates.
    frameSeparator = new QFrame(msfg->viewport());
    frameSeparator->setObjectName(QStringLiteral("frameSeparator"));
    const char* titles[2] = {"העברה מחשבון:", "העברה לחשבון:"};
    const int titleColors[2] = {platform::rgb(255, 192, 192), platform::rgb(192, 255, 192)};
    for (int i = 0; i < 2; ++i) {
        frameTitle[i] = new QFrame(msfg->viewport());
        frameTitle[i]->setObjectName(QStringLiteral("frameTitle_%1").arg(i));
        frameTitle[i]->setAutoFillBackground(true);
        QPalette pal = frameTitle[i]->palette();
        pal.setColor(QPalette::Window, platform::toQColor(titleColors[i]));
        frameTitle[i]->setPalette(pal);
        auto* h = new QHBoxLayout(frameTitle[i]);
        h->setContentsMargins(4, 2, 4, 2);
        lblTransfer[i] = new QLabel(QString::fromUtf8(titles[i]), frameTitle[i]);
        lblTransfer[i]->setObjectName(QStringLiteral("lblTransfer_%1").arg(i));
        txtFileName[i] = new QLineEdit(frameTitle[i]);
        txtFileName[i]->setObjectName(QStringLiteral("txtFileName_%1").arg(i));
        txtFileName[i]->setReadOnly(true);
        txtFileName[i]->setFocusPolicy(Qt::NoFocus);
        cmdBrowse[i] = new QPushButton(QStringLiteral("עיון..."), frameTitle[i]);
        cmdBrowse[i]->setObjectName(QStringLiteral("cmdBrowse_%1").arg(i));
        h->addWidget(lblTransfer[i]);
        h->addWidget(txtFileName[i]);
        h->addWidget(cmdBrowse[i]);
        h->addStretch();
        connect(cmdBrowse[i], &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
    }
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    // QDialog makes push buttons auto-default, and Return in a cell editor would then click one.
    // Return has to stay free for opening and leaving cells.
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    txtCell = new QLineEdit(msfg->viewport());
    txtCell->setObjectName(QStringLiteral("txtCell"));
    txtCell->hide();
    txtCell->installEventFilter(this);

    typeField = new forecast::TypeAheadField(
        {QStringLiteral("txtTypeDisplay"), QStringLiteral("txtCombo"), QStringLiteral("cmbTypes"),
         QStringLiteral("cmdTypes"), QStringLiteral("Timer1")},
        this);
    typeField->hide();
    // Offers the types of the current line's file that fit its direction: expense types on the
    // first line, income types on the second. Each item carries its category in brackets, which
    // TrimType takes off again for the comparison and for the cell. Text that matches no item
    // preselects the first.
    typeField->itemsFor = [this](const QString& text, int* preselected) {
        QStringList items;
        const int s = side();
        for (const typeRecord& t : lists[s].classes.types)
            if (t.isIncome == (s == 1))
                items << t.TypeName + QStringLiteral("      (") + t.CategoryName + QLatin1Char(')');
        *preselected = 0;
        for (int i = 0; i < items.size(); ++i)
            if (model::TrimType(items[i]) == text)
                *preselected = i;
        return items;
    };
    typeField->trimItem = [](const QString& item) { return model::TrimType(item); };
    typeField->isAllowed = [](const QString&) { return true; };   // judged when the cell is left
    typeField->editor()->installEventFilter(this);
    // Esc is Cancel; in an open cell editor it first closes the editor.
    platform::cancelOnEscape(this, [this] { cmdCancel->click(); }, [this](QObject* target) {
        return target == txtCell || target == typeField->editor() || target == typeField->list();
    });
    connect(typeField, &forecast::TypeAheadField::committed, this, [this] {
        takeEditorText();
    });
    // Enter has the type judged and goes on to the second line, or stays in the cell on the second
    // line. If the type was refused, the cursor is brought back by the EnterCell that follows in
    // either case.
    connect(typeField, &forecast::TypeAheadField::enterPressed, this, [this] {
        call_msfgLeaveCell();
        if (side() == 0)
            moveTo(rowNums[1], colKind);
        else
            call_msfgEnterCell();
    });

    connect(msfg, &FlexGrid::LeaveCell, this, [this] { msfg_LeaveCell(); });
    connect(msfg, &FlexGrid::EnterCell, this, [this] { msfg_EnterCell(); });
    connect(msfg, &FlexGrid::KeyDown, this, [this](int& k, int s) { msfg_KeyDown(k, s); });
    connect(msfg, &FlexGrid::KeyUp, this, [this](int& k, int s) { msfg_KeyUp(k, s); });
    connect(msfg, &FlexGrid::KeyPress, this, [this](int& k) { msfg_KeyPress(k); });
    connect(msfg, &FlexGrid::DblClick, this, [this] { msfg_DblClick(); });
    connect(msfg, &FlexGrid::GotFocus, this, [this] { msfg_GotFocus(); });
    // A single click is enough to open the type list; the other columns need a double click or a
    // key. The character '^' tells gridEdit to start from the cell's present text.
    connect(msfg, &FlexGrid::Click, this, [this] {
        if (msfg->col() == colType && (msfg->row() == rowNums[0] || msfg->row() == rowNums[1]))
            gridEdit(QLatin1Char('^'));
    });
    initGrid();
}

frmTransfer::~frmTransfer() = default;

namespace {
// The grid's column widths (twips) as laid out, on an ordinary screen and on an 800-pixel one.
constexpr int kColWidths[2][7] = {{500, 1120, 1350, 5000, 1350, 1350, 1900},
                                  {500, 1120, 1050, 5000, 1350, 1350, 1500}};
} // namespace

void frmTransfer::initGrid()
{
    TracedProc p(QStringLiteral("initGrid"));
    // Keeps the cell handlers quiet while the grid is being built, as setRow and setCol below
    // would otherwise run them on a half-filled grid.
    suspendEnterAndLeaveCell = true;
    msfg->setRows(7);
    msfg->setCols(7);
    msfg->setFixedRows(0);
    msfg->setFixedCols(0);
    // The title frames stand at their rows' places in the unscrolled grid: a grid starts scrolled
    // below its first row, which would lift them onto the rows above and hide the first one.
    msfg->setTopRow(0);
    const QScreen* screen = QApplication::primaryScreen();
    // The flag serves as an index into kColWidths. The ordinary widths add up to 12570 twips,
    // those for a screen exactly 800 pixels wide to 11870.
    narrowScreen = screen && screen->geometry().width() == 800;
    int gridWidth = 0;
    for (int c = 0; c < 7; ++c) {
        msfg->setColWidth(c, kColWidths[narrowScreen][c]);
        gridWidth += kColWidths[narrowScreen][c];
    }
    msfg->setRowHeight(rowNums[0] - 2, titleHeight);
    msfg->setRowHeight(rowNums[0] + 1, separatorHeight);
    msfg->setRowHeight(rowNums[1] - 2, titleHeight);
    // The two blocks of title, header and line have equal heights, so the first three rows count
    // twice and the separator once.
    int gridHeight = separatorHeight;
    for (int r : {0, 1, 2})
        gridHeight += 2 * msfg->rowHeight(r);
    msfg->setGeometry(3, 4, gridWidth / platform::twipsPerPixel + 4,
                      gridHeight / platform::twipsPerPixel + 4);
    // The grid is sized to hold all seven rows and columns. Scrolling would also move the rows
    // away from under the title frames.
    msfg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    msfg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int W = msfg->width() + 6;
    const int buttonsTop = msfg->geometry().bottom() + 4 + 4;
    cmdCancel->setGeometry(W / 2 - 80 - 2, buttonsTop, 80, 26);
    cmdOK->setGeometry(W / 2 + 2, buttonsTop, 80, 26);
    setFixedSize(W, buttonsTop + 26 + 34);

    // Twips from the grid become pixels for the widget; the row heights must be set before this,
    // since rowPos depends on them.
    frameSeparator->setGeometry(0, msfg->rowPos(rowNums[0] + 1) / platform::twipsPerPixel,
                                gridWidth / platform::twipsPerPixel,
                                separatorHeight / platform::twipsPerPixel);
    for (int i = 0; i < 2; ++i) {
        const int header = rowNums[i] - 1;
        for (int c = 0; c < 7; ++c) {
            msfg->setTextMatrix(header, c, headers[c]);
            msfg->setCellBackColor(header, c, headerColor);
            msfg->setCellForeColor(header, c, kWhite);
        }
        frameTitle[i]->setGeometry(0, msfg->rowPos(rowNums[i] - 2) / platform::twipsPerPixel,
                                   gridWidth / platform::twipsPerPixel - 2,
                                   titleHeight / platform::twipsPerPixel);
    }
    // The amount cell that is not in use shows zero: income on the source line, expense on the
    // target line. isEditableAmount keeps the two closed to typing.
    msfg->setTextMatrix(rowNums[0], colIn, FormatSum(0));
    msfg->setTextMatrix(rowNums[1], colOut, FormatSum(0));
    msfg->setTextMatrix(rowNums[0], colKind, FormatKind(QStringLiteral("-0")));
    msfg->setTextMatrix(rowNums[1], colKind, FormatKind(QStringLiteral("+0")));
    transferLines[0].kind = QStringLiteral("-0");
    transferLines[1].kind = QStringLiteral("+0");
    msfg->setRow(rowNums[0]);
    msfg->setCol(colKind);
    // Lifted before the call, because msfg_EnterCell returns at once while it is set and the first
    // cell would be neither highlighted nor remembered.
    suspendEnterAndLeaveCell = false;
    call_msfgEnterCell();
}

// Gives the index of the current line's file, record and lists. Any row other than the first line
// counts as 1, so it means something only while the cursor is on one of the two lines.
int frmTransfer::side() const { return msfg->row() == rowNums[0] ? 0 : 1; }

bool frmTransfer::isEditableAmount(int row, int col) const
{
    return (row == rowNums[0] && col == colOut) || (row == rowNums[1] && col == colIn);
}

// ---------------------------------------------------------------- files

void frmTransfer::cmdBrowse_Click(int i)
{
    TracedProc p(QStringLiteral("cmdBrowse_Click of frmTransfer"), true);
    const auto chosen = chooseCashFlowFile(
        this, QStringLiteral("בחר קובץ ") + sideNames[i] + QLatin1Char(':'), fileNames[i]);
    if (chosen)
        chooseFile(i, *chosen);
    // The focus returns to the grid after a cancelled or refused choice as well, so the keys go on
    // working in the current cell.
    msfg->setFocus();
}

// The new file is read into a local and passes all its checks before a member changes. A return on
// the way therefore leaves the side's former file, lists and lines as they were.
void frmTransfer::chooseFile(int i, const QString& path)
{
    if (path == fileNames[i])
        return;
    CashFlowFileLists read;
    try {
        // The line goes into the file only after its password; until then it is only read.
        platform::Connection cn;
        cn.openUserFile(path, platform::Connection::Access::ReadOnly);
        model::requireLinesWithIds(cn);
        if (!m_passwords.allows(cn, path, this))
            return;
        // A file whose lines are not each found by an id of its own takes no line (the write
        // checks it again).
        model::requireOwnLineIds(cn, QStringLiteral("dunmar"));
        read = readCashFlowFileLists(cn);
    } catch (const platform::DbError& e) {
        warn(this, QStringLiteral("לא ניתן להשתמש בקובץ: ")
                       + model::dbFailureForUser(QStringLiteral("chooseFile of frmTransfer"), e));
        return;
    }
    // Any count other than one is reported, but only zero ends the choice. With several, the date
    // that readCashFlowFileLists put into ipusDate is used.
    if (read.ipusCount != 1) {
        platform::msgBox(QStringLiteral("number of ipus transferLines in DB %1 is %2")
                             .arg(i)
                             .arg(read.ipusCount),
                         MsgButtons::OK, MsgIcon::None, QStringLiteral("דונמר"), false, this);
        if (read.ipusCount == 0)
            return;   // without a reset date the file cannot take a line
    }
    // The source must have a default expense type and the target a default income type, because a
    // line whose type is left blank falls back on it.
    const QString defaultType = i == 0 ? read.defaultOutType : read.defaultInType;
    if (defaultType.isEmpty()) {
        warn(this, QStringLiteral("בקובץ ה") + sideNames[i]
                       + QStringLiteral(" אין סוג ברירת מחדל (") + QString::number(i == 0 ? 2 : 1)
                       + QLatin1Char(')'));
        return;
    }
    // Saved before the new name overwrites it: setDefaultTransferDetails needs the old name to
    // recognise the text it wrote itself.
    prevFileNames[i] = fileNames[i];
    fileNames[i] = path;
    txtFileName[i]->setText(model::getShortFileName(path));
    fileIpusDates[i] = read.ipusDate;
    lists[i] = read;
    setDefaultTransferDetails(i);
    // A type name belongs to the list of one file, so a new file replaces the type chosen before.
    // Cell and record are set together, which lets leaveType see an unchanged value.
    msfg->setTextMatrix(rowNums[i], colType, defaultType);
    transferLines[i].Type = defaultType;
    set_cmdOKenabled();
}

// The text naming file i goes onto the other line, so each line tells where its money came from or
// went to. It replaces a blank cell or the text made for the previous file, and leaves anything
// else alone.
void frmTransfer::setDefaultTransferDetails(int i)
{
    const QString text = QStringLiteral("העברה ") + prefixes[i]
                         + model::getShortFileName(fileNames[i]);
    const QString previous = QStringLiteral("העברה ") + prefixes[i]
                             + (prevFileNames[i].isEmpty()
                                    ? QString() : model::getShortFileName(prevFileNames[i]));
    const int row = rowNums[1 - i];
    const QString cell = msfg->textMatrix(row, colDetail).trimmed();
    if (!cell.isEmpty() && cell != previous.trimmed())
        return;   // the user wrote it
    // The record is not touched here; cmdOK_Click takes the detail from the cell.
    msfg->setTextMatrix(row, colDetail, text);
}

// Looking at the first line is enough for amount and date, since both are mirrored. Reset dates,
// types and the two files being the same are left to cmdOK_Click, so an enabled button does not
// mean the transfer will be accepted.
void frmTransfer::set_cmdOKenabled()
{
    const double amount = model::readAmountOrRefusal(msfg->textMatrix(rowNums[0], colOut)).value;
    cmdOK->setEnabled(!fileNames[0].isEmpty() && !fileNames[1].isEmpty() && amount > 0
                      && model::parseCellDate(msfg->textMatrix(rowNums[0], colDate)).isValid());
}

// ---------------------------------------------------------------- writing

void frmTransfer::cmdOK_Click()
{
    TracedProc p(QStringLiteral("cmdOK_Click of frmTransfer"), true);
    // The cell being edited is judged first, so its date or amount reaches the other line.
    call_msfgLeaveCell();
    // The value just left was refused and its message shown. Entering a cell now takes the cursor
    // back and clears the flag, and nothing is written.
    if (returnToSavedCell) {
        call_msfgEnterCell();
        return;
    }
    // chooseFile does not compare the two sides, so the same file can stand on both until here.
    if (isSameFile(fileNames[0], fileNames[1])) {
        warn(this, QStringLiteral("קובץ המקור הוא גם קובץ היעד"));
        msfg->setFocus();
        return;
    }
    // Read again after the cell was left, as leaving it may have changed or cleared the date or
    // the amount that had enabled the button.
    const QDate d = model::parseCellDate(msfg->textMatrix(rowNums[0], colDate));
    const double amount = model::readAmountOrRefusal(msfg->textMatrix(rowNums[0], colOut)).value;
    if (!d.isValid() || amount <= 0 || fileNames[0].isEmpty() || fileNames[1].isEmpty()) {
        set_cmdOKenabled();
        return;
    }
    for (int s : {0, 1}) {
        // The date must be later than the reset date of both files; the same day is refused. With
        // a reset on 31 December, 1 January is the first day that passes.
        if (d <= fileIpusDates[s]) {
            moveTo(rowNums[s], colDate);
            warn(this,
                 QStringLiteral("יש למלא תאריך מאוחר מתאריך האיפוס של קובץ ה") + sideNames[s]
                     + QStringLiteral(":\r\n") + model::shortDateText(fileIpusDates[s]),
                 true);
            msfg->setFocus();
            return;
        }
    }
    TransferLine lines[2];
    for (int s : {0, 1}) {
        const int r = rowNums[s];
        // Delete empties a cell without judging it, so type and kind may still be blank here. They
        // get the same defaults that leaveType and leaveKind give.
        if (msfg->textMatrix(r, colType).trimmed().isEmpty())
            msfg->setTextMatrix(r, colType, s == 0 ? lists[0].defaultOutType : lists[1].defaultInType);
        if (msfg->textMatrix(r, colKind).trimmed().isEmpty())
            msfg->setTextMatrix(r, colKind, FormatKind(s == 0 ? QStringLiteral("-0") : QStringLiteral("+0")));
        TransferLine& l = lines[s];
        // The name is looked up in the lists of the line's own file, so each line carries the
        // number that its file uses.
        l.typeNum = model::GetTypeBigIndex(lists[s].classes, msfg->textMatrix(r, colType));
        if (l.typeNum == model::notFoundIndex) {
            moveTo(r, colType);
            warn(this, model::msgTypeInvalid);
            return;
        }
        // A blank text is handed on as a single space, never as an empty string. Only one amount
        // is set per line, the expense for the source and the income for the target.
        auto nonEmpty = [](const QString& t) { return t.isEmpty() ? QStringLiteral(" ") : t; };
        l.kind = nonEmpty(storedKind(msfg->textMatrix(r, colKind)));
        l.date = d;
        l.confirm = nonEmpty(msfg->textMatrix(r, colConfirm));
        l.detail = nonEmpty(msfg->textMatrix(r, colDetail));
        (s == 0 ? l.out : l.in) = amount;
    }
    try {
        // Both lines go in one call, and a DbError ends in the message that neither file was
        // changed. The dialog stays open with its cells, so the user can try again.
        writeTransfer(fileNames[0], lines[0], fileNames[1], lines[1]);
    } catch (const platform::DbError& e) {
        // A file that another run holds is named: a transfer writes into both.
        const QString why = model::dbFailureForUser(p.name(), e) + QLatin1Char('.');
        warn(this, e.file().isEmpty() ? QStringLiteral("ההעברה לא בוצעה, אף קובץ לא שונה: ") + why
                                      : QStringLiteral("ההעברה לא בוצעה, אף קובץ לא שונה. לא ניתן לכתוב בקובץ ")
                                            + model::ltrText(e.file()) + QStringLiteral(": ") + why);
        msfg->setFocus();
        return;
    }
    // The main window shows one of the files just written, so it has to read its lines again.
    if (isSameFile(fileNames[0], w.state.currentFilePath)
        || isSameFile(fileNames[1], w.state.currentFilePath))
        w.cmdRefresh_Click();
    platform::msgBox(QStringLiteral("בוצע בהצלחה"), MsgButtons::OK, MsgIcon::Information,
                     QStringLiteral("העברה"), false, this);
    accept();
}

// ---------------------------------------------------------------- cursor

void frmTransfer::call_msfgLeaveCell() { msfg_LeaveCell(); }
void frmTransfer::call_msfgEnterCell() { msfg_EnterCell(); }

// The way to move the cursor from code: leave, move, enter. Row and column are set one after the
// other, and the suspension keeps the handlers from running for the cell in between. If leaving
// refused the value, entering takes the cursor back, so callers cannot rely on arriving at the
// given cell.
void frmTransfer::moveTo(int row, int col)
{
    call_msfgLeaveCell();
    suspendEnterAndLeaveCell = true;
    msfg->setRow(row);
    msfg->setCol(col);
    suspendEnterAndLeaveCell = false;
    call_msfgEnterCell();
}

// Keeps the cursor on the two lines and remembers the cell it ends on. With the lines in rows 2
// and 6, rows 0, 1 and 3 lead to 2, and rows 4 and 5 lead to 6.
void frmTransfer::msfg_EnterCell()
{
    if (suspendEnterAndLeaveCell)
        return;
    suspendEnterAndLeaveCell = true;
    const int r = msfg->row();
    int to = r;
    if (r == 0 || r == rowNums[0] - 1 || r == rowNums[1] - 1)
        to = r == 0 ? rowNums[0] : r + 1;
    else if (r == rowNums[1] - 2)
        to = r + 2;
    else if (r == rowNums[0] + 1)
        to = r - 1;
    if (to != r) {
        msfg->setRow(to);
        // Cleared before the call, which would otherwise return at once. The second pass starts on
        // a line row, so it does not redirect again.
        suspendEnterAndLeaveCell = false;
        call_msfgEnterCell();
        return;
    }
    // Back to the cell whose value was refused. The flag is cleared first, or entering that cell
    // would lead here without end.
    if (returnToSavedCell) {
        returnToSavedCell = false;
        msfg->setRow(savedCellRow);
        msfg->setCol(savedCellCol);
        suspendEnterAndLeaveCell = false;
        call_msfgEnterCell();
        return;
    }
    savedCellRow = r;
    savedCellCol = msfg->col();
    updateDisplay();
    suspendEnterAndLeaveCell = false;
}

void frmTransfer::updateDisplay()
{
    // The former cell gets its plain colours back when the cursor is elsewhere. Row 0 is a title
    // and is never highlighted, so it can stand for no highlight.
    if (highlightRow > 0 && (highlightRow != msfg->row() || highlightCol != msfg->col())) {
        msfg->setCellForeColor(highlightRow, highlightCol, 0);
        msfg->setCellBackColor(highlightRow, highlightCol, kWhite);
    }
    msfg->setCellForeColor(kWhite);
    msfg->setCellBackColor(platform::rgb(1, 0, 0));
    highlightRow = msfg->row();
    highlightCol = msfg->col();
}

// Moves the text of an open editor into the current cell and closes the editor; with none open it
// does nothing, so it may be called repeatedly. It must run before the cursor moves, because
// setText writes to the cell the cursor is on. The text is not judged here.
void frmTransfer::takeEditorText()
{
    if (txtCell->isVisible()) {
        const QString t = txtCell->text();
        msfg->setText(msfg->col() == colKind ? shownKind(t) : t);
        txtCell->hide();
        set_cmdOKenabled();
    }
    if (typeFieldOpen) {
        // Cleared first because the committed signal leads back to this method. A call arriving
        // from within commitPending then finds nothing left to take.
        typeFieldOpen = false;
        typeField->commitPending();
        msfg->setText(typeField->displayText());
        typeField->hide();
        set_cmdOKenabled();
    }
}

void frmTransfer::msfg_LeaveCell()
{
    if (suspendEnterAndLeaveCell)
        return;
    // The column handlers show messages and shift the focus. The suspension keeps cell events
    // raised by that from judging the cell a second time.
    suspendEnterAndLeaveCell = true;
    const int r = msfg->row();
    if (r == rowNums[0] || r == rowNums[1]) {
        msfg->setCellForeColor(0);
        msfg->setCellBackColor(kWhite);
        // Comes before the switch, since the handlers judge the cell's text and not the editor's.
        takeEditorText();
        lineRecord& rec = transferLines[side()];
        lineRecord& other = transferLines[1 - side()];
        switch (msfg->col()) {
        case colKind: leaveKind(rec); break;
        case colDate: leaveDate(rec, other); break;
        case colConfirm:
        case colDetail: leaveText(rec); break;
        case colIn:
        case colOut: leaveAmount(rec, other); break;
        case colType: leaveType(rec); break;
        default: break;
        }
    }
    suspendEnterAndLeaveCell = false;
    set_cmdOKenabled();
}

// Puts the last accepted value back and asks for the cursor's return. It does not move the cursor
// itself; the next msfg_EnterCell does.
void frmTransfer::refuse(const QString& message, const QString& restore)
{
    warn(this, message);
    msfg->setText(restore);
    returnToSavedCell = true;
    msfg->setFocus();
}

// The record holds the kind sign first, the cell shows it sign last. An unsigned number counts as
// a plus kind: "3" becomes "3+" in the cell and "+3" for the check, which the source line then
// refuses. A blank gives the line's zero kind.
void frmTransfer::leaveKind(lineRecord& rec)
{
    const int s = side();
    QString text = msfg->text();
    if (text.isEmpty())
        text = FormatKind(s == 0 ? QStringLiteral("-0") : QStringLiteral("+0"));
    else if (!text.contains(QLatin1Char('-')) && !text.contains(QLatin1Char('+')) && model::readAmountOrRefusal(text).verdict != model::AmountVerdict::NotANumber)
        text = FormatKind(QStringLiteral("+") + text);
    msfg->setText(shownKind(text));
    const QString k = storedKind(text);
    // An unchanged kind is not checked again, so passing through the cell raises no message.
    if (k == rec.kind)
        return;
    if (k.startsWith(QLatin1Char('+')) && s == 0)
        refuse(model::msgPlusKindOnExpense, FormatKind(rec.kind));
    else if (k.startsWith(QLatin1Char('-')) && s == 1)
        refuse(model::msgMinusKindOnIncome, FormatKind(rec.kind));
    else if (!isTransferCategory(lists[s], k))
        refuse(model::msgKindNotInList, FormatKind(rec.kind));
    else
        rec.kind = k;
}

// Both lines share one date, so an accepted one is written to both cells and both records. A blank
// is left alone while no date has been entered; after that it turns into today's date.
void frmTransfer::leaveDate(lineRecord& rec, lineRecord& other)
{
    QString text = msfg->text();
    if (text.isEmpty()) {
        if (rec.Date == newLineDate)
            return;
        text = model::shortDateText(platform::clock::today());
    }
    const QDate d = model::parseCellDate(text);
    if (!d.isValid()) {
        // Restores the last accepted date, or a blank cell where there was none, since the marker
        // date must not be shown.
        refuse(model::msgDateInvalid,
               rec.Date == newLineDate ? QString() : model::shortDateText(rec.Date));
        return;
    }
    const QString shown = model::shortDateText(d);
    msfg->setTextMatrix(rowNums[0], colDate, shown);
    msfg->setTextMatrix(rowNums[1], colDate, shown);
    rec.Date = other.Date = d;
}

void frmTransfer::leaveText(lineRecord& rec)
{
    const bool isDetail = msfg->col() == colDetail;
    // A reference, so the assignment at the end reaches the field that belongs to the current
    // column.
    QString& stored = isDetail ? rec.detail : rec.confirm;
    if (msfg->text() == stored)
        return;
    const auto column = isDetail ? model::TextColumn::Detail : model::TextColumn::Confirm;
    const model::TextCommit c = model::prepareText(column, msfg->text());
    msfg->setText(c.cellText);
    // Text that is too long is shortened with a warning but accepted, so the cursor may move on,
    // unlike after refuse.
    if (c.cut)
        warn(this, model::tooLongMessage(column));
    stored = c.value;
}

void frmTransfer::leaveAmount(lineRecord& rec, lineRecord& other)
{
    const int r = msfg->row(), c = msfg->col();
    if (!isEditableAmount(r, c)) {
        // The other line's amount column: always 0.00, also after Delete.
        msfg->setText(FormatSum(0));
        return;
    }
    // The two line rows add up to a constant, so subtracting one gives the other: 2 + 6 - 2 is 6.
    // The amount columns 4 and 5 work alike: 9 - 5 is 4, so an expense on the source line lands in
    // the income of the target line.
    const int otherRow = rowNums[0] + rowNums[1] - r;
    const QString text = msfg->text();
    if (text.trimmed().isEmpty()) {
        // The amount is one value: cleared on one line, cleared on both.
        msfg->setTextMatrix(otherRow, 9 - c, QString());
        rec.In = rec.out = other.In = other.out = 0;
        fitAmountColumns();
        return;
    }
    const model::AmountReading typed = model::readAmountOrRefusal(
        text, QStringLiteral("הערך בטור ה") + headers[c] + QStringLiteral(" אינו מספר"),
        QStringLiteral("בטור ה") + headers[c]);
    // Does not go through refuse, because there may be no earlier amount. With one, it is put
    // back; without, the typed text stays in the cell for the user to correct.
    if (!typed.accepted()) {
        const double previous = c == colIn ? rec.In : rec.out;
        returnToSavedCell = true;
        warn(this, typed.refusal);
        if (previous != 0)
            msfg->setText(FormatSum(previous));
        msfg->setFocus();
        return;
    }
    // For 250 typed as the source's expense, rec.out and other.In both become 250 and both cells
    // show the same formatted text.
    const double v = typed.value;
    const QString shown = FormatSum(v);
    msfg->setText(shown);
    msfg->setTextMatrix(otherRow, 9 - c, shown);
    (c == colIn ? rec.In : rec.out) = v;
    (c == colIn ? other.out : other.In) = v;
    fitAmountColumns();
}

// Widens an amount column whose longest figure does not fit, never below its laid-out width, and
// takes the difference from the detail column, so the total width stays the same. If both need
// 1600 instead of 1350 twips, the detail column goes from 5000 to 4500.
void frmTransfer::fitAmountColumns()
{
    const int* laidOut = kColWidths[narrowScreen];
    const mainwindow::FigureWidths f = mainwindow::boldFigureWidths(
        msfg->font(), {{mainwindow::longestColumnFigure(*msfg, colIn)},
                       {mainwindow::longestColumnFigure(*msfg, colOut)},
                       {}});
    const int in = std::max(laidOut[colIn], f.in);
    const int out = std::max(laidOut[colOut], f.out);
    msfg->setColWidth(colIn, in);
    msfg->setColWidth(colOut, out);
    msfg->setColWidth(colDetail, laidOut[colDetail] - (in - laidOut[colIn]) - (out - laidOut[colOut]));
}

// A cleared type becomes the file's default. With no file chosen, cell and record are both blank,
// and the first test ends the matter without a message.
void frmTransfer::leaveType(lineRecord& rec)
{
    const int s = side();
    if (msfg->text() == rec.Type)
        return;
    if (msfg->text().trimmed().isEmpty())
        msfg->setText(s == 0 ? lists[0].defaultOutType : lists[1].defaultInType);
    if (model::GetTypeBigIndex(lists[s].classes, msfg->text()) == model::notFoundIndex)
        refuse(model::msgTypeInvalid, rec.Type);
    else
        rec.Type = msfg->text();
}

// ---------------------------------------------------------------- editors

void frmTransfer::gridEdit(QChar typed)
{
    TracedProc p(QStringLiteral("gridEdit"));
    const int s = side();
    const int c = msfg->col();
    const QRect cell(msfg->cellLeft() / platform::twipsPerPixel,
                     msfg->cellTop() / platform::twipsPerPixel,
                     msfg->cellWidth() / platform::twipsPerPixel,
                     msfg->cellHeight() / platform::twipsPerPixel);
    if (c == colType) {
        // Without the file's lists there is nothing to choose from or check against, so type and
        // kind stay closed until the side has a file.
        if (lists[s].classes.types.isEmpty()) {
            warn(this, QStringLiteral("לא ניתן לשנות סוג לפני שנבחר קובץ"));
            return;
        }
        typeField->setBound(msfg->text());
        // The type field is a child of the dialog, so the cell's place has to be mapped out of the
        // viewport. txtCell lives in the viewport and takes the rectangle as it is.
        const QPoint at = msfg->viewport()->mapTo(this, cell.topLeft());
        typeField->setGeometry(at.x(), at.y(), cell.width(), cell.height());
        typeField->show();
        typeField->raise();
        // Set before the field opens: takeEditorText and msfg_GotFocus go by this flag to know
        // that text is waiting there.
        typeFieldOpen = true;
        typeField->open(typed == QLatin1Char('^') ? QChar() : typed);
        return;
    }
    if (c == colKind && lists[s].classes.categories.isEmpty()) {
        warn(this, QStringLiteral("לא ניתן לשנות סיווג לפני שנבחר קובץ"));
        return;
    }
    // A space or a control character such as Backspace opens the editor on the present text
    // instead of starting a new one.
    if (typed != QLatin1Char('^') && typed.unicode() > 32) {
        txtCell->setText(QString(typed));
    } else {
        // FormatKind turns the cell's "3-" into "-3" for editing. takeEditorText accepts either
        // spelling when it puts the text back.
        txtCell->setText(c == colKind ? FormatKind(msfg->text()) : msfg->text());
    }
    txtCell->setGeometry(cell);
    txtCell->show();
    txtCell->setFocus();
    // The caret goes to the end with nothing selected, so the next character is added to the one
    // that opened the editor.
    txtCell->end(false);
}

// Walks through the columns and from the end of the first line to the start of the second, or the
// reverse. At the two outer ends it does nothing, and the cell is then not left or judged.
void frmTransfer::nextCell(bool forward)
{
    const int r = msfg->row(), c = msfg->col();
    if (forward) {
        if (c < colType)
            moveTo(r, c + 1);
        else if (r == rowNums[0])
            moveTo(rowNums[1], colKind);
    } else {
        if (c > colKind)
            moveTo(r, c - 1);
        else if (r == rowNums[1])
            moveTo(rowNums[0], colType);
    }
}

void frmTransfer::msfg_KeyDown(int& keyCode, int shift)
{
    using namespace platform::flexkey;
    if (keyCode == Tab) {
        nextCell(shift == 0);
        // Zeroing the code marks the key as dealt with, so the grid does not move the cursor a
        // second time. Up and Down are zeroed even where there is no line to go to.
        keyCode = 0;
    } else if (keyCode == Down) {
        if (msfg->row() == rowNums[0])
            moveTo(rowNums[1], msfg->col());
        keyCode = 0;
    } else if (keyCode == Up) {
        if (msfg->row() == rowNums[1])
            moveTo(rowNums[0], msfg->col());
        keyCode = 0;
    } else if (keyCode == Return) {
        keyCode = 0;
        gridEdit(QLatin1Char('^'));
    }
}

void frmTransfer::msfg_KeyUp(int& keyCode, int)
{
    const int r = msfg->row();
    if (r != rowNums[0] && r != rowNums[1])
        return;
    if (keyCode == platform::flexkey::Delete) {
        // Only the cell is emptied. What a blank means is decided on leaving: a default kind or
        // type, today's date, or the amount cleared on both lines.
        msfg->setText(QString());
    } else if (keyCode == platform::flexkey::F1 + 7) {   // F8: one day later, on both lines
        // Works from any column of either line and updates cells and records directly, without
        // leaving the cell. Without a date there is no day to count from.
        lineRecord& rec = transferLines[side()];
        if (rec.Date == newLineDate)
            return;
        const QDate next = rec.Date.addDays(1);
        const QString shown = model::shortDateText(next);
        msfg->setTextMatrix(rowNums[0], colDate, shown);
        msfg->setTextMatrix(rowNums[1], colDate, shown);
        transferLines[0].Date = transferLines[1].Date = next;
        set_cmdOKenabled();
    }
}

void frmTransfer::msfg_KeyPress(int& keyAscii)
{
    // Escape, Tab and Return have their own handling and must not open an editor with their
    // character as text.
    if (keyAscii == 27 || keyAscii == 9 || keyAscii == 13)
        return;
    const int r = msfg->row(), c = msfg->col();
    if ((c == colIn || c == colOut) && !isEditableAmount(r, c))
        return;
    gridEdit(QChar(keyAscii));
}

// A kind opens the list of kinds, an editable amount the calculator, and the fixed zero amounts
// nothing. Other cells open the editor on their present text.
void frmTransfer::msfg_DblClick()
{
    const int r = msfg->row(), c = msfg->col();
    if (c == colKind)
        doTransferKindDlg(msfg->text());
    else if (c == colIn || c == colOut) {
        if (isEditableAmount(r, c))
            runCalculator();
    } else {
        gridEdit(QLatin1Char('^'));
    }
}

void frmTransfer::runCalculator()
{
    // The calculator takes its start value from the shared state and leaves its result there.
    // calcCanceled is reset first, so an earlier cancel is not mistaken for this one.
    w.state.calcValue = model::readAmountOrRefusal(msfg->text()).value;
    w.state.calcCanceled = false;
    mainwindow::frmCalc::run(w.state, this);
    msfg->setFocus();
    if (w.state.calcCanceled)
        return;
    msfg->setText(FormatSum(w.state.calcValue));
    // Makes sure that leaving the cell is not skipped; without it the result would stay in this
    // cell and not reach the record or the other line.
    suspendEnterAndLeaveCell = false;
    call_msfgLeaveCell();   // mirrors the amount
    call_msfgEnterCell();
}

void frmTransfer::msfg_GotFocus()
{
    // The type field closing its editor passes the focus on before it says what it took; its
    // committed signal brings the text.
    if (typeFieldOpen && !typeField->isOpen())
        return;
    // The focus coming back to the grid means the editor was left, for instance by a mouse click.
    // Its text goes into the cell and is judged when the cell is left.
    takeEditorText();
}

// Shows the kinds of the current line's file until the user cancels or picks one whose sign suits
// the line: minus on the source, plus on the target. The choice passes through the shared state.
void frmTransfer::doTransferKindDlg(const QString& kindText)
{
    TracedProc p(QStringLiteral("doTransferKindDlg"));
    const int s = side();
    if (lists[s].classes.categories.isEmpty()) {
        warn(this, QStringLiteral("לא ניתן לשנות סיווג לפני שנבחר קובץ"));
        return;
    }
    dlgKind dlg(w.state, this);
    for (;;) {
        w.state.chosenKind = kindText;
        dlg.fill(lists[s].classes.categories, lists[s].classes.categoryDescs, kindText);
        // Preset to cancelled, so a dialog closed without a choice changes nothing.
        w.state.kindDlgCanceled = true;
        dlg.exec();
        if (w.state.kindDlgCanceled)
            return;
        const QString k = storedKind(w.state.chosenKind);
        if (k.startsWith(QLatin1Char('+')) && s == 0) {
            warn(this, model::msgPlusKindOnExpense);
            continue;
        }
        if (k.startsWith(QLatin1Char('-')) && s == 1) {
            warn(this, model::msgMinusKindOnIncome);
            continue;
        }
        msfg->setText(w.state.chosenKind);
        // Moving on to the date leaves the kind cell, and that is where leaveKind checks the
        // choice and stores it in the record.
        moveTo(msfg->row(), colDate);
        return;
    }
}

// Returns true for a key it has used up, so the editor does not act on it as well. Escape drops
// the typed text, and the other keys handled here end the editing and give the focus to the grid.
bool frmTransfer::txtCell_KeyDown(int key, Qt::KeyboardModifiers mods)
{
    const bool modified = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The grid runs from right to left, so Left goes forward and Right goes back. Tab goes
        // forward unless a modifier is held, and Backtab goes back.
        const bool forward = key == Qt::Key_Right ? false
                             : (key == Qt::Key_Tab ? !modified : key != Qt::Key_Backtab);
        // The grid's focus handler takes the editor's text into the cell. This comes before
        // nextCell, which does nothing at the outer ends of the lines.
        msfg->setFocus();
        nextCell(forward);
        return true;
    }
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // On the line already reached, moveTo leaves and enters the same cell, so the typed text
        // is still judged.
        const int to = key == Qt::Key_Down ? rowNums[1] : rowNums[0];
        msfg->setFocus();
        moveTo(to, msfg->col());
        return true;
    }
    case Qt::Key_Escape:
        // Hidden before the focus moves: takeEditorText skips an invisible editor, and the cell
        // keeps its old text.
        txtCell->hide();
        msfg->setFocus();
        return true;
    case Qt::Key_Delete:
        txtCell->clear();
        msfg->setFocus();
        // Written after the focus change, during which the emptied editor may itself be taken into
        // the cell. Either way the cell ends blank.
        msfg->setText(QString());
        return true;
    default:
        return false;
    }
}

bool frmTransfer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (watched == txtCell)
        return txtCell_KeyDown(k->key(), k->modifiers());
    if (watched == typeField->editor() && k->key() == Qt::Key_Escape) {
        // The flag goes down first, so that the focus returning to the grid does not take over the
        // abandoned text.
        typeFieldOpen = false;
        typeField->hide();
        msfg->setFocus();
        return true;
    }
    // The type is the last column. Right goes back to the expense beside it, Left goes on to the
    // second line's kind, or on the second line only has the type judged. The text is taken before
    // the cursor can move.
    if (watched == typeField->editor() && (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)) {
        takeEditorText();
        msfg->setFocus();
        if (k->key() == Qt::Key_Right)
            moveTo(msfg->row(), colOut);
        else if (side() == 0)
            moveTo(rowNums[1], colKind);
        else
            call_msfgLeaveCell();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace consolidation
