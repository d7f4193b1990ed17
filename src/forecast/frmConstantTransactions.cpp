/*
 * Collects the definition of a repeating transaction and turns it into a series of dated lines in
 * the open file. Fields are read by leaveField as the user leaves them: texts go into dialogLine,
 * dates into their own members, and amounts and the percent are also kept as typed figures. OK
 * reads what is still pending, checks it, fills in defaults and calls addLines. That method packs
 * everything into one definition, has recurringLines expand it and writes the result in one call.
 * Only after a successful write does the dialog close and the main grid reload.
 */
#include "forecast/frmConstantTransactions.h"

#include "forecast/EntryRowActions.h"
#include "forecast/RecurringExpansion.h"
#include "forecast/TypeAheadField.h"
#include "model/AmountText.h"
#include "model/ClassificationModel.h"
#include "model/Formats.h"
#include "model/Trace.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shell/Settling.h"
#include "shell/frmMain.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace forecast {

using platform::pixels;

namespace {
// Serves both as an entry of the colour list and as the default, so the two must stay the same
// text.
const QString noColor = QStringLiteral("ללא צבע");
const QString monthJump = QStringLiteral("חודש");

QString trimmed(const QString& s)
{
    return s.trimmed();
}
} // namespace

frmConstantTransactions::frmConstantTransactions(frmMain& window) : QDialog(&window), w(window)
{
    setObjectName(QStringLiteral("frmConstantTransactions"));
    setWindowTitle(QStringLiteral("הכנסת רשומות לתאריכים"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(pixels(5130), pixels(6045));
    const model::ClassificationModel& cm = w.grid.classification;

    auto* heading = new QLabel(QStringLiteral("הכנסת פעולות קבועות"), this);
    heading->setObjectName(QStringLiteral("Label2"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    heading->setGeometry(pixels(405), pixels(225), pixels(4215), pixels(375));
    const QStringList captions{QStringLiteral("סיווג:"), QStringLiteral("מתאריך:"), QStringLiteral("בקפיצות:"),
                               QStringLiteral("אסמכתא:"), QStringLiteral("פרטים:"), QStringLiteral("הכנסה:"),
                               QStringLiteral("הוצאה:"), QStringLiteral("סוג:"), QStringLiteral("הדגשה:"),
                               QStringLiteral("שינוי באחוזים:"), QStringLiteral("שורת צפי:"),
                               QStringLiteral("לשמור במאגר")};
    // One top for each caption, in the same order; the loop runs by the number of captions, so a
    // new caption needs its own entry here.
    const int captionTops[] = {960, 1350, 1725, 2115, 2505, 2895, 3270, 3660, 4050, 4440, 4860, 5235};
    for (int i = 0; i < captions.size(); ++i) {
        auto* l = new QLabel(captions[i], this);
        l->setGeometry(pixels(3630), pixels(captionTops[i]), pixels(1320), pixels(285));
    }
    auto* untilLabel = new QLabel(QStringLiteral("עד תאריך:"), this);
    untilLabel->setGeometry(pixels(1350), pixels(1350), pixels(900), pixels(285));

    txtKind = addText("txtKind", 2985, 960, 570, 3);
    // The date fields show a whole date, "01/01/2026", with the field's frame and margins.
    txtFromDate = addText("txtFromDate", 2337, 1350, 1230);
    txtToDate = addText("txtToDate", 90, 1350, 1230);
    chkEndOfMonth = new QCheckBox(this);
    chkEndOfMonth->setObjectName(QStringLiteral("chkEndOfMonth"));
    chkEndOfMonth->setGeometry(pixels(60), pixels(1695), pixels(420), pixels(255));
    auto* eom = new QLabel(QStringLiteral("סוף חודש"), this);
    eom->setObjectName(QStringLiteral("Label1"));
    eom->setStyleSheet(QStringLiteral("color: blue;"));
    eom->setGeometry(pixels(435), pixels(1680), pixels(870), pixels(255));

    jumpField = new TypeAheadField({QStringLiteral("txtJump"), QStringLiteral("txtComboJump"),
                                    QStringLiteral("cmbJumps"), QStringLiteral("imgJump"),
                                    QStringLiteral("TimerJump")},
                                   this);
    jumpField->setGeometry(pixels(2220), pixels(1725), pixels(1095 + 285), pixels(285));
    txtConfirm = addText("txtConfirm", 1884, 2115, 1695, 50);
    txtDetails = addText("txtDetails", 1404, 2505, 2175, 100);
    // The amount and percent fields show every digit typed: as wide as their rows allow.
    txtIn = addText("txtIn", 90, 2895, 3501);
    txtOut = addText("txtOut", 90, 3270, 3501);
    typeField = new TypeAheadField({QStringLiteral("txtMyType"), QStringLiteral("txtCombo"),
                                    QStringLiteral("cmbTypes"), QStringLiteral("imgType"),
                                    QStringLiteral("Timer1")},
                                   this);
    typeField->setGeometry(pixels(1140), pixels(3660), pixels(2175 + 285), pixels(300));
    colorField = new TypeAheadField({QStringLiteral("txtColor"), QStringLiteral("txtComboColor"),
                                     QStringLiteral("cmbColors"), QStringLiteral("imgColor"),
                                     QStringLiteral("TimerColor")},
                                    this);
    colorField->setGeometry(pixels(2235), pixels(4050), pixels(1095 + 285), pixels(300));
    txtChangeInPercents = addText("txtChangeInPercents", 90, 4440, 3501);
    chkTzefiLine = new QCheckBox(this);
    chkTzefiLine->setObjectName(QStringLiteral("chkTzefiLine"));
    chkTzefiLine->setGeometry(pixels(3135), pixels(4860), pixels(450), pixels(255));
    chkSaveInDB = new QCheckBox(this);
    chkSaveInDB->setObjectName(QStringLiteral("chkSaveInDB"));
    chkSaveInDB->setGeometry(pixels(3090), pixels(5235), pixels(495), pixels(255));
    // Saving the definition is on unless the user unticks it; OK carries the tick into the
    // definition.
    chkSaveInDB->setChecked(true);
    // The boxes are filtered only so that Enter moves on from them, as it does in the text fields.
    for (QCheckBox* c : {chkEndOfMonth, chkTzefiLine, chkSaveInDB})
        c->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter steps through the fields here, so neither button may take it as a press.
    cmdOK->setAutoDefault(false);
    cmdOK->setGeometry(pixels(2603), pixels(5625), pixels(975), pixels(375));
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(pixels(1553), pixels(5625), pixels(975), pixels(375));
    connect(cmdOK, &QPushButton::clicked, this, &frmConstantTransactions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmConstantTransactions::cmdCancel_Click);

    // The type field lists the types of the line's side.
    bindTypeField(typeField, cm, dialogLine);
    // The last type is remembered separately for incomes and expenses, and the side is judged when
    // the value is asked for, not when this is set up.
    typeField->lastValue = [this] { return dialogLine.out > 0 ? w.state.lastOutType : w.state.lastInType; };
    typeField->recordLast = [this](const QString& v) {
        (dialogLine.out != 0 ? w.state.lastOutType : w.state.lastInType) = v;
        dialogLine.Type = v;
    };
    connect(typeField, &TypeAheadField::committed, this, [this] { dialogLine.Type = typeField->bound(); });
    // The three type-ahead fields announce Enter by this signal, so their next stops are set here
    // and not in eventFilter: type to colour, colour to percent, step to reference.
    connect(typeField, &TypeAheadField::enterPressed, this, [this] { colorField->display()->setFocus(); });

    const QStringList colors{QStringLiteral("אדום"), QStringLiteral("סגול"), QStringLiteral("ירוק"), noColor};
    // An empty field opens the list on its first entry; a text not in the list gives -1, which is
    // no entry.
    colorField->itemsFor = [colors](const QString& shown, int* preselected) {
        *preselected = shown.isEmpty() ? 0 : int(colors.indexOf(shown));
        return colors;
    };
    colorField->trimItem = trimmed;
    // The list is closed: a colour outside these four is refused with the message below.
    colorField->isAllowed = [colors](const QString& v) { return colors.contains(v); };
    colorField->refusedMessage = QStringLiteral("הצבע שמילאת אינו חוקי");
    colorField->lastValue = [this] { return w.state.lastColor; };
    colorField->recordLast = [this](const QString& v) {
        w.state.lastColor = v;
        dialogLine.Memo = v;
    };
    connect(colorField, &TypeAheadField::committed, this, [this] { dialogLine.Memo = colorField->bound(); });
    connect(colorField, &TypeAheadField::enterPressed, this, [this] { txtChangeInPercents->setFocus(); });

    // These names go as they are into the definition, and recurringLines must know each of them. A
    // name added here alone would end in its refusal in addLines.
    const QStringList jumps{QStringLiteral("יום"), QStringLiteral("שבוע"), monthJump,
                            QStringLiteral("חודשיים"), QStringLiteral("רבעון")};
    jumpField->itemsFor = [jumps](const QString& shown, int* preselected) {
        *preselected = shown.isEmpty() ? 0 : int(jumps.indexOf(shown));
        return jumps;
    };
    jumpField->trimItem = trimmed;
    jumpField->isAllowed = [jumps](const QString& v) { return jumps.contains(v); };
    jumpField->refusedMessage = QStringLiteral("גודל הקפיצה שמילאת אינו חוקי");
    jumpField->lastValue = [this] { return w.state.lastJump; };
    jumpField->recordLast = [this](const QString& v) {
        w.state.lastJump = v;
        theJump = v;
    };
    // theJump is what the definition uses, so it has to follow every committed change of the
    // field.
    connect(jumpField, &TypeAheadField::committed, this, [this] { theJump = jumpField->bound(); });
    connect(jumpField, &TypeAheadField::enterPressed, this, [this] { txtConfirm->setFocus(); });

    // A new definition steps by a month and starts empty.
    jumpField->setBound(monthJump);
    theJump = monthJump;
    dialogLine = lineRecord();
}

// Positions and widths are in twips, and the height is the same for all. The watch on m_edited is
// what lets leaveField skip a field that was not edited; a field made without it would break that
// test.
QLineEdit* frmConstantTransactions::addText(const char* name, int left, int top, int width, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    e->setGeometry(pixels(left), pixels(top), pixels(width), pixels(285));
    if (maxLength)
        e->setMaxLength(maxLength);
    e->installEventFilter(this);
    m_edited.watch(e);
    return e;
}

// Kinds, types and defaults come from the open file's grid and state, as the series is written to
// that file. The lookups hold a reference to the grid's classification, so the context is built
// anew for each use and not stored.
EntryContext frmConstantTransactions::context() const
{
    const model::ClassificationModel& cm = w.grid.classification;
    EntryContext c;
    c.dialog = EntryDialog::Recurring;
    c.typeIndex = [&cm](const QString& n) { return model::getTypeIndex(cm, n); };
    c.isKind = [&cm](const QString& k) { return model::isCategory(cm, k); };
    c.defaultIncomeType = w.state.defaultInType;
    c.defaultExpenseType = w.state.defaultOutType;
    return c;
}

void frmConstantTransactions::refuse(const QString& message, QWidget* focus)
{
    refuseEntry(this, message, focus);
}

// No check against the reset date is attached here; addLines asks about it once, for the start
// date only.
bool frmConstantTransactions::leaveDate(QLineEdit* field, QDate& value, const QString& message)
{
    return leaveDateField(this, field, value, message);
}

// Returns false only when the field's text was refused. OK calls it for every field, and those not
// edited pass at once with the value they had.
bool frmConstantTransactions::leaveField(QLineEdit* f)
{
    // A field the user did not edit since it was last left keeps what it read then.
    if (m_leaving || !m_edited.edited(f))
        return true;
    // Messages shown below can move the focus and bring another leave in; the flag turns that one
    // away until this one is done.
    m_leaving = true;
    bool ok = true;
    const EntryContext ctx = context();
    if (f == txtFromDate) {
        ok = leaveDate(f, theFromDate, QStringLiteral("תאריך ההתחלה אינו חוקי"));
    } else if (f == txtToDate) {
        ok = leaveDate(f, theToDate, QStringLiteral("תאריך הסיום אינו חוקי"));
    } else if (f == txtIn || f == txtOut) {
        // The typed figure is kept beside the amount in dialogLine because the series is worked
        // out from the figure. If entering an expense switches the side, the income figure is
        // cleared, so the definition does not carry both.
        AmountLeave left;
        ok = leaveAmountField(ctx, entryRow(), f, dialogLine, &left);
        if (ok) {
            (f == txtIn ? m_inFigure : m_outFigure) = left.figure;
            if (left.sideChanged)
                (f == txtIn ? m_outFigure : m_inFigure).clear();
        }
    } else if (f == txtKind) {
        ok = leaveKindField(ctx, entryRow(), dialogLine);
    } else if (f == txtChangeInPercents) {
        // An empty percent is valid and means 0, so it is handled before the figure. A text that
        // is no plain decimal is refused, and the earlier percent stays in force.
        const QString t = f->text().trimmed();
        const std::optional<QString> figure = model::plainDecimalText(t);
        if (t.isEmpty()) {
            theChangeInPercents = 0;
            m_percentFigure.clear();
        } else if (figure) {
            theChangeInPercents = model::sumFromText(t);
            m_percentFigure = *figure;
            // The field is rewritten from the figure just read, so what is shown and what the
            // series uses agree.
            f->setText(figureFieldText(*figure));
        } else {
            refuse(QStringLiteral("המספר בשדה השינוי באחוזים אינו חוקי"), f);
            ok = false;
        }
    } else if (f == txtConfirm) {
        dialogLine.confirm = f->text();   // stored as typed: the values are bound
    } else if (f == txtDetails) {
        dialogLine.detail = f->text();
    }
    // Comes after any rewriting of the text above. A refused field skips it and is read again by
    // the next leave or by OK.
    if (ok)
        m_edited.settled(f);
    // a figure longer than its field shows its first digits, the ones that weigh most: the
    // cursor at the text's left end (a negative one is laid out right to left, its minus there)
    if (ok && (f == txtIn || f == txtOut || f == txtChangeInPercents))
        f->setCursorPosition(f->text().isRightToLeft() ? int(f->text().size()) : 0);
    m_leaving = false;
    return ok;
}

void frmConstantTransactions::doKindDlg(const QString&)
{
    pickKindInto(pickKindProc, entryRow(), dialogLine);
}

void frmConstantTransactions::openCalculator(QLineEdit* field)
{
    calculateInto(calculatorProc, EntryDialog::Recurring, field, m_edited);
}

EntryRow frmConstantTransactions::entryRow()
{
    return {this, txtKind, txtIn, txtOut, typeField};
}

bool frmConstantTransactions::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Runs first, so an event it takes does not reach the Enter steps below. A refusal by
    // leaveField is not lost although its result is dropped: the field stays marked as edited.
    if (entryFieldEvent(entryRow(), field, event, [this](QLineEdit* f) { leaveField(f); },
                        [this] { doKindDlg(txtKind->text()); }, [this](QLineEdit* f) { openCalculator(f); }))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        // Enter walks the form from top to bottom and from the last box back to the kind; it does
        // not reach the OK button. The chain passes through the type-ahead fields, which continue
        // it by their own signals.
        QWidget* next = nullptr;
        if (watched == txtKind)
            next = txtFromDate;
        else if (watched == txtFromDate)
            next = txtToDate;
        else if (watched == txtToDate)
            next = chkEndOfMonth;
        else if (watched == chkEndOfMonth)
            next = jumpField->display();
        else if (watched == txtConfirm)
            next = txtDetails;
        else if (watched == txtDetails)
            next = txtIn;
        else if (watched == txtIn)
            next = txtOut;
        else if (watched == txtOut)
            next = typeField->display();
        else if (watched == txtChangeInPercents)
            next = chkTzefiLine;
        else if (watched == chkTzefiLine)
            next = chkSaveInDB;
        else if (watched == chkSaveInDB)
            next = txtKind;
        if (next) {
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

// Each failed check returns at once with the focus on the field to mend, so the later steps can
// rely on the earlier ones. The fields come first because the sides, dates and defaults below are
// judged from what they leave behind.
void frmConstantTransactions::cmdOK_Click()
{
    model::TracedProc p(QStringLiteral("cmdOK_Click"), true);
    // What is shown is what is written: every field edited since it was left is read first.
    for (QLineEdit* f : {txtKind, txtFromDate, txtToDate, txtConfirm, txtDetails, txtIn, txtOut,
                         txtChangeInPercents})
        if (!leaveField(f))
            return;
    // A text still pending in a list field is settled here; if one is refused, the click ends
    // before any check of the line.
    for (TypeAheadField* t : {typeField, colorField, jumpField})
        if (!t->commitPending())
            return;
    // the numbers typed decide, not their agorot: 0.004 growing by 1000 % is an income
    const bool hasIncome = !model::plainDecimalIsZero(m_inFigure);
    // The absence of an expense makes the line an income, even when there is no income figure
    // either. That case gives income true and hasIncome false, and the check further down then
    // asks for an amount.
    const bool income = model::plainDecimalIsZero(m_outFigure);
    if (theFromDate == emptyDate)
        return refuse(QStringLiteral("יש למלא תאריך התחלה"), txtFromDate);
    if (theToDate == emptyDate)
        return refuse(QStringLiteral("יש למלא תאריך סיום"), txtToDate);
    // Equal dates pass, so a series may cover a single day.
    if (theFromDate > theToDate)
        return refuse(QStringLiteral("תאריך ההתחלה מאוחר מתאריך הסיום"), txtFromDate);
    // A kind typed as "+3" cannot go with an expense, nor "-3" with an income; an empty kind
    // passes both tests and gets its default below.
    if (txtKind->text().startsWith(QLatin1Char('+')) && !income)
        return refuse(incomeKindOnExpenseMessage, txtKind);
    if (txtKind->text().startsWith(QLatin1Char('-')) && income)
        return refuse(expenseKindOnIncomeMessage, txtKind);
    if (!hasIncome && income)
        return refuse(QStringLiteral("יש למלא סכום בהכנסה או בהוצאה"), txtIn);
    // Filled in only now, after the side is certain: "+0" for an income, "-0" for an expense.
    if (dialogLine.kind.isEmpty())
        dialogLine.kind = income ? QStringLiteral("+0") : QStringLiteral("-0");
    // The default type goes to the field as well as the line, so the form shows what will be
    // written if it stays open.
    if (typeField->displayText().trimmed().isEmpty()) {
        dialogLine.Type = income ? w.state.defaultInType : w.state.defaultOutType;
        typeField->setBound(dialogLine.Type);
    }
    if (colorField->displayText().trimmed().isEmpty()) {
        colorField->setBound(noColor);
        dialogLine.Memo = noColor;
        // The default colour also becomes the last one used, unlike the default type, which leaves
        // the remembered types alone.
        w.state.lastColor = noColor;
    }
    // A step the user has emptied is not replaced by the month; the series cannot be built without
    // one.
    if (jumpField->displayText().trimmed().isEmpty())
        return refuse(QStringLiteral("יש למלא גודל קפיצה"), jumpField->display());
    // The three boxes are read only here, so ticking them has no effect before OK.
    dialogLine.isTzefi = chkTzefiLine->isChecked();
    isEndOfMonth = chkEndOfMonth->isChecked();
    mustSaveInDB = chkSaveInDB->isChecked();
    addLines();
}

// Expects the checked and completed values OK leaves in the members. Everything that can stop the
// series, whether a question or a limit, comes before the write, and each such return leaves the
// dialog open.
void frmConstantTransactions::addLines()
{
    model::TracedProc p(QStringLiteral("addLines"));
    // A start on the reset date itself passes without a question. An earlier one needs the user's
    // OK, and Cancel goes back to the form.
    if (theFromDate < w.state.ipusDate) {
        const auto answer = platform::msgBox(QStringLiteral("תאריך ההתחלה שמילאת מוקדם מתאריך האיפוס"),
                                             platform::MsgButtons::OKCancel, platform::MsgIcon::None,
                                             QStringLiteral("אזהרה"), false, this);
        if (answer != platform::MsgResult::OK)
            return;
    }
    RecurringDefinition def;
    def.kind = dialogLine.kind;
    def.confirm = dialogLine.confirm;
    def.detail = dialogLine.detail;
    // The figures go in as typed and not as dialogLine's amounts: 0.004 rounded to whole agorot
    // would be 0, and no percentage makes 0 grow.
    def.in = m_inFigure;
    def.out = m_outFigure;
    def.changeInPercents = m_percentFigure;
    // The definition carries the type as a number, looked up from its name in the open file's
    // classification.
    def.typeNum = model::GetTypeBigIndex(w.grid.classification, dialogLine.Type);
    def.memo = dialogLine.Memo;
    def.isTzefi = dialogLine.isTzefi;
    def.fromDate = theFromDate;
    def.toDate = theToDate;
    def.jump = theJump;
    def.endOfMonth = isEndOfMonth;
    def.saveInDB = mustSaveInDB;
    const std::optional<RecurringSeries> series = recurringLines(def);
    // No series means that the step's name was not accepted; nothing has been written by then.
    if (!series) {
        platform::msgBox(QStringLiteral("wrong jump"), platform::MsgButtons::OK, platform::MsgIcon::None,
                         QStringLiteral("דונמר"), false, this);
        return;
    }
    // A line past the largest amount kept refuses the whole series before anything is written;
    // the dialog stays open to mend the amount, the percent or the dates.
    if (series->pastBound)
        return refuse(pastBoundMessage(*series->pastBound), txtChangeInPercents);
    // The question comes only above the limit; a series of exactly that many lines is written
    // without asking.
    if (series->lines.size() > recurringLinesWithoutAsking) {
        // No writes nothing and leaves the dialog open to correct the dates or the step.
        if (platform::msgBox(manyRecurringLinesQuestion(series->lines.size()), platform::MsgButtons::YesNoDefaultNo,
                             platform::MsgIcon::Question, QStringLiteral("אזהרה"), true, this)
            != platform::MsgResult::Yes)
            return;
    }
    // The main grid shows the lines once they are written and read back.
    const shell::RefreshAhead reloadAhead(w);
    // A long series takes a while to write and to read back into the grid.
    const platform::BusyCursor busy(true);
    // The same definition and series go to the write, so the lines written are those that were
    // checked and counted above. On failure the form stays open with its values for another try.
    try {
        writeRecurringLines(*w.state.cn, w.grid.tableName, def, *series);
    } catch (const platform::DbError& e) {
        refuse(QStringLiteral("התנועות הקבועות לא נוספו, והקובץ לא שונה: ") + model::dbFailureForUser(p.name(), e),
               nullptr);
        return;
    }
    // The dialog is accepted before the reload, so it is already closed when the grid is read
    // back. The two guard objects above last until this method ends and so cover the reload too.
    accept();
    if (cmdRefreshProc)
        cmdRefreshProc();
}

void frmConstantTransactions::cmdCancel_Click()
{
    // A cancelled dialog leaves an empty kind in dialogLine, while its other values stay as they
    // were read.
    dialogLine.kind.clear();
    reject();
}

} // namespace forecast
