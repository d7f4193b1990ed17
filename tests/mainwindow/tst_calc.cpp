// The calculator: key sequences, the 12-character display, memory, division by zero, and the
// window's exchange through calcValue / calcCanceled.
#include "model/MainPublicState.h"
#include "mainwindow/CalcEngine.h"
#include "mainwindow/frmCalc.h"
#include "support/DrawnTexts.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using mainwindow::CalcEngine;
using mainwindow::frmCalc;

// Drives the calculator on two levels: key strings typed straight into a CalcEngine, and mouse and
// key events sent to a frmCalc built on a MainPublicState. The dialog starts from calcValue, and
// the tests then read calcValue, calcCanceled and the dialog's result code to see what went back
// to the caller. Qt Test runs a slot once per row of the slot that has the same name plus "_data".
// The calculator's memory outlives a single engine, so the memory tests clear it before they rely
// on its content.
class TstCalc : public QObject {
    Q_OBJECT
private slots:
    void keySequences_data();
    void keySequences();
    void divisionByZero_data();
    void divisionByZero();
    void memoryKeys();
    void memoryLastsAcrossOpenings();
    void okHandsBackResult();
    void okAfterDivisionByZeroKeepsTheValue();
    void cancelAndCloseBox();
    void keyboardEnterComputesEscCancels();
    void keyboardDigitsAndOperators();
    void keyCaptionsReadLeftToRight_data();
    void keyCaptionsReadLeftToRight();
};

// Each character of "keys" is one key. Besides digits, point and operators, "~" changes the sign,
// "C" clears everything, "E" clears the entry and "<" is backspace.
void TstCalc::keySequences_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");

    QTest::newRow("start value shown") << 100.0 << "" << "100";
    QTest::newRow("100 * 1.17") << 100.0 << "*1.17=" << "117";
    // The sum has to wait for the product: 3*4 is 12, then 2+12 is 14. Strict left-to-right
    // working would give 20.
    QTest::newRow("precedence add then mul") << 0.0 << "2+3*4=" << "14";
    QTest::newRow("precedence mul then add") << 0.0 << "2*3+4=" << "10";
    // The second operator takes the place of the first, so this is 2*3 and not 2+0*3.
    QTest::newRow("operator replaced") << 0.0 << "2+*3=" << "6";
    QTest::newRow("subtract chain") << 0.0 << "10-3-2=" << "5";
    QTest::newRow("mul then subtract") << 0.0 << "10-2*3=" << "4";
    QTest::newRow("divide chain") << 0.0 << "12/4/3=" << "1";
    // The second "+" works out the pending 2+3 and shows it before any further operand is typed.
    QTest::newRow("intermediate sum shown") << 0.0 << "2+3+" << "5";
    QTest::newRow("intermediate product shown") << 0.0 << "2*3*" << "6";
    QTest::newRow("zero replaced by digit") << 0.0 << "05" << "5";
    QTest::newRow("leading zeros dropped by equals") << 0.0 << "007=" << "7";
    QTest::newRow("trailing point dropped by equals") << 0.0 << "5.=" << "5";
    QTest::newRow("12 characters max") << 0.0 << "1234567890123" << "123456789012";
    QTest::newRow("point counts toward 12") << 0.0 << "12345.6789012" << "12345.678901";
    // The limit stops digits but not the point: after twelve digits the point still goes in,
    // making thirteen characters.
    QTest::newRow("point past 12 still appended") << 0.0 << "123456789012." << "123456789012.";
    QTest::newRow("second point ignored") << 0.0 << "1.2.3" << "1.23";
    QTest::newRow("point starts 0.") << 0.0 << ".5" << "0.5";
    QTest::newRow("sign change") << 0.0 << "5~" << "-5";
    QTest::newRow("sign change twice") << 0.0 << "5~~" << "5";
    QTest::newRow("sign change ignores 0") << 0.0 << "0~" << "0";
    // The point alone gives "0.", whose value is still zero, so no minus sign appears.
    QTest::newRow("sign change ignores 0.") << 0.0 << ".~" << "0.";
    QTest::newRow("negative operand") << 0.0 << "3~*2=" << "-6";
    QTest::newRow("clear") << 0.0 << "5+3C" << "0";
    QTest::newRow("clear drops pending add") << 0.0 << "5+3C4=" << "4";
    // Only the 3 is dropped and "5+" stays pending, so 4 gives 9. With "C" in the row above, the 5
    // goes too and the result is 4.
    QTest::newRow("clear entry keeps pending") << 0.0 << "5+3E4=" << "9";
    QTest::newRow("backspace") << 0.0 << "123<" << "12";
    // Deleting the last digit leaves an entry that counts as 0, so the sum is 0+2.
    QTest::newRow("backspace to empty reads 0") << 0.0 << "1<+2=" << "2";
    QTest::newRow("backspace not on result") << 0.0 << "2+3=<" << "5";
    // The 12-character limit holds for typed entry, not for results: this one is 17 characters
    // long.
    QTest::newRow("fifteen significant digits") << 0.0 << "1/3=" << "0.333333333333333";
    // In binary doubles .1+.2 is 0.30000000000000004; rounding to fifteen significant digits
    // brings back 0.3.
    QTest::newRow("sums without float noise") << 0.0 << ".1+.2=" << "0.3";
    QTest::newRow("typing after result starts new number") << 0.0 << "2+3=7" << "7";
    QTest::newRow("equals on start value") << 42.5 << "=" << "42.5";
    QTest::newRow("operator on start value") << 42.0 << "+8=" << "50";
}

void TstCalc::keySequences()
{
    QFETCH(double, start);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    testsupport::ScriptedResponder responder;
    CalcEngine e;
    e.load(start);
    e.type(keys);
    QCOMPARE(e.display(), display);
    // None of these sequences may raise a message box; a stray one would be recorded by the
    // responder.
    QVERIFY(responder.shown().isEmpty());
}

void TstCalc::divisionByZero_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("thenKeys");
    QTest::addColumn<QString>("thenDisplay");

    // The failed division leaves "8/" pending, and the next digit replaces the shown 0: typing 2
    // and "=" computes 8/2, which is 4.
    QTest::newRow("8/0=") << "8/0=" << "0" << 1 << "2=" << "4";
    // The second "=" tries the same division again, hence two messages.
    QTest::newRow("8/0= twice") << "8/0==" << "0" << 2 << "" << "0";
    // The "+" is not taken when the division before it fails. "8/" is still pending, so "4=" gives
    // 8/4, which is 2.
    QTest::newRow("8/0+ keeps state") << "8/0+" << "0" << 1 << "4=" << "2";
    QTest::newRow("8/0* keeps state") << "8/0*" << "0" << 1 << "4=" << "2";
    QTest::newRow("1+8/0- still subtracts next") << "1+8/0-" << "0" << 1 << "" << "0";
}

void TstCalc::divisionByZero()
{
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(int, messages);
    QFETCH(QString, thenKeys);
    QFETCH(QString, thenDisplay);
    testsupport::ScriptedResponder responder;
    CalcEngine e;
    e.load(0);
    e.type(keys);
    QCOMPARE(e.display(), display);
    QCOMPARE(responder.shown().size(), messages);
    for (const auto& m : responder.shown()) {
        QCOMPARE(m.text, QStringLiteral("לא ניתן לחלק באפס"));
        QCOMPARE(m.title, QStringLiteral("שגיאה"));
        QCOMPARE(m.icon, platform::MsgIcon::Exclamation);
    }
    // Typed into the same engine, so this shows what state the failure left. With no keys in the
    // row, the display is simply checked again.
    e.type(thenKeys);
    QCOMPARE(e.display(), thenDisplay);
}

void TstCalc::memoryKeys()
{
    CalcEngine e;
    e.load(0);
    // Memory may still hold a value from another engine, so it is cleared first to give a known
    // start.
    e.type("m");
    QVERIFY(!e.memoryShown());
    e.type("25s");
    QVERIFY(e.memoryShown());
    QCOMPARE(e.memoryValue(), 25.0);
    e.type("3");   // the next digit starts a new number
    QCOMPARE(e.display(), QStringLiteral("3"));
    // Adds the displayed 3 to the stored 25.
    e.type("a");   // M+
    QCOMPARE(e.memoryValue(), 28.0);
    // "C" clears the number but not the memory, so recall still brings back 28.
    e.type("C r");
    QCOMPARE(e.display(), QStringLiteral("28"));
    e.type("*2=");   // an operator uses the recalled value
    QCOMPARE(e.display(), QStringLiteral("56"));
    e.type("r5");    // a digit after MR starts a new number
    QCOMPARE(e.display(), QStringLiteral("5"));
    e.type("m");
    QVERIFY(!e.memoryShown());
    QCOMPARE(e.memoryValue(), 0.0);
}

void TstCalc::memoryLastsAcrossOpenings()
{
    // The engine that stores 7 is destroyed at the end of the inner block, before the dialog
    // exists, so the 7 read back must have been kept outside that engine.
    MainPublicState st;
    {
        CalcEngine e;
        e.load(0);
        e.type("m7s");
    }
    frmCalc dlg(st);
    QCOMPARE(dlg.findChild<QLineEdit*>("txtMem")->text(), QString());   // empty on opening
    QTest::mouseClick(dlg.findChild<QPushButton*>("cmdMemRead"), Qt::LeftButton);
    QCOMPARE(dlg.findChild<QLineEdit*>("txtNum")->text(), QStringLiteral("7"));
    // Leaves no 7 behind for later tests in the same process.
    QTest::mouseClick(dlg.findChild<QPushButton*>("cmdMemClear"), Qt::LeftButton);
}

void TstCalc::okHandsBackResult()
{
    MainPublicState st;
    st.calcValue = 100;
    st.calcCanceled = false;
    frmCalc dlg(st);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("מחשבון"));
    QCOMPARE(dlg.findChild<QLineEdit*>("txtNum")->text(), QStringLiteral("100"));
    // The operator comes first, so it applies to the loaded 100. The digits then start a new
    // number, and 100* is still pending when OK is clicked.
    for (const char* n : {"cmdMult", "cmdDigit_1", "cmdPoint", "cmdDigit_1", "cmdDigit_7"})
        QTest::mouseClick(dlg.findChild<QPushButton*>(n), Qt::LeftButton);
    QCOMPARE(dlg.findChild<QLineEdit*>("txtNum")->text(), QStringLiteral("1.17"));
    QTest::mouseClick(dlg.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);   // OK runs equals
    QCOMPARE(st.calcValue, 117.0);
    QVERIFY(!st.calcCanceled);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TstCalc::okAfterDivisionByZeroKeepsTheValue()
{
    testsupport::ScriptedResponder responder;
    MainPublicState st;
    st.calcValue = 8;
    // Preset to false, so that finding it true at the end proves OK set it.
    st.calcCanceled = false;
    frmCalc dlg(st);
    for (const char* n : {"cmdDiv", "cmdDigit_0", "cmdEquals"})
        QTest::mouseClick(dlg.findChild<QPushButton*>(n), Qt::LeftButton);
    QCOMPARE(responder.shown().size(), 1);
    QCOMPARE(dlg.findChild<QLineEdit*>("txtNum")->text(), QStringLiteral("0"));
    QTest::mouseClick(dlg.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // OK runs equals on the still pending 8/0, which fails again and shows a second message.
    QCOMPARE(responder.shown().size(), 2);
    // Nothing was computed: OK hands back nothing, as Cancel does.
    QCOMPARE(st.calcValue, 8.0);
    QVERIFY(st.calcCanceled);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TstCalc::cancelAndCloseBox()
{
    {
        MainPublicState st;
        st.calcValue = 55;
        frmCalc dlg(st);
        QTest::mouseClick(dlg.findChild<QPushButton*>("cmdDigit_9"), Qt::LeftButton);
        QTest::mouseClick(dlg.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        QVERIFY(st.calcCanceled);
        QCOMPARE(st.calcValue, 55.0);
    }
    {
        MainPublicState st;
        st.calcValue = 55;
        frmCalc dlg(st);
        dlg.show();
        QTest::mouseClick(dlg.findChild<QPushButton*>("cmdDigit_9"), Qt::LeftButton);
        dlg.close();   // the close box
        // Unlike Cancel, the close box leaves calcCanceled false. The caller gets the unchanged 55
        // back, not the typed 9.
        QVERIFY(!st.calcCanceled);
        QCOMPARE(st.calcValue, 55.0);
    }
}

void TstCalc::keyboardEnterComputesEscCancels()
{
    MainPublicState st;
    st.calcValue = 7;
    st.calcCanceled = false;
    frmCalc dlg(st);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, testsupport::testWaitLimit()));
    // Text1 receives the keys while txtNum shows the number. Text1 itself stays empty, as checked
    // below, because the keys go to the calculator and not into its text.
    QWidget* focus = dlg.findChild<QLineEdit*>("Text1");
    QTest::keyClicks(focus, "2+3");
    QTest::keyClick(focus, Qt::Key_Return);
    QCOMPARE(dlg.findChild<QLineEdit*>("txtNum")->text(), QStringLiteral("5"));
    QVERIFY(dlg.isVisible());   // Enter computes, it does not confirm
    QTest::keyClicks(focus, "+2=");   // so does a typed "="
    QCOMPARE(dlg.findChild<QLineEdit*>("txtNum")->text(), QStringLiteral("7"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.findChild<QLineEdit*>("Text1")->text(), QString());
    QTest::keyClick(focus, Qt::Key_Escape);
    // Esc is Cancel: the window closes and hands back nothing.
    QVERIFY(!dlg.isVisible());
    QVERIFY(st.calcCanceled);
    QCOMPARE(st.calcValue, 7.0);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TstCalc::keyboardDigitsAndOperators()
{
    MainPublicState st;
    frmCalc dlg(st);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, testsupport::testWaitLimit()));
    QWidget* focus = dlg.findChild<QLineEdit*>("Text1");
    QTest::keyClick(focus, Qt::Key_7, Qt::KeypadModifier);
    QTest::keyClicks(focus, "x*6");   // x is no key of the calculator
    // F9 changes the sign of the 6 just typed, so Enter computes 7*-6. The keypad's Enter is a
    // different key code from Return and must compute as well.
    QTest::keyClick(focus, Qt::Key_F9);
    QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(dlg.findChild<QLineEdit*>("txtNum")->text(), QStringLiteral("-42"));
}

void TstCalc::keyCaptionsReadLeftToRight_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::newRow("M+") << "cmdMemAdd" << "M+";
    QTest::newRow("->") << "cmdBackspace" << "->";
    QTest::newRow("MC") << "cmdMemClear" << "MC";
}

// The keys read as their captions are written inside the program's right-to-left windows: the
// sign of "M+" on its right, the arrow "->" pointing right. Pictured in <build>/renders/calc.png.
void TstCalc::keyCaptionsReadLeftToRight()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    // The layout direction belongs to the whole application, so it is saved here and put back once
    // the caption has been drawn.
    const Qt::LayoutDirection before = QApplication::layoutDirection();
    QApplication::setLayoutDirection(Qt::RightToLeft);   // as the program sets it
    MainPublicState state;
    // Declared before the dialog so that it is destroyed after it: a parent still holding a child
    // on the stack would try to delete it.
    QWidget owner;
    frmCalc dlg(state, &owner);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg, testsupport::testWaitLimit()));
    auto* button = dlg.findChild<QPushButton*>(key);
    QVERIFY(button);
    const testsupport::DrawnRuns runs = testsupport::drawnRuns(button);
    // Restored before the caption check, since a failing QVERIFY2 returns from the function at
    // once.
    QApplication::setLayoutDirection(before);
    QVERIFY2(testsupport::leftToRight(runs) == caption, qPrintable(testsupport::describe(runs)));
    // Every row writes the same file, so the picture left is that of the last row whose caption
    // check passed.
    testsupport::saveWindowPng(&dlg, testsupport::rendersDir() + QStringLiteral("/calc.png"));
}

// Creates the QApplication that the widgets need and runs the slots in the order they are
// declared, all in one process.
QTEST_MAIN(TstCalc)
#include "tst_calc.moc"
