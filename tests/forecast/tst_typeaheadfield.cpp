// The type-ahead field as a widget inside a dialog: keys, Esc and the leave check.
#include "forecast/TypeAheadField.h"
#include "model/Formats.h"
#include "model/Trace.h"
#include "support/ScriptedResponder.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>

using namespace forecast;

namespace {
// Both words begin with the same letter and part at the second, so one typed letter completes to
// cash, the first item, and sales needs two. The completions expected below rest on this.
const QString cash = QStringLiteral("מזומן");
const QString sales = QStringLiteral("מכירות");
const QString refused = QStringLiteral("הסוג שמילאת אינו חוקי");

// Types the text one key press per character into the widget that has the focus (the display
// field hands the first character to the editor it opens).
void typeText(QWidget* start, const QString& text)
{
    for (const QChar c : text) {
        // Looked up again for every character, because the first key press moves the focus from
        // the display field to the editor it opens. start is used only while no widget of the
        // application has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : start;
        // The key code is 0 and only the event's text carries the character, so a handler has to
        // read text() and not key().
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// The dialog is the parent of the widgets, so they are destroyed with it and the raw pointers own
// nothing.
struct Host {
    QDialog dialog;
    TypeAheadField* field = nullptr;
    QLineEdit* next = nullptr;
    QPushButton* cancel = nullptr;

    // Names go in the order display, editor, list, button, timer. The sixth, for the opening, is
    // left out here; traceLines passes all six.
    explicit Host(const TypeAheadField::Names& names = {QStringLiteral("txtMyType"), QStringLiteral("txtCombo"),
                                                        QStringLiteral("cmbTypes"), QStringLiteral("imgType"),
                                                        QStringLiteral("Timer1")})
    {
        auto* col = new QVBoxLayout(&dialog);
        field = new TypeAheadField(names, &dialog);
        next = new QLineEdit(&dialog);
        next->setObjectName(QStringLiteral("txtColor"));
        cancel = new QPushButton(QStringLiteral("ביטול"), &dialog);
        col->addWidget(field);
        col->addWidget(next);
        col->addWidget(cancel);
        // The same two items come back whatever text is asked for. Each carries spaces and a
        // bracketed suffix after the word, which trimItem has to take off before the word is shown
        // or checked.
        field->itemsFor = [](const QString&, int* pre) {
            *pre = 0;
            return QStringList{cash + QStringLiteral("      (הכנסות)"), sales + QStringLiteral("      (הכנסות)")};
        };
        field->trimItem = model::TrimType;
        field->isAllowed = [](const QString& v) { return v == cash || v == sales; };
        field->refusedMessage = refused;
        // The lambda captures this, so a Host has to stay where it was built; its QDialog member
        // already rules out copying.
        QObject::connect(field, &TypeAheadField::enterPressed, next, [this] { next->setFocus(); });
        // Qt gives a widget the keyboard focus only in the active window, which is why the tests
        // wait for activation before typeText looks for the focus widget.
        dialog.show();
        dialog.activateWindow();
        field->display()->setFocus();
    }
};
} // namespace

class tst_typeaheadfield : public QObject {
    Q_OBJECT
private slots:
    void typingCompletesAndEnterCommits()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog, testsupport::testWaitLimit()));
        // The first letter completes to cash with its tail selected; the second replaces that tail
        // and the search moves on to sales. Of its six letters the last four stay selected.
        typeText(h.field->display(), QStringLiteral("מכ"));
        QVERIFY(h.field->isOpen());
        QVERIFY(h.field->list()->isVisible());
        QCOMPARE(h.field->editor()->text(), sales);
        QCOMPARE(h.field->editor()->selectedText(), QStringLiteral("ירות"));
        QTest::keyClick(h.field->editor(), Qt::Key_Return);
        QVERIFY(!h.field->isOpen());
        QCOMPARE(h.field->bound(), sales);
        QCOMPARE(h.field->displayText(), sales);
        WAIT_VERIFY(h.next->hasFocus());
    }

    void escapeInOpenListKeepsTheDialog()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog, testsupport::testWaitLimit()));
        // A bound value gives Esc something to return to: the typed letters complete to sales, and
        // Esc must bring back cash.
        h.field->setBound(cash);
        typeText(h.field->display(), QStringLiteral("מכ"));
        QVERIFY(h.field->isOpen());
        QTest::keyClick(h.field->editor(), Qt::Key_Escape);
        QVERIFY(!h.field->isOpen());
        QVERIFY(h.dialog.isVisible());
        QCOMPARE(h.field->displayText(), cash);
        // With the list closed, Esc on the display field reaches QDialog, which rejects and hides.
        QTest::keyClick(h.field->display(), Qt::Key_Escape);
        QVERIFY(!h.dialog.isVisible());
    }

    void unknownValueEnterSaysItOnce()
    {
        // Declared before Host, so it is in place before a message can come up and outlives the
        // dialog.
        testsupport::ScriptedResponder responder;
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog, testsupport::testWaitLimit()));
        h.field->setBound(cash);
        typeText(h.field->display(), QStringLiteral("xyz"));
        QCOMPARE(h.field->editor()->text(), QStringLiteral("xyz"));
        QTest::keyClick(h.field->editor(), Qt::Key_Return);
        // Lets queued events run first, so that a second message raised by them would show up in
        // the list and fail the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList{refused});
        QCOMPARE(h.field->displayText(), QStringLiteral("xyz"));
        QCOMPARE(h.field->bound(), cash);
        QVERIFY(h.field->display()->hasFocus());
        QVERIFY(!h.field->commitPending());   // OK would refuse what is shown
    }

    void mouseFocusChangeCommitsTypedText()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog, testsupport::testWaitLimit()));
        typeText(h.field->display(), QStringLiteral("מז"));
        QVERIFY(h.field->isOpen());
        // No Enter is pressed: losing the focus alone has to commit the completed word, not the
        // two letters typed.
        h.next->setFocus(Qt::MouseFocusReason);
        WAIT_VERIFY(!h.field->isOpen());
        QCOMPARE(h.field->bound(), cash);
        QCOMPARE(h.field->displayText(), cash);
    }

    void downBrowsesAndItemClickCommits()
    {
        Host h;
        QVERIFY(QTest::qWaitForWindowActive(&h.dialog, testsupport::testWaitLimit()));
        typeText(h.field->display(), QStringLiteral("מ"));
        QTest::keyClick(h.field->editor(), Qt::Key_Down);
        QCOMPARE(h.field->editor()->text(), sales);
        QCOMPARE(h.field->list()->currentRow(), 1);
        QListWidget* list = h.field->list();
        // visualItemRect is in viewport coordinates, so the click goes to the viewport. Row 0 is
        // clicked while row 1 is current, which shows that the clicked item is committed and not
        // the browsed one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QVERIFY(!h.field->isOpen());
        QCOMPARE(h.field->bound(), cash);
    }

    // The debug trace of a field's family: opening, each change, each completion, each key
    // typed in the editor and a list click, under the family's own names.
    void traceLines_data()
    {
        QTest::addColumn<QStringList>("names");   // display, editor, list, button, timer, opening
        QTest::addColumn<QStringList>("expected");
        const QString item = cash + QStringLiteral("      (הכנסות)");
        const QString salesItem = sales + QStringLiteral("      (הכנסות)");
        // The expected lines are an ordered selection from the trace, not all of it. The first
        // letter shows up in GridEdit's lines, since it opens the editor; later letters have
        // KeyPress lines. Where doSearch completes, it sets the suspend flag before it changes the
        // text, so the Change that follows reports the flag instead of searching again.
        QTest::newRow("type field") << QStringList{"txtMyType", "txtCombo", "cmbTypes", "imgType", "Timer1", ""}
            << QStringList{
                   "GridEdit: starting GridEdit",
                   "GridEdit: continuing GridEdit",
                   "GridEdit: in GridEdit, Chr(keyAscii)=מ",
                   "txtCombo_Change: in txtCombo_Change, text is: -->מ<--",
                   "txtCombo_Change: in txtCombo_Change, going to call doSearch",
                   "doSearch: in doSearch, searched for -->מ<-- and found " + item,
                   "doSearch: in doSearch, setting frmmain.suspend_txtCombo_Change to TRUE",
                   "doSearch: in doSearch, changing text from -->מ<-- to -->" + cash + "<--",
                   "txtCombo_Change: in txtCombo_Change, text is: -->" + cash + "<--",
                   "txtCombo_Change: in txtCombo_Change, frmmain.suspend_txtCombo_Change is TRUE",
                   "GridEdit: in GridEdit, going to set focus to txtCombo",
                   "GridEdit: finished GridEdit",
                   "txtCombo_KeyPress: **************** user typed -->כ<-- ****************",
                   "txtCombo_Change: in txtCombo_Change, text is: -->מכ<--",
                   "doSearch: in doSearch, searched for -->מכ<-- and found " + salesItem,
                   "txtCombo_KeyPress: **************** user typed -->x<-- ****************",
                   "doSearch: searched for מכx and found nothing",
                   "txtCombo_Change: in txtCombo_Change, text is: -->" + sales + "<--",
                   "txtCombo_Change: in txtCombo_Change, frmmain.suspend_txtCombo_Change is TRUE",
                   "cmbTypes_Click: cmbTypes_Click"};
        QTest::newRow("colour field") << QStringList{"txtColor", "txtComboColor", "cmbColors", "imgColor", "TimerColor", ""}
            << QStringList{
                   "GridEditColor: starting GridEditColor",
                   "txtComboColor_Change: in txtComboColor_Change, going to call doSearch",
                   "doSearchColor: in doSearchColor, setting frmmain.suspend_txtComboColor_Change to TRUE",
                   "GridEditColor: in GridEditColor, going to set focus to txtComboColor",
                   "txtComboColor_KeyPress: **************** user Colord -->כ<-- ****************",
                   "doSearchColor: searched for מכx and found nothing",
                   "cmbColors_Click: cmbColors_Click"};
        // The widget names equal those of the first row; the sixth one, gridEdit, changes the
        // prefix of the opening lines, while parts of the messages keep the capital G.
        QTest::newRow("add-line type field") << QStringList{"txtMyType", "txtCombo", "cmbTypes", "imgType", "Timer1", "gridEdit"}
            << QStringList{"gridEdit: starting gridEdit", "gridEdit: continuing GridEdit",
                           "gridEdit: finished GridEdit",
                           "txtCombo_KeyPress: **************** user typed -->כ<-- ****************"};
    }
    void traceLines()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QTemporaryDir logs;
        // Points the log directory at the temporary one before tracing is switched on; logs
        // removes it at the end of the test.
        qputenv("DUNMAR_LOG_DIR", logs.path().toLocal8Bit());
        model::setTraceEnabled(true);
        {
            Host h({names[0], names[1], names[2], names[3], names[4], names[5]});
            QVERIFY(QTest::qWaitForWindowActive(&h.dialog, testsupport::testWaitLimit()));
            typeText(h.field->display(), QStringLiteral("מכx"));
            QTest::keyClick(h.field->editor(), Qt::Key_Backspace);   // "x" goes, no completion
            // With no tail selected this one deletes a letter and completes to cash again, so that
            // Down has sales to move to.
            QTest::keyClick(h.field->editor(), Qt::Key_Backspace);
            QTest::keyClick(h.field->editor(), Qt::Key_Down);
            QListWidget* list = h.field->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        }
        const QString path = model::traceFilePath();
        model::setTraceEnabled(false);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList lines;
        // The text after the first "*** " is kept. KeyPress messages hold rows of asterisks of
        // their own, so splitting at the last one would cut them short.
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (l.contains(QStringLiteral("*** ")))
                lines << l.mid(l.indexOf(QStringLiteral("*** ")) + 4);
        // each expected line appears, in this order
        qsizetype at = 0;
        for (const QString& e : expected) {
            // The search starts after the previous match, so a line expected twice has to be
            // traced twice; other lines may stand between.
            const qsizetype found = lines.indexOf(e, at);
            QVERIFY2(found >= 0, qPrintable(e + QStringLiteral("\n--- trace:\n") + lines.join(QLatin1Char('\n'))));
            at = found + 1;
        }
    }
};

QTEST_MAIN(tst_typeaheadfield)
#include "tst_typeaheadfield.moc"
