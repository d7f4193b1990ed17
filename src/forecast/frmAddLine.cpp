/*
 * Takes one typed line and writes it to a cash-flow file, either through the main window's
 * connection or through one of its own. load() has to succeed before the dialog is shown, because
 * it sets the connection, the table and m_target, which the checks and the defaults rely on. Each
 * field is read into dialogLine when it is left, and OK reads again those still marked as edited.
 * OK then checks the line, fills in what was left empty and hands it to addOneLine. Only after
 * that write is the caller told and the dialog accepted.
 */
#include "forecast/frmAddLine.h"

#include "forecast/TypeAheadField.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/FileLock.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shell/frmMain.h"
#include "model/Formats.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace forecast {

using platform::pixels;

namespace {
// Canonical paths make two spellings of one file equal, such as a link and its target. A path that
// does not exist gives an empty result, so two missing files are not taken for the same one.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

// Builds the controls only; no file is opened until load().
frmAddLine::frmAddLine(frmMain& window, const QString& filePath, quint32 hMsg, QWidget* owner)
    : QDialog(owner ? owner : &window), w(window), m_filePath(filePath), m_hMsg(hMsg)
{
    setObjectName(QStringLiteral("frmAddLine"));
    setWindowTitle(QStringLiteral("הוספת שורה"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    const QStringList headings{QStringLiteral("סיווג"), QStringLiteral("תאריך"), QStringLiteral("אסמכתא"),
                               QStringLiteral("פירוט"), QStringLiteral("הכנסה"), QStringLiteral("הוצאה"),
                               QStringLiteral("סוג")};
    for (int i = 0; i < 7; ++i) {
        lblCol[i] = new QLabel(headings[i], this);
        lblCol[i]->setObjectName(QStringLiteral("lblCol") + QString::number(i));
        // In a right-to-left dialog Qt mirrors AlignRight to the left edge; AlignAbsolute keeps
        // the text on the right.
        lblCol[i]->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        lblCol[i]->setAutoFillBackground(true);
        lblCol[i]->setStyleSheet(QStringLiteral("background-color: rgb(128,128,192); color: white;"));
    }
    // Each field gets the event filter, which notices when it is left, and is watched by m_edited,
    // which tells OK what to read again. A maxLength of 0 keeps Qt's own limit.
    auto addText = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
        if (maxLength)
            e->setMaxLength(maxLength);
        e->installEventFilter(this);
        m_edited.watch(e);
        return e;
    };
    txtKind = addText("txtKind", 3);
    txtDate = addText("txtDate", 0);
    txtConfirm = addText("txtConfirm", 50);
    txtDetails = addText("txtDetails", 100);
    txtIn = addText("txtIn", 0);
    txtOut = addText("txtOut", 0);
    typeField = new TypeAheadField({QStringLiteral("txtMyType"), QStringLiteral("txtCombo"),
                                    QStringLiteral("cmbTypes"), QStringLiteral("imgType"),
                                    QStringLiteral("Timer1")},
                                   this);
    typeField->display()->installEventFilter(this);
    setTabOrder(txtKind, txtDate);
    setTabOrder(txtDate, txtConfirm);
    setTabOrder(txtConfirm, txtDetails);
    setTabOrder(txtDetails, txtIn);
    setTabOrder(txtIn, txtOut);
    setTabOrder(txtOut, typeField->display());

    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // With autoDefault on, Enter in a field would press this button instead of moving to the next
    // field.
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmAddLine::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddLine::cmdCancel_Click);

    bindTypeField(typeField, m_target.classes, dialogLine);
    // The last type used is kept per side, so an expense line does not offer the type of the last
    // income. With no expense the income side is taken.
    typeField->lastValue = [this] { return dialogLine.out > 0 ? w.state.lastOutType : w.state.lastInType; };
    typeField->recordLast = [this](const QString& v) {
        (dialogLine.out != 0 ? w.state.lastOutType : w.state.lastInType) = v;
        dialogLine.Type = v;
    };
    connect(typeField, &TypeAheadField::committed, this, [this] { dialogLine.Type = typeField->bound(); });
    connect(typeField, &TypeAheadField::enterPressed, this, [this] { cmdOK->setFocus(); });

    const QScreen* screen = QGuiApplication::primaryScreen();
    // The layout counts in twips, 15 to a pixel: a screen 1024 pixels wide is 15360, which is also
    // the fallback without a screen.
    layOut(screen ? screen->geometry().width() * 15 : 15360);
}

frmAddLine::~frmAddLine() = default;

// The columns have fixed widths except the detail, which takes what the screen leaves. At 15360
// the others add up to 7570 and the margins to 2095, so the detail gets 5695. It is never below
// 2700, even if the dialog then grows wider than the screen. A width of exactly 12000, or 800
// pixels, uses the narrower columns.
void frmAddLine::layOut(int screenWidthTwips)
{
    const bool narrow = screenWidthTwips == 12000;
    int widths[7] = {500, 1120, narrow ? 1050 : 1350, 0, 1350, 1350, narrow ? 1500 : 1900};
    int others = 0;
    for (int i = 0; i < 7; ++i)
        others += widths[i];
    widths[3] = std::max(screenWidthTwips - 195 - 15 - 1350 - 185 - 270 - 80 - others, 2700);
    QWidget* fields[7] = {txtKind, txtDate, txtConfirm, txtDetails, txtIn, txtOut, typeField};
    int left = 30;
    // Placed from the left edge, so the type comes first and the kind ends up rightmost, as the
    // row reads right to left. Each field starts where the one before it ended: the type at 30,
    // the expense at 1930 when the type is 1900 wide.
    for (int i = 6; i >= 0; --i) {
        if (i < 6)
            left += widths[i + 1];
        lblCol[i]->setGeometry(pixels(left), pixels(30), pixels(widths[i]), pixels(240));
        fields[i]->setGeometry(pixels(left), pixels(30 + 240), pixels(widths[i]), pixels(270));
    }
    const int width = left + widths[0] + 200;
    // The two buttons sit on either side of the middle with 60 twips between them.
    const int cancelLeft = width / 2 - 975 - 30;
    cmdCancel->setGeometry(pixels(cancelLeft), pixels(855), pixels(975), pixels(375));
    cmdOK->setGeometry(pixels(cancelLeft + 975 + 60), pixels(855), pixels(975), pixels(375));
    setFixedSize(pixels(width), pixels(1380));
}

// For the open file the dialog borrows the window's connection; for another file it holds the file
// and opens its own. False leaves the dialog unfit to show, since m_target may be unfilled.
bool frmAddLine::load()
{
    model::TracedProc p(QStringLiteral("Form_Load of frmAddLine"));
    dialogLine = lineRecord();
    // emptyDate stands for no date typed yet; OK tests for this very value.
    dialogLine.Date = emptyDate;
    try {
        m_isOpenFile = w.state.cn && w.state.cn->isOpen() && sameFile(m_filePath, w.state.currentFilePath);
        if (m_isOpenFile) {
            cn = w.state.cn.get();
            tableName = w.grid.linesTable();
        } else {
            // The hold comes before the connection, so a file that cannot be held is not opened.
            m_hold = platform::holdForWriting(m_filePath);
            m_ownCn = std::make_unique<platform::Connection>();
            m_ownCn->openUserFile(m_filePath);
            cn = m_ownCn.get();
            tableName = QStringLiteral("dunmar");
        }
        m_target = readKindsAndTypes(*cn, tableName);
    } catch (const platform::DbError& e) {
        // A file coordinated elsewhere may well be readable, so the message says the line cannot
        // be added instead of blaming the reading.
        const bool coordinated = e.failure() == platform::DbFailure::CoordinatedElsewhere
                                 || e.failure() == platform::DbFailure::CoordinatedAndOpenElsewhere;
        platform::msgBox((coordinated ? QStringLiteral("לא ניתן להוסיף שורה לקובץ ") : QStringLiteral("לא ניתן לקרוא את הקובץ "))
                             + model::ltrText(m_filePath)
                             + (coordinated ? QStringLiteral(": ") : QStringLiteral(", ולכן לא תתווסף אליו שורה: "))
                             + model::dbFailureForUser(p.name(), e) + QLatin1Char('.'),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, platform::errorTitle, false, this);
        return false;
    }
    // Several reset lines only bring a warning; whether the file can take a line is decided by
    // addLineRefusal just below.
    if (m_target.resetLineCount > 1)
        platform::msgBox(resetLineCountMessage(m_target.resetLineCount), platform::MsgButtons::OK,
                         platform::MsgIcon::None, QString(), false, this);
    const QString refusal = addLineRefusal(m_target);
    if (!refusal.isEmpty()) {
        platform::msgBox(refusal, platform::MsgButtons::OK, platform::MsgIcon::Critical, platform::errorTitle, false, this);
        return false;
    }
    return true;
}

// The kinds, types and default types are those of the target file, which may differ from the file
// open in the main window. The lookups refer to m_target.classes without copying it, so a context
// must not outlive the dialog.
EntryContext frmAddLine::context() const
{
    EntryContext c;
    c.dialog = EntryDialog::AddLine;
    const model::ClassificationModel& cm = m_target.classes;
    c.typeIndex = [&cm](const QString& n) { return model::getTypeIndex(cm, n); };
    c.isKind = [&cm](const QString& k) { return model::isCategory(cm, k); };
    c.defaultIncomeType = m_target.targetInType;
    c.defaultExpenseType = m_target.targetOutType;
    return c;
}

EntryRow frmAddLine::entryRow() const
{
    return {const_cast<frmAddLine*>(this), txtKind, txtIn, txtOut, typeField};
}

// True only when the user answers No. A date equal to the reset date is asked about too; one after
// it passes silently.
bool frmAddLine::canceledBecauseAboveRed(const QDate& date, bool ask)
{
    model::TracedProc p(QStringLiteral("canceledBecauseAboveRed of frmAddLine"));
    if (!ask || date > m_target.ipusDate)
        return false;
    const auto answer = platform::msgBox(
        QStringLiteral(".השורה ") + QStringLiteral("החדשה ")
            + QStringLiteral("תהיה לפני שורת האיפוס. עדכון זה עלול לעדכן נתוני היסטוריה"),
        platform::MsgButtons::YesNo, platform::MsgIcon::Question, QStringLiteral("אזהרה"), false, this);
    return answer == platform::MsgResult::No;
}

bool frmAddLine::leaveField(QLineEdit* f)
{
    // A message shown while a field is being read can take the focus and bring a second leave in
    // here. The nested call reports success and does nothing, or the same text could be refused
    // twice.
    if (m_leaving)
        return true;
    m_leaving = true;
    bool ok = true;
    if (f == txtDate)
        ok = leaveDateField(this, f, dialogLine.Date, QStringLiteral("התאריך אינו חוקי"),
                            [this](const QDate& d) { return canceledBecauseAboveRed(d, true); });
    else if (f == txtIn || f == txtOut)
        ok = leaveAmountField(context(), entryRow(), f, dialogLine);
    else if (f == txtKind)
        ok = leaveKindField(context(), entryRow(), dialogLine);
    else if (f == txtConfirm)
        dialogLine.confirm = f->text();   // stored as typed: the values are bound
    else if (f == txtDetails)
        dialogLine.detail = f->text();
    // A refused field stays marked as edited, so OK reads it again and cannot write past it.
    if (ok)
        m_edited.settled(f);
    m_leaving = false;
    return ok;
}

// The row's neighbours: Enter and Left go on to the next field (to the left), Right goes back;
// an arrow moves only with the caret at the field's edge, as the table of fields says.
QWidget* frmAddLine::neighbour(QObject* field, int key, const QLineEdit* edit) const
{
    QWidget* row[7] = {txtKind, txtDate, txtConfirm, txtDetails, txtIn, txtOut, typeField->display()};
    int i = 0;
    while (i < 6 && row[i] != field)
        ++i;
    // Index 6 means the type field or something outside the row; neither is moved from here.
    if (i == 6)
        return nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return row[i + 1];
    // Where the caret must stand: the reference and the amounts hold left-to-right text.
    const bool ltrText = field == txtConfirm || field == txtIn || field == txtOut;
    // A selection counts from its start, so a wholly selected text behaves like a caret at
    // position 0.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = int(edit->text().size());
    // With "123" in the income field, Left moves on from position 0 and Right goes back from
    // position 3. In the detail, which runs right to left, the two positions change places.
    if (key == Qt::Key_Left && start == (ltrText ? 0 : end))
        return row[i + 1];
    // Right from the kind wraps round to the type field at the other end.
    if (key == Qt::Key_Right && start == (ltrText ? end : 0))
        return i == 0 ? row[6] : row[i - 1];
    return nullptr;
}

bool frmAddLine::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    // The type field's display is passed on untouched; its Enter reaches the dialog through
    // enterPressed.
    if (field == typeField->display())
        return QDialog::eventFilter(watched, event);
    // Goes before the key handling, so an event it takes cannot also move the focus. The result of
    // leaveField is dropped here, as the edited mark already carries a refusal over to OK.
    if (entryFieldEvent(entryRow(), field, event, [this](QLineEdit* f) { leaveField(f); },
                        [this] { pickKindInto(pickKindProc, entryRow(), dialogLine); },
                        [this](QLineEdit* f) { calculateInto(calculatorProc, EntryDialog::AddLine, f, m_edited); }))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool arrow = k->key() == Qt::Key_Left || k->key() == Qt::Key_Right;
        // Arrows held with Shift, Ctrl or Alt stay with the field for selecting or jumping by
        // words.
        if (!field || (arrow && k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            break;
        if (QWidget* next = neighbour(watched, k->key(), field)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// The checks run in a fixed order and the first that fails ends the click with nothing written.
// Defaults are filled in only after the amounts and the kind have passed.
void frmAddLine::cmdOK_Click()
{
    model::TracedProc p(QStringLiteral("cmdOK_Click of frmAddLine"), true);
    // What is shown is what is written: every field edited since it was left is read first.
    for (QLineEdit* f : {txtKind, txtDate, txtConfirm, txtDetails, txtIn, txtOut})
        if (m_edited.edited(f) && !leaveField(f))
            return;
    if (!typeField->commitPending())
        return;
    // Taken after the fields are read, since reading an amount can change the side. A line with
    // both amounts 0 counts as income.
    const bool income = dialogLine.out == 0;
    // Yes drops the whole line and No returns to the date; either way this click writes nothing.
    if (dialogLine.Date == emptyDate) {
        const auto answer = platform::msgBox(
            QStringLiteral("בשורה החדשה אין תאריך. האם ברצונך לבטל את הוספת השורה?"),
            platform::MsgButtons::YesNo, platform::MsgIcon::None, QStringLiteral("הוספת שורה"), true, this);
        if (answer == platform::MsgResult::Yes)
            cmdCancel_Click();
        else
            txtDate->setFocus();
        return;
    }
    if (const std::optional<AmountSide> zero =
            zeroAmountSide(txtIn->text(), txtOut->text(), txtKind->text(), dialogLine))
        return refuseEntry(this, zeroAmountMessage(*zero), *zero == AmountSide::Income ? txtIn : txtOut);
    // The kind's sign must match the side: "+5" with an expense is refused here, "-5" without one
    // just below.
    if (txtKind->text().startsWith(QLatin1Char('+')) && !income)
        return refuseEntry(this, incomeKindOnExpenseMessage, txtKind);
    if (txtKind->text().startsWith(QLatin1Char('-')) && income)
        return refuseEntry(this, expenseKindOnIncomeMessage, txtKind);
    // An empty kind gets the zero kind of its side, so the line written always has a sign.
    if (dialogLine.kind.isEmpty())
        dialogLine.kind = income ? QStringLiteral("+0") : QStringLiteral("-0");
    if (typeField->displayText().trimmed().isEmpty()) {
        dialogLine.Type = income ? m_target.targetInType : m_target.targetOutType;
        typeField->setBound(dialogLine.Type);
    }
    // The dialog has no colour field, so its lines all carry the "no colour" text.
    dialogLine.Memo = QStringLiteral("ללא צבע");
    try {
        const model::ResetMarkerMove moved = addOneLine(*cn, tableName, m_target, dialogLine);
        // The moved marker belongs to the file written, so the window takes it over only when that
        // is its own open file. In progMode 4 the window's values are left alone.
        if (m_isOpenFile && w.state.progMode != 4) {
            w.grid.ipusID = moved.ipusID;
            w.state.ipusDate = moved.ipusDate;
        }
    } catch (const platform::DbError& e) {
        // The dialog stays open with its connection and fields intact, so OK can be pressed again.
        refuseEntry(this, QStringLiteral("השורה לא נוספה לקובץ: ") + model::dbFailureForUser(p.name(), e), nullptr);
        return;
    }
    // The dialog's own connection is closed before the caller hears "closed" and may turn to the
    // file. For the open file m_ownCn is empty and the window's connection lives on; cn is cleared
    // because it may point to the one just destroyed.
    m_ownCn.reset();
    cn = nullptr;
    platform::Mailbox::sendText(m_hMsg, QStringLiteral("closed"));
    accept();
}

// Nothing is mailed here, so the caller receives "closed" only after a line was written.
void frmAddLine::cmdCancel_Click()
{
    reject();
}

} // namespace forecast
