#pragma once
// The calculator window "מחשבון": opened modally by amount fields. It starts with calcValue,
// and OK hands the result back in calcValue (after a refused division OK acts as Cancel);
// Cancel sets calcCanceled; the close box changes neither. Keys: digits (main keyboard and
// keypad), ".", "+", "-", "*", "/", F9 sign, Enter and "=" equals, Esc Cancel.
//
// Controls by objectName: frameCenter, txtNum (display), txtMem ("M"), Picture1, Text1 (holds
// the focus), shpBorder, cmdDigit_0 .. cmdDigit_9, cmdPoint, cmdPlusMinus, cmdAdd, cmdSubt,
// cmdMult, cmdDiv, cmdEquals, cmdClear, cmdClearEntry, cmdBackspace, cmdMemClear, cmdMemRead,
// cmdMemStore, cmdMemAdd, cmdOK, cmdCancel, Command2, Command3, Command4.
#include "mainwindow/CalcEngine.h"

#include <QDialog>

class QGridLayout;
class QLineEdit;
class QPushButton;
struct MainPublicState;

namespace mainwindow {

class frmCalc : public QDialog {
    Q_OBJECT
public:
    explicit frmCalc(MainPublicState& state, QWidget* parent = nullptr);

    // The opening protocol's middle step: shows the calculator modally; returns when it closes.
    static void run(MainPublicState& state, QWidget* parent);

    const CalcEngine& engine() const { return m_engine; }

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    bool Form_KeyPress(QKeyEvent* event);   // true when the key was the calculator's
    void press(CalcEngine::Key key);
    void refresh();
    QPushButton* addKey(const QString& name, const QString& caption, int row, int col);

    MainPublicState& m_state;
    CalcEngine m_engine;
    QLineEdit* m_txtNum = nullptr;
    QLineEdit* m_txtMem = nullptr;
    QLineEdit* m_text1 = nullptr;
    QGridLayout* m_keys = nullptr;
};

} // namespace mainwindow
