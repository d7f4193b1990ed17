/*
 * Edits the type cell of the main grid with a text box and a list laid over it, and handles the
 * choice of a line's colour. open fills the list with the types of the line's side; typing runs
 * txtCombo_Change and doSearch, which selects the first match and completes the text. Special keys
 * reach cmbTypes_KeyDown through the event filter before the text box sees them. The suspend flags
 * in the window's state keep changes made by the code from being taken for the user's, so they
 * have to be set around such changes.
 */
#include "maingrid/TypeField.h"

#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "model/ClassificationModel.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "platform/SqlIdentifier.h"
#include "shell/frmMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace maingrid {

using platform::FlexGrid;
namespace fk = platform::flexkey;

TypeField::TypeField(frmMain& window, CellCommit& commit)
    : QObject(&window), w(window), m_commit(commit)
{
    setObjectName(QStringLiteral("typeField"));
    // Both widgets share the grid's parent, so open can place them in the parent's coordinates and
    // let them reach beyond the cell.
    QWidget* parent = w.msfgMain->parentWidget();
    txtCombo = new QLineEdit(parent);
    txtCombo->setObjectName(QStringLiteral("txtCombo"));
    txtCombo->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    cmbTypes = new QListWidget(parent);
    cmbTypes->setObjectName(QStringLiteral("cmbTypes"));
    for (QWidget* wd : {static_cast<QWidget*>(txtCombo), static_cast<QWidget*>(cmbTypes)}) {
        QPalette pal = wd->palette();
        pal.setColor(QPalette::Base, model::display::comboBackColor);
        wd->setPalette(pal);
        wd->hide();
    }
    // The list never takes the focus, even when clicked. Key presses keep going to txtCombo, where
    // the event filter is installed.
    cmbTypes->setFocusPolicy(Qt::NoFocus);
    txtCombo->installEventFilter(this);
    connect(txtCombo, &QLineEdit::textChanged, this, [this] { txtCombo_Change(); });
    connect(cmbTypes, &QListWidget::itemClicked, this, [this] { cmbTypes_Click(); });
    connect(w.Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    if (w.cmbColors->count() == 0) {
        model::ClassificationModel colours;
        model::initializeColors(colours);
        w.state.suspend_cmbColors_Click = true;
        w.cmbColors->addItems(colours.colorNames);
        w.state.suspend_cmbColors_Click = false;
    }
    connect(w.cmbColors, &QComboBox::activated, this, [this] { cmbColors_Click(); });
}

bool TypeField::isOpen() const { return cmbTypes->isVisible(); }
QString TypeField::editorText() const { return txtCombo->text(); }

void TypeField::hideField()
{
    cmbTypes->hide();
    txtCombo->hide();
}

// Events are processed while the flag is still set, so that whatever the selection triggers is not
// taken for a click. The flag is then cleared outright, not restored.
void TypeField::selectEntry(int index)
{
    w.state.suspend_cmbTypes_Click = true;
    cmbTypes->setCurrentRow(index);
    QCoreApplication::processEvents();
    w.state.suspend_cmbTypes_Click = false;
}

// Settles the side of the line, fills the list for that side, places the two widgets over the cell
// and starts the search with the typed character. A row without a record is ignored.
void TypeField::open(int keyAscii)
{
    model::TracedProc p(QStringLiteral("GridEdit"));
    FlexGrid* g = w.msfgMain;
    const model::ClassificationModel& m = w.grid.classification;
    const int iLine = g->row() - 1;
    if (iLine < 0 || iLine >= w.grid.lines.size())
        return;
    const lineRecord& line = w.grid.lines[iLine];
    bool income = true;
    int index = 0;
    const QString cell = g->text();
    if (!cell.isEmpty()) {
        // The sign of the index gives the side and its size the position counted from 1: 3 is the
        // third income type, list row 2, and -3 the third expense type, also row 2. 998 stands for
        // a type that was not found and leads to the first entry.
        const int t = model::getTypeIndex(m, cell);
        income = t >= 0;
        index = t == model::notFoundIndex ? 998 : qAbs(t) - 1;
    } else {
        const bool onNewLine = g->row() == g->rows() - 1 && w.grid.isThereNewLine;
        const QString kindCell = g->textMatrix(g->row(), model::colKind);
        // A stored line shows its side by its expense. On the new line a kind that is filled in
        // decides instead, as long as no amount has been set.
        if (!onNewLine)
            income = line.out == 0;
        else if (!m_commit.hasSetAnySumInCurNewLine && !kindCell.isEmpty())
            income = model::FormatKind(kindCell).startsWith(QLatin1Char('+'));
        else
            income = line.out == 0;   // the side of the line's amounts
    }
    cmbTypes->clear();
    // An entry is the prefix, the type name and the category in brackets. doSearch skips the
    // prefix, and TrimType is relied on to get the bare name back, so the three have to change
    // together.
    for (const typeRecord& t : m.types)
        if (t.isIncome == income)
            cmbTypes->addItem(w.state.prefixForCombo + t.TypeName + QStringLiteral("      (")
                              + t.CategoryName + QLatin1Char(')'));
    // The index is limited to the last entry; an empty list gives -1, which selects nothing.
    selectEntry(index == 998 ? 0 : qMin(index, cmbTypes->count() - 1));

    QFont f = txtCombo->font();
    f.setFamily(g->cellFontName());
    txtCombo->setFont(f);
    // The grid measures cells in twips and the widgets need pixels, hence the divisions. The
    // viewport's offset is included because cell positions are counted from there.
    const QPoint origin = g->mapTo(g->parentWidget(), g->viewport()->pos());
    const int px = platform::twipsPerPixel;
    const int left = origin.x() + g->cellLeft() / px;
    const int top = origin.y() + g->cellTop() / px;
    cmbTypes->setGeometry(left - 3, top - 2 + g->rowHeight(1) / px, 4575 / px,
                          qMax(40, g->cellHeight() * 5 / px));
    cmbTypes->show();
    cmbTypes->raise();
    txtCombo->setGeometry(left - 2, top - 2, qMax(8, g->cellWidth() / px),
                          qMax(10, (g->cellHeight() + 30) / px));
    txtCombo->show();
    txtCombo->raise();
    p.log(QStringLiteral("in GridEdit, Chr(keyAscii)=") + QChar(keyAscii));
    // A typed character replaces the cell's text and starts the search, which needs the box to be
    // visible already. For 13 and 94 the present text is shown fully selected, with the search
    // held off.
    if (keyAscii != 13 && keyAscii != 94) {
        txtCombo->setText(QString(QChar(keyAscii)));   // the change runs the search
    } else {
        w.state.suspend_txtCombo_Change = true;
        txtCombo->setText(cell);
        w.state.suspend_txtCombo_Change = false;
        txtCombo->selectAll();
    }
    p.log(QStringLiteral("in GridEdit, going to set focus to txtCombo"));
    txtCombo->setFocus();
    w.switchToHebrew();
}

void TypeField::txtCombo_Change()
{
    if (!txtCombo->isVisible())
        return;
    cmbTypes->show();
    if (w.cmdReport->isVisible()) {
        // The report buttons share the area with the list and would otherwise cover it.
        w.cmdReport->lower();
        w.cmdMonthReport->lower();
        cmbTypes->raise();
    }
    // Tested only after the list was shown, so a change made by the code still brings it up but
    // starts no search.
    if (w.state.suspend_txtCombo_Change)
        return;
    doSearch();
}

void TypeField::doSearch()
{
    MainPublicState& s = w.state;
    // Works for one change and is set when selected text is being deleted. If "ab" was completed
    // to "abcd" and Backspace removes the selected "cd", a search for "ab" would put it straight
    // back.
    if (s.suspendCompletion) {
        s.suspendCompletion = false;
        return;
    }
    const QString search = txtCombo->text();
    if (search.isEmpty())
        return;
    const int skip = s.prefixForCombo.size();
    for (int i = 0; i < cmbTypes->count(); ++i) {
        const QString entry = cmbTypes->item(i)->text();
        // The comparison is case-sensitive and takes the first entry whose name begins with the
        // typed text.
        if (entry.mid(skip, search.size()) != search)
            continue;
        selectEntry(i);
        s.suspend_txtCombo_Change = true;
        txtCombo->setText(model::TrimType(entry));
        QCoreApplication::processEvents();
        s.suspend_txtCombo_Change = false;
        const int len = txtCombo->text().size();
        // Selects the part that was added, so the next key replaces it: "ab" completed to "abcd"
        // selects two characters from position 2.
        txtCombo->setSelection(search.size(), qMax(0, len - int(search.size())));
        w.switchToHebrew();
        return;
    }
    // Without a match the typed text stays as it is, and the first entry is selected.
    selectEntry(0);
    txtCombo->setCursorPosition(search.size());
}

// The leave procedure runs while the field is still open, so isOpen and editorText still describe
// the edit. Hiding first would make isOpen false.
void TypeField::leaveSteps()
{
    w.call_msfgMainLeaveCell();
    hideField();
    w.msfgMain->SetFocus();
    QCoreApplication::processEvents();
}

void TypeField::Timer1_Timer()
{
    w.Timer1->stop();
    txtCombo->selectAll();
    w.switchToHebrew();
}

// Returns true when the key is used up; the event filter then keeps it from the text box. False
// lets the box handle it as usual.
bool TypeField::cmbTypes_KeyDown(int keyCode, int /*shift*/)
{
    model::TracedProc p(QStringLiteral("cmbTypes_KeyDown"), true);
    if (w.grid.openDBisBusy) {
        p.log(QStringLiteral("openDBisBusy is true"));
        return false;
    }
    FlexGrid* g = w.msfgMain;
    MainPublicState& s = w.state;
    auto walk = [&](int step) {
        const int to = cmbTypes->currentRow() + step;
        // The walk stops at both ends of the list and does not wrap.
        if (to < 0 || to >= cmbTypes->count())
            return;
        selectEntry(to);
        s.suspend_txtCombo_Change = true;
        txtCombo->setText(model::TrimType(cmbTypes->currentItem()->text()));
        s.suspend_txtCombo_Change = false;
        txtCombo->selectAll();
        QCoreApplication::processEvents();
        // The timer selects the text once more after the key has been dealt with.
        w.Timer1->start();
    };
    switch (keyCode) {
    case fk::Back:
    case fk::Delete:
        p.log(QStringLiteral("txtCombo.SelText: -->") + txtCombo->selectedText());
        // The deletion itself is left to the text box. Its text change then finds the flag and
        // skips one completion.
        if (txtCombo->hasSelectedText())
            s.suspendCompletion = true;
        return false;
    case fk::Escape:
        // The leave procedure is not called here, so the cell keeps the text it had before the
        // edit.
        hideField();
        g->SetFocus();
        return true;
    case fk::Down: walk(1); return true;
    case fk::Up: walk(-1); return true;
    // The grid reads right to left, so Right goes to the previous cell and Left to the next.
    case fk::Right:
        leaveSteps();
        m_commit.editors().movePrevious();   // a refused type stays on the type cell
        return true;
    case fk::Left:
    case fk::Return:
        leaveSteps();
        m_commit.editors().moveNext(g->fixedCols() + 1);
        return true;
    case fk::Insert:
    case 116:   // F5
        leaveSteps();
        // If leaving the cell asks the user to go back, the cell is entered again and neither the
        // new line nor the refresh is started.
        if (w.grid.mustGoBack)
            w.call_msfgMainEnterCell();
        else if (keyCode == fk::Insert && m_commit.editors().cmdAddProc)
            m_commit.editors().cmdAddProc();
        else if (keyCode == 116 && m_commit.editors().cmdRefreshProc)
            m_commit.editors().cmdRefreshProc();
        return true;
    case 113: {   // F2
        hideField();
        const int i = g->row() - 1;
        // The record's expense picks the side, and the cell receives the type last chosen from the
        // list on that side.
        const bool expense = i >= 0 && i < w.grid.lines.size() && w.grid.lines[i].out != 0;
        g->setText(expense ? s.lastOutType : s.lastInType);
        g->SetFocus();
        return true;
    }
    case 117:   // F6
        leaveSteps();
        if (m_commit.editors().cmdIpusProc)
            m_commit.editors().cmdIpusProc();
        return true;
    case 118:   // F7
        return true;
    default:
        return false;
    }
}

void TypeField::cmbTypes_Click()
{
    model::TracedProc p(QStringLiteral("cmbTypes_Click"), true);
    MainPublicState& s = w.state;
    if (s.suspend_cmbTypes_Click || !cmbTypes->currentItem())
        return;
    FlexGrid* g = w.msfgMain;
    const QString type = model::TrimType(cmbTypes->currentItem()->text());
    g->setText(type);
    // Remembers the choice separately for expense and income, for F2 to repeat. A row without a
    // record counts as income.
    const int i = g->row() - 1;
    if (i >= 0 && i < w.grid.lines.size() && w.grid.lines[i].out != 0)
        s.lastOutType = type;
    else
        s.lastInType = type;
    hideField();
    g->SetFocus();
}

void TypeField::cmbColors_Click()
{
    model::TracedProc p(QStringLiteral("cmbColors_Click"), true);
    MainPublicState& s = w.state;
    FlexGrid* g = w.msfgMain;
    if (s.suspend_cmbColors_Click || !w.grid.isLoaded || g->row() == 0)
        return;
    const int iLine = g->row() - 1;
    if (iLine < 0 || iLine >= w.grid.lines.size())
        return;
    lineRecord& line = w.grid.lines[iLine];
    const bool isNewLine = g->row() == g->rows() - 1 && w.grid.isThereNewLine;
    const QString name = w.cmbColors->currentText();
    const model::ClassificationModel& m = w.grid.classification;
    // The new line is not in the file yet, so its colour goes to the record alone, and the insert
    // stores it later. For a stored line the file comes first, so a refused update leaves memory
    // and cells unchanged.
    if (!isNewLine) {
        const platform::TableName table = w.grid.linesTable();
        try {
            w.state.cn->execute(QStringLiteral("UPDATE %1 set [memo] = ? WHERE id = ?").arg(table.sql()),
                                {name, line.id});
        } catch (const platform::DbError& e) {
            platform::msgBox(QStringLiteral("השינוי לא נשמר בקובץ: ") + model::dbFailureForUser(p.name(), e),
                             platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                             QStringLiteral("שגיאה"), false, &w);
            g->SetFocus();
            return;   // the line keeps its colour in memory and in the cells
        }
    }
    line.Memo = name;
    const int n = model::getColorNum(m, name);
    // A name that is not in the list is shown in black.
    const QColor value = n >= 0 && n < m.colorValues.size() ? m.colorValues[n] : QColor(0, 0, 0);
    // The last colour is the one shown in normal weight: with five colours, numbers 0 to 3 are
    // bold and 4 is not.
    const bool bold = n < m.nColors() - 1;
    const int cur = g->col();
    for (int c : {model::colDate, model::colConfirm, model::colDetail}) {
        int fore = platform::fromQColor(value);
        // A colour that is black or nearly so is turned to white in the current cell; the other
        // two cells of the row keep the real colour.
        if (platform::fromQColor(value) < 10 && c == cur)
            fore = 0xFFFFFF;
        g->setCellForeColor(g->row(), c, fore);
        g->setCellFontBold(g->row(), c, bold);
    }
    g->SetFocus();
}

bool TypeField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCombo && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        int code = 0;
        switch (k->key()) {
        case Qt::Key_Backspace: code = fk::Back; break;
        case Qt::Key_Delete: code = fk::Delete; break;
        case Qt::Key_Escape: code = fk::Escape; break;
        case Qt::Key_Down: code = fk::Down; break;
        case Qt::Key_Up: code = fk::Up; break;
        case Qt::Key_Left: code = fk::Left; break;
        case Qt::Key_Right: code = fk::Right; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: code = fk::Return; break;
        case Qt::Key_Insert: code = fk::Insert; break;
        case Qt::Key_F2: code = 113; break;
        case Qt::Key_F5: code = 116; break;
        case Qt::Key_F6: code = 117; break;
        case Qt::Key_F7: code = 118; break;
        default: break;
        }
        // Code 0 marks a key the field has no use for. Such keys, and those cmbTypes_KeyDown
        // declines, go on to the text box.
        if (code != 0 && cmbTypes_KeyDown(code, 0))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace maingrid
