// The transfer dialog over a loaded main window, on real files: the main road (files chosen in
// the file dialog, date and amount typed, OK), the refusals and a failing second file that
// leave both files byte for byte as they were, and the grid's keys.
#include "consolidation/frmTransfer.h"
#include "forecast/TypeAheadField.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

using consolidation::frmTransfer;

namespace {

// Plays a user at the transfer dialog with synthetic keys and clicks, then judges what the grid
// shows, which messages came up and what the two files hold. A Fixture loads a main window, builds
// two files from the same SQL, shows the dialog and stores its address in this pointer. The free
// functions below read the pointer to find the widget that takes the next key, so they may be
// called only while a Fixture lives. In the grid, row 2 is the source line and row 6 the target
// line; what is typed on one line is expected to show on the other.
frmTransfer* current = nullptr;

// Where a key goes: the open cell editor, else the grid.
QWidget* keyTarget()
{
    if (current->txtCell->isVisible())
        return current->txtCell;
    if (current->typeField->editor()->isVisible())
        return current->typeField->editor();
    return current->msfg;
}

// The target is looked up again for every character. With "90" typed on an amount cell, the 9 goes
// to the grid and, once that has opened the cell editor, the 0 goes to the editor. Sending the
// whole text to one widget would lose this hand-over.
void keys(const QString& text)
{
    for (const QChar ch : text) {
        // Digits, signs and Latin letters go through keyClicks. 'ה' is U+05D4, above the limit, so
        // it is sent as the text of an event.
        if (ch.unicode() < 0x7f)
            QTest::keyClicks(keyTarget(), QString(ch));
        else   // a Hebrew letter has no key code of its own
            QTest::sendKeyEvent(QTest::Click, keyTarget(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
}

// Follows the same rule as keys(): a Tab or Return after typing reaches the editor that the typing
// opened, and the grid if none is open.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(), k, mods);
}

// The order of the members matters. The files need the environment of lw, and the dialog needs its
// window, so lw comes first; destruction runs backwards, so the dialog is gone before the window
// it was given.
struct Fixture {
    std::unique_ptr<testsupport::LoadedWindow> lw =
        testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    // Both files come from the same SQL and so have the same lines, kinds and types. A difference
    // between the two sides in a test therefore comes from the side, not from the data.
    QString a = testsupport::buildFixture(lw->env().data, QStringLiteral("basic.sql"), "a.cfx");
    QString b = testsupport::buildFixture(lw->env().data, QStringLiteral("basic.sql"), "b.cfx");
    testsupport::ScriptedResponder responder;
    frmTransfer dlg{*lw->window(), lw->window()};

    Fixture()
    {
        // Set before any test body runs, since keys() and key() dereference it without a check.
        current = &dlg;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, testsupport::testWaitLimit()));
    }
    // Chooses the file of a side through the side's button and the file dialog.
    void browse(int side, const QString& path)
    {
        testsupport::OpenDialogDriver driver(path);
        // The driver must be ticking before the click, because the click may not return until the
        // file dialog it opened is closed. The wait below then holds the test until the driver has
        // stopped.
        driver.timer.start();
        QTest::mouseClick(dlg.cmdBrowse[side], Qt::LeftButton);
        WAIT_VERIFY(!driver.timer.isActive());
    }
    // Meant for rows 2 and 6. The dialog moves the cursor off any other row, as
    // cursorStaysOnLineRows shows.
    void at(int row, int col)
    {
        dlg.msfg->setFocus();
        dlg.msfg->setRow(row);
        dlg.msfg->setCol(col);
    }
    QString cell(int row, int col) const { return dlg.msfg->textMatrix(row, col); }
    // Date and amount of the transfer, typed on the source line.
    void typeDateAndAmount(const QString& date, const QString& amount)
    {
        // Only the source line is typed; the target line fills itself. Each Tab ends the open
        // editor, and the second at() names its cell outright, so nothing here depends on where
        // the first Tab left the cursor.
        at(2, frmTransfer::colDate);
        keys(date);
        key(Qt::Key_Tab);
        at(2, frmTransfer::colOut);
        keys(amount);
        key(Qt::Key_Tab);
    }
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which runs once per row.
// Each run builds its own Fixture, so no file, message or cell carries over to the next.
class tst_transfer : public QObject {
    Q_OBJECT
private slots:
    void transferWritesBothFiles();
    void amountInOpenEditorIsWritten();
    void refusedTransferWritesNothing_data();
    void refusedTransferWritesNothing();
    void amountsAndDatesMirror();
    void longReferenceIsCut();
    void kindRules_data();
    void kindRules();
    void typeFieldOffersTheSidesTypes_data();
    void typeFieldOffersTheSidesTypes();
    void unknownTypeRefused();
    void cursorStaysOnLineRows_data();
    void cursorStaysOnLineRows();
    void escClosesTheEditorThenTheDialog();
};

void tst_transfer::transferWritesBothFiles()
{
    Fixture f;
    // This test and the Esc test choose files through the real button and file dialog; the others
    // call chooseFile directly.
    f.browse(0, f.a);
    f.browse(1, f.b);
    QCOMPARE(f.dlg.txtFileName[1]->text(), QStringLiteral("b"));
    // The details are filled crosswise: the source line names the target file and the target line
    // the source file, both without the extension.
    QCOMPARE(f.cell(2, frmTransfer::colDetail), QStringLiteral("העברה ל: b"));
    QCOMPARE(f.cell(6, frmTransfer::colDetail), QStringLiteral("העברה מ: a"));
    QCOMPARE(f.cell(2, frmTransfer::colType), QStringLiteral("צ'ק"));
    QCOMPARE(f.cell(6, frmTransfer::colType), QStringLiteral("העברה"));
    // Two chosen files are not enough: OK waits for a date and an amount.
    QVERIFY(!f.dlg.cmdOK->isEnabled());
    f.typeDateAndAmount(QStringLiteral("02/04/2024"), QStringLiteral("250"));
    QVERIFY(f.dlg.cmdOK->isEnabled());
    QTest::mouseClick(f.dlg.cmdOK, Qt::LeftButton);

    QCOMPARE(f.responder.texts(), QStringList{QStringLiteral("בוצע בהצלחה")});
    QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
    // The typed 02/04/2024 is day first and is stored as 2024-04-02. The kind is stored sign
    // first, '-0', while the grid shows "0-". The column name in needs its quotes because IN is an
    // SQL keyword.
    QCOMPARE(testsupport::scalarIn(f.a, "SELECT count(*) FROM dunmar WHERE out = 250 AND \"in\" = 0 AND "
                           "date = '2024-04-02' AND TypeNum = 2 AND kind = '-0' AND "
                           "detail = 'העברה ל: b' AND IndTzefi = 0"),
             1.0);
    QCOMPARE(testsupport::scalarIn(f.b, "SELECT count(*) FROM dunmar WHERE \"in\" = 250 AND out = 0 AND "
                           "date = '2024-04-02' AND TypeNum = 1 AND kind = '+0' AND "
                           "detail = 'העברה מ: a'"),
             1.0);
}

// OK pressed while the target's amount is still in its editor: the amount is judged and goes
// into both lines.
void tst_transfer::amountInOpenEditorIsWritten()
{
    Fixture f;
    f.dlg.chooseFile(0, f.a);
    f.dlg.chooseFile(1, f.b);
    f.typeDateAndAmount(QStringLiteral("02/04/2024"), QStringLiteral("250"));
    f.at(6, frmTransfer::colIn);
    keys(QStringLiteral("90"));
    // Makes sure the 90 has not been taken over yet; with the editor already closed the test would
    // prove nothing about OK.
    QVERIFY(f.dlg.txtCell->isVisible());
    QTest::mouseClick(f.dlg.cmdOK, Qt::LeftButton);
    QCOMPARE(f.responder.texts(), QStringList{QStringLiteral("בוצע בהצלחה")});
    QCOMPARE(testsupport::scalarIn(f.a, "SELECT count(*) FROM dunmar WHERE out = 90"), 1.0);
    QCOMPARE(testsupport::scalarIn(f.b, "SELECT count(*) FROM dunmar WHERE \"in\" = 90"), 1.0);
}

void tst_transfer::refusedTransferWritesNothing_data()
{
    QTest::addColumn<bool>("sameFile");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("breakTarget");   // SQL run on b before OK
    // Only the beginning of the message shown, as the dialog may add more after it.
    QTest::addColumn<QString>("message");
    QTest::newRow("same file on both sides") << true << "02/04/2024" << QString()
                                             << "קובץ המקור הוא גם קובץ היעד";
    // The boundary case: a date equal to the reset date is refused, since the message asks for a
    // later one. Both files share that date, being built from the same SQL.
    QTest::newRow("date on the target's reset date")
        << false << "05/03/2024" << QString()
        << "יש למלא תאריך מאוחר מתאריך האיפוס של קובץ המקור:\r\n05/03/2024";
    // The check fails for a line that leaves refuse NULL and has a single space as memo, which is
    // how a transfer's line is written. The failure thus comes during the write itself, and the
    // source's line has to be undone too.
    QTest::newRow("target's insert fails")
        << false << "02/04/2024"
        << "ALTER TABLE dunmar ADD COLUMN refuse TEXT CHECK (refuse IS NOT NULL OR memo <> ' ')"
        << "ההעברה לא בוצעה, אף קובץ לא שונה: הקובץ עצמו אינו מתיר ערך זה בשדה זה";   // never SQLite's own text
}

// For the same-file row the second path has the form data/../data/a.cfx. It differs as text from
// the first, so comparing the strings would not catch it.
void tst_transfer::refusedTransferWritesNothing()
{
    QFETCH(bool, sameFile);
    QFETCH(QString, date);
    QFETCH(QString, breakTarget);
    QFETCH(QString, message);
    Fixture f;
    f.dlg.chooseFile(0, f.a);
    // The same file by another path.
    f.dlg.chooseFile(1, sameFile ? f.lw->env().data + QStringLiteral("/../") +
                                       QFileInfo(f.lw->env().data).fileName() + "/a.cfx"
                                 : f.b);
    f.typeDateAndAmount(date, QStringLiteral("250"));
    if (!breakTarget.isEmpty()) {
        // The file is altered after the dialog has taken it in, and the connection goes out of
        // scope before the bytes are read and OK is pressed.
        platform::Connection c;
        c.open(f.b);
        c.execute(breakTarget);
    }
    // Taken after breakTarget has run, so the test's own change to b does not count as a
    // difference.
    const QByteArray beforeA = testsupport::fileBytes(f.a), beforeB = testsupport::fileBytes(f.b);
    // OK can be pressed in all three cases: the refusal comes from the click, not from a disabled
    // button.
    QVERIFY(f.dlg.cmdOK->isEnabled());
    QTest::mouseClick(f.dlg.cmdOK, Qt::LeftButton);

    QCOMPARE(f.responder.texts().size(), 1);
    QVERIFY2(f.responder.texts().first().startsWith(message),
             qPrintable(f.responder.texts().first()));
    // A refusal leaves the dialog open, so the user can correct the entry and try again.
    QVERIFY(f.dlg.isVisible());
    QCOMPARE(testsupport::fileBytes(f.a), beforeA);
    QCOMPARE(testsupport::fileBytes(f.b), beforeB);
}

// The steps build on each other: every one starts from the cells the previous step left, so their
// order cannot be changed freely.
void tst_transfer::amountsAndDatesMirror()
{
    Fixture f;
    f.dlg.chooseFile(0, f.a);
    f.dlg.chooseFile(1, f.b);
    f.typeDateAndAmount(QStringLiteral("02/04/2024"), QStringLiteral("250"));
    QCOMPARE(f.cell(2, frmTransfer::colOut), QStringLiteral("250.00"));
    QCOMPARE(f.cell(6, frmTransfer::colIn), QStringLiteral("250.00"));
    QCOMPARE(f.cell(6, frmTransfer::colDate), QStringLiteral("02/04/2024"));

    // F8: one day later on both lines, again and again.
    f.at(6, frmTransfer::colConfirm);
    // Pressed in the reference column, not the date column, and on the target line: 02/04 becomes
    // 03/04 and then 04/04 on both lines.
    key(Qt::Key_F8);
    key(Qt::Key_F8);
    QCOMPARE(f.cell(2, frmTransfer::colDate), QStringLiteral("04/04/2024"));
    QCOMPARE(f.cell(6, frmTransfer::colDate), QStringLiteral("04/04/2024"));

    // An amount typed on the target line shows on the source line.
    f.at(6, frmTransfer::colIn);
    keys(QStringLiteral("75.5"));
    key(Qt::Key_Tab);
    QCOMPARE(f.cell(2, frmTransfer::colOut), QStringLiteral("75.50"));

    // Delete in a fixed 0.00 cell keeps 0.00.
    f.at(2, frmTransfer::colIn);
    key(Qt::Key_Delete);
    key(Qt::Key_Tab);
    QCOMPARE(f.cell(2, frmTransfer::colIn), QStringLiteral("0.00"));

    // Clearing the amount clears it on both lines and OK cannot be pressed.
    f.at(2, frmTransfer::colOut);
    // Unlike the fixed cell above, the amount cell becomes empty rather than 0.00, and the other
    // line follows.
    key(Qt::Key_Delete);
    key(Qt::Key_Tab);
    QCOMPARE(f.cell(2, frmTransfer::colOut), QString());
    QCOMPARE(f.cell(6, frmTransfer::colIn), QString());
    QVERIFY(!f.dlg.cmdOK->isEnabled());

    // 0.00 is no transfer either.
    f.at(2, frmTransfer::colOut);
    keys(QStringLiteral("0"));
    key(Qt::Key_Tab);
    QCOMPARE(f.cell(6, frmTransfer::colIn), QStringLiteral("0.00"));
    QVERIFY(!f.dlg.cmdOK->isEnabled());
    // None of the steps above raised a message, neither the cleared amount nor the zero.
    QVERIFY(f.responder.texts().isEmpty());
}

void tst_transfer::longReferenceIsCut()
{
    Fixture f;
    f.dlg.chooseFile(0, f.a);
    f.at(2, frmTransfer::colConfirm);
    // One character over the limit: of 51 sevens, 50 stay, and the user is told once.
    keys(QString(51, QLatin1Char('7')));
    key(Qt::Key_Tab);
    QCOMPARE(f.cell(2, frmTransfer::colConfirm), QString(50, QLatin1Char('7')));
    QCOMPARE(f.responder.texts().size(), 1);
    QVERIFY(f.responder.texts().first().startsWith(QStringLiteral("הערך בטור האסמכתא ארוך מדי")));
    QCOMPARE(f.dlg.msfg->col(), int(frmTransfer::colDetail));   // accepted: the cursor moved on
}

void tst_transfer::kindRules_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    // The grid shows the sign after the number. A 3 without a sign counts as +3, which the source,
    // an expense line, refuses; the cell keeps its former "0-".
    QTest::newRow("bare number is an income kind") << 2 << "3" << "0-" << "סיווג חיובי אינו יכול להשתייך להוצאה";
    QTest::newRow("expense kind of the source") << 2 << "3-" << "3-" << QString();
    QTest::newRow("sign first") << 2 << "-4" << "4-" << QString();
    // The sign is right for the source here, but the file has no such kind, so the other message
    // is expected.
    QTest::newRow("not a kind of the source") << 2 << "-9" << "0-" << "הערך בסיווג אינו תואם את הרשימה";
    QTest::newRow("expense kind on the target") << 6 << "1-" << "0+" << "סיווג שלילי אינו יכול להשתייך להכנסה";
    QTest::newRow("income kind of the target") << 6 << "2" << "2+" << QString();
}

void tst_transfer::kindRules()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    Fixture f;
    f.dlg.chooseFile(0, f.a);
    f.dlg.chooseFile(1, f.b);
    f.at(row, frmTransfer::colKind);
    keys(typed);
    key(Qt::Key_Tab);
    QCOMPARE(f.cell(row, frmTransfer::colKind), shown);
    // An empty message in the data row means that no message at all may appear.
    QCOMPARE(f.responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A refused kind brings the cursor back to its cell.
    QCOMPARE(f.dlg.msfg->col(), int(message.isEmpty() ? frmTransfer::colDate : frmTransfer::colKind));
}

void tst_transfer::typeFieldOffersTheSidesTypes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("nextRow");   // where Enter leaves the cursor
    // Both files have the expense types "צ'ק", "הוראת קבע" and the income types "העברה",
    // "מזומן": the same first letter completes to the side's own kind of type.
    QTest::newRow("source: expense types") << 2 << "הוראת קבע" << 6;
    QTest::newRow("target: income types") << 6 << "העברה" << 6;
}

void tst_transfer::typeFieldOffersTheSidesTypes()
{
    QFETCH(int, row);
    QFETCH(QString, chosen);
    QFETCH(int, nextRow);
    Fixture f;
    f.dlg.chooseFile(0, f.a);
    f.dlg.chooseFile(1, f.b);
    f.at(row, frmTransfer::colType);
    // The letter begins both "הוראת קבע" and "העברה", so the completion shows which side's types
    // the field was given.
    keys(QStringLiteral("ה"));
    QVERIFY(f.dlg.typeField->editor()->isVisible());
    // Both types of the side stay listed, including the one that does not begin with the typed
    // letter.
    QCOMPARE(f.dlg.typeField->list()->count(), 2);
    QCOMPARE(f.dlg.typeField->editor()->text(), chosen);
    key(Qt::Key_Return);
    QCOMPARE(f.cell(row, frmTransfer::colType), chosen);
    QVERIFY(!f.dlg.typeField->editor()->isVisible());
    QCOMPARE(f.dlg.msfg->row(), nextRow);
    QVERIFY(f.responder.texts().isEmpty());
}

void tst_transfer::unknownTypeRefused()
{
    Fixture f;
    f.dlg.chooseFile(0, f.a);
    f.dlg.chooseFile(1, f.b);
    f.at(6, frmTransfer::colType);
    keys(QStringLiteral("xyz"));
    key(Qt::Key_Return);
    QCOMPARE(f.responder.texts(), QStringList{QStringLiteral("הסוג שמילאת אינו חוקי")});
    // The cell keeps the type it was given when the files were chosen.
    QCOMPARE(f.cell(6, frmTransfer::colType), QStringLiteral("העברה"));
}

void tst_transfer::cursorStaysOnLineRows_data()
{
    // Rows 0 to 3 lead to the source line, 2, and rows 4 to 6 to the target line, 6.
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("expected");
    QTest::newRow("source title") << 0 << 2;
    QTest::newRow("source header") << 1 << 2;
    QTest::newRow("separator") << 3 << 2;
    QTest::newRow("target title") << 4 << 6;
    QTest::newRow("target header") << 5 << 6;
}

void tst_transfer::cursorStaysOnLineRows()
{
    QFETCH(int, entered);
    QFETCH(int, expected);
    Fixture f;
    // Starting on row 6 shows that a source row really moves the cursor to 2 instead of leaving it
    // where it was. No file is chosen, so the rule holds for an empty dialog too.
    f.at(6, frmTransfer::colDetail);
    f.dlg.msfg->setRow(entered);
    QCOMPARE(f.dlg.msfg->row(), expected);
    QCOMPARE(f.dlg.msfg->col(), int(frmTransfer::colDetail));
    // The keys never reach a header either.
    f.at(2, frmTransfer::colDetail);
    // Down from row 2 skips the separator, title and header in one step; at either end the key
    // changes nothing.
    key(Qt::Key_Down);
    QCOMPARE(f.dlg.msfg->row(), 6);
    key(Qt::Key_Down);
    QCOMPARE(f.dlg.msfg->row(), 6);
    key(Qt::Key_Up);
    QCOMPARE(f.dlg.msfg->row(), 2);
    key(Qt::Key_Up);
    QCOMPARE(f.dlg.msfg->row(), 2);
}

// Esc first drops an open cell editor and keeps the dialog; from the grid it is Cancel.
void tst_transfer::escClosesTheEditorThenTheDialog()
{
    Fixture f;
    f.browse(0, f.a);
    f.browse(1, f.b);
    const QByteArray a = testsupport::fileBytes(f.a);
    f.at(2, frmTransfer::colOut);
    // Read before typing, to compare with the cell after the typed 25 has been dropped.
    const QString amount = f.cell(2, frmTransfer::colOut);
    keys(QStringLiteral("25"));
    QVERIFY(f.dlg.txtCell->isVisible());
    key(Qt::Key_Escape);
    QVERIFY(!f.dlg.txtCell->isVisible());
    QVERIFY(f.dlg.isVisible());
    QCOMPARE(f.cell(2, frmTransfer::colOut), amount);
    // The editor is hidden now, so the same call sends this Esc to the grid.
    key(Qt::Key_Escape);
    QVERIFY(!f.dlg.isVisible());
    QCOMPARE(f.dlg.result(), int(QDialog::Rejected));
    QCOMPARE(testsupport::fileBytes(f.a), a);
    // Leaving the dialog with both files chosen asks no question.
    QVERIFY(f.responder.shown().isEmpty());
}

// The tests create widgets in this process, so they need the application object this macro sets
// up.
QTEST_MAIN(tst_transfer)
#include "tst_transfer.moc"
