/*
 * Runs the modal calculator: builds its keys, turns clicks and typed characters into CalcEngine
 * keys and shows what the engine reports. Clicks and keystrokes meet in press(), which feeds the
 * engine and then refreshes the display. The amount comes in through the shared state's calcValue
 * when the window is built, and goes back there when OK has a result. Arithmetic stays in the
 * engine; this code handles focus, key routing and the way the window closes.
 */
#include "mainwindow/frmCalc.h"

#include "model/Formats.h"

#include "model/MainPublicState.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mainwindow {

namespace {
const QColor calcBackColor(255, 255, 153);

// Window colours plain widgets and Base colours line edits, so both roles are set. Auto fill is
// needed for a child such as the Picture1 label to paint its own background instead of letting
// what lies below show through.
void paintBack(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, calcBackColor);
    p.setColor(QPalette::Base, calcBackColor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

frmCalc::frmCalc(MainPublicState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmCalc"));
    setWindowTitle(QStringLiteral("מחשבון"));
    setModal(true);
    setLayoutDirection(Qt::LeftToRight);

    auto* outer = new QVBoxLayout(this);
    auto* frameCenter = new QFrame(this);
    frameCenter->setObjectName(QStringLiteral("frameCenter"));
    outer->addWidget(frameCenter);
    auto* v = new QVBoxLayout(frameCenter);

    // Display row: the memory box and the display inside its border shape.
    auto* displayRow = new QHBoxLayout;
    m_txtMem = new QLineEdit(frameCenter);
    m_txtMem->setObjectName(QStringLiteral("txtMem"));
    m_txtMem->setReadOnly(true);
    // Neither box takes the focus, so clicking one leaves typing with Text1.
    m_txtMem->setFocusPolicy(Qt::NoFocus);
    m_txtMem->setFixedWidth(28);
    auto* shpBorder = new QFrame(frameCenter);
    shpBorder->setObjectName(QStringLiteral("shpBorder"));
    shpBorder->setFrameShape(QFrame::Box);
    shpBorder->setLineWidth(2);
    auto* borderLayout = new QHBoxLayout(shpBorder);
    borderLayout->setContentsMargins(2, 2, 2, 2);   // extends beyond txtNum by its border width
    m_txtNum = new QLineEdit(shpBorder);
    m_txtNum->setObjectName(QStringLiteral("txtNum"));
    m_txtNum->setReadOnly(true);
    m_txtNum->setFocusPolicy(Qt::NoFocus);
    // AlignAbsolute keeps the number at the right edge even if the layout direction is changed.
    m_txtNum->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    borderLayout->addWidget(m_txtNum);
    displayRow->addWidget(m_txtMem);
    displayRow->addWidget(shpBorder, 1);
    v->addLayout(displayRow);

    // Text1 holds the keyboard focus; Picture1 lies on it and hides it.
    auto* focusHolder = new QWidget(frameCenter);
    focusHolder->setFixedHeight(2);
    m_text1 = new QLineEdit(focusHolder);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(0, 0, 2, 2);
    auto* picture1 = new QLabel(focusHolder);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(m_text1->geometry());
    picture1->raise();
    paintBack(picture1);
    v->addWidget(focusHolder);

    // addKey() places its buttons in this grid, so it must exist before the first call.
    m_keys = new QGridLayout;
    v->addLayout(m_keys);
    using K = CalcEngine::Key;
    addKey("cmdMemClear", "MC", 0, 0)->setProperty("calcKey", int(K::MemClear));
    addKey("cmdBackspace", "->", 0, 1)->setProperty("calcKey", int(K::Backspace));
    addKey("cmdClearEntry", "CE", 0, 2)->setProperty("calcKey", int(K::ClearEntry));
    addKey("cmdClear", "C", 0, 3)->setProperty("calcKey", int(K::Clear));
    // No calcKey is set on the blank keys, so the connecting loop below passes them over and a
    // click on them does nothing.
    addKey("Command2", "   ", 0, 4);
    addKey("cmdMemRead", "MR", 1, 0)->setProperty("calcKey", int(K::MemRead));
    addKey("cmdDigit_7", "7", 1, 1);
    addKey("cmdDigit_8", "8", 1, 2);
    addKey("cmdDigit_9", "9", 1, 3);
    addKey("cmdDiv", "/", 1, 4)->setProperty("calcKey", int(K::Divide));
    addKey("cmdMemStore", "MS", 2, 0)->setProperty("calcKey", int(K::MemStore));
    addKey("cmdDigit_4", "4", 2, 1);
    addKey("cmdDigit_5", "5", 2, 2);
    addKey("cmdDigit_6", "6", 2, 3);
    addKey("cmdMult", "*", 2, 4)->setProperty("calcKey", int(K::Multiply));
    addKey("cmdMemAdd", "M+", 3, 0)->setProperty("calcKey", int(K::MemAdd));
    addKey("cmdDigit_1", "1", 3, 1);
    addKey("cmdDigit_2", "2", 3, 2);
    addKey("cmdDigit_3", "3", 3, 3);
    addKey("cmdSubt", "-", 3, 4)->setProperty("calcKey", int(K::Subtract));
    addKey("Command3", "   ", 4, 0);
    addKey("cmdDigit_0", "0", 4, 1);
    addKey("cmdPlusMinus", "-", 4, 2)->setProperty("calcKey", int(K::PlusMinus));
    addKey("cmdPoint", ".", 4, 3)->setProperty("calcKey", int(K::Point));
    addKey("cmdAdd", "+", 4, 4)->setProperty("calcKey", int(K::Add));
    addKey("Command4", "   ", 5, 0);
    addKey("cmdEquals", "=", 5, 4)->setProperty("calcKey", int(K::Equals));
    // Relies on the ten digit keys standing in order in the enum: cmdDigit_7 gets Digit0 + 7.
    for (int d = 0; d <= 9; ++d) {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("cmdDigit_%1").arg(d)))
            b->setProperty("calcKey", int(K::Digit0) + d);
    }
    // Must come after all calcKey properties are set, because a button without one is not
    // connected.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QVariant key = b->property("calcKey");
        if (!key.isValid())
            continue;
        connect(b, &QPushButton::clicked, this, [this, key] {
            // If Tab had moved the focus to OK or Cancel, a click on a key brings it back to
            // Text1.
            m_text1->setFocus();
            press(static_cast<CalcEngine::Key>(key.toInt()));
        });
    }

    auto* okRow = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("אישור"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("ביטול"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // With a default button QDialog would press it on Enter, but here Enter means equals. The
    // filter also lets digits and operators typed while OK or Cancel has the focus reach the
    // calculator.
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(this);
    }
    okRow->addWidget(cancel);
    okRow->addWidget(ok);
    outer->addLayout(okRow);
    connect(ok, &QPushButton::clicked, this, &frmCalc::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmCalc::cmdCancel_Click);

    m_text1->installEventFilter(this);
    // Comes last, since it uses the frame, both boxes and Text1 built above.
    Form_Load();
}

// Hands the button back so that the caller can attach its calcKey.
QPushButton* frmCalc::addKey(const QString& name, const QString& caption, int row, int col)
{
    // A key's caption ("M+", "->") is left-to-right text, also when the window around it is not.
    auto* b = new QPushButton(model::ltrText(caption), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this);
    m_keys->addWidget(b, row, col);
    return b;
}

void frmCalc::Form_Load()
{
    paintBack(this);
    if (auto* f = findChild<QWidget*>(QStringLiteral("frameCenter")))
        paintBack(f);
    paintBack(m_txtMem);
    m_txtMem->clear();
    m_engine.load(m_state.calcValue);
    refresh();
    m_text1->setFocus();
}

// The outcome is found in the state, not in a return value. This class sets calcCanceled to true
// but never back to false, so a caller that reads it afterwards must clear it before the call.
void frmCalc::run(MainPublicState& state, QWidget* parent)
{
    frmCalc dlg(state, parent);
    dlg.exec();
}

void frmCalc::press(CalcEngine::Key key)
{
    m_engine.press(key);
    refresh();
}

void frmCalc::refresh()
{
    m_txtNum->setText(m_engine.display());
    m_txtMem->setText(m_engine.memoryShown() ? QStringLiteral("M") : QString());
}

// Works on the typed text rather than key codes where it can, so the keypad and the main keyboard
// share one path. Every branch returns true, so unknown keys are swallowed too.
bool frmCalc::Form_KeyPress(QKeyEvent* e)
{
    m_text1->clear();
    using K = CalcEngine::Key;
    switch (e->key()) {
    // The typed minus is taken by subtraction, so changing the sign needs a key of its own.
    case Qt::Key_F9: press(K::PlusMinus); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: press(K::Equals); return true;
    case Qt::Key_Escape:
        // Cancel, as in every dialog: the field keeps its amount.
        cmdCancel_Click();
        return true;
    default: break;
    }
    const QString t = e->text();
    // Keys such as Shift or the arrows give no text and end here.
    if (t.size() != 1)
        return true;   // every other key does nothing
    const QChar ch = t.at(0);
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
        // The range test above admits the plain digits 0 to 9 alone, so the sum stays within the
        // digit keys: "7" gives Digit0 + 7.
        press(static_cast<K>(int(K::Digit0) + ch.digitValue()));
        return true;
    }
    switch (ch.unicode()) {
    case '.': press(K::Point); break;
    case '+': press(K::Add); break;
    case '-': press(K::Subtract); break;
    case '*': press(K::Multiply); break;
    case '/': press(K::Divide); break;
    case '=': press(K::Equals); break;
    default: break;
    }
    return true;
}

// Sees the keys of Text1, the calculator buttons, OK and Cancel before they do. Returning true
// from Form_KeyPress stops the event there, so a button or the dialog does not act on the same key
// again.
bool frmCalc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Tab moves between OK and Cancel and Space presses them; the window takes the rest.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
            return QDialog::eventFilter(watched, event);
        if (ke->key() == Qt::Key_Space && watched != m_text1)
            return QDialog::eventFilter(watched, event);
        return Form_KeyPress(ke);
    }
    return QDialog::eventFilter(watched, event);
}

// Catches keys that reach the window itself. The base class is not called, because QDialog would
// answer Escape with a plain reject() and calcCanceled would stay unset.
void frmCalc::keyPressEvent(QKeyEvent* event)
{
    Form_KeyPress(event);
}

void frmCalc::cmdOK_Click()
{
    // Equals runs first, so an operation typed without "=" is worked out before the value is
    // taken.
    const bool computed = m_engine.equals();
    refresh();
    // A refused division leaves no result: the amount stays as it was, as with Cancel.
    if (!computed) {
        cmdCancel_Click();
        return;
    }
    // The one place that writes calcValue; all other ways out leave the amount as it was.
    m_state.calcValue = m_engine.displayValue();
    accept();
}

void frmCalc::cmdCancel_Click()
{
    // Set here and not in reject(), because the close box also goes through reject() and must
    // leave the flag alone.
    m_state.calcCanceled = true;
    reject();
}

} // namespace mainwindow
