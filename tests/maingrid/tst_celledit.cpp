// Typing into real cells of a real main window with a file loaded through openDB, then reading
// the file back: the commit of kinds, references, details, amounts, types and colours, the
// reset-line question, the kind picker and the calculator.
#include "maingrid/AmountCommit.h"
#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "model/CellRules.h"
#include "model/Formats.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "maingrid/TypeField.h"
#include "maingrid/dlgKind.h"
#include "mainwindow/frmCalc.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "shell/KeyboardLayouts.h"
#include "startup/Loader.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using namespace maingrid;

using namespace model;
using platform::FlexGrid;

namespace {

// Rows: 1 +1 income, 2 -7 expense (before the reset line), 3 reset line, 4 -1 expense,
// 5 +7 income, 6 -7 expense of 7. The kind +12 exists, so a refused "12+" is refused for where
// its sign stands.
const QString kFile = QStringLiteral(R"(
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, -100000, 1, 0, '(none)', 30);
INSERT INTO invoiceCategs (detail) VALUES (' ');
INSERT INTO category (id, category) VALUES ('+0','a'),('+1','b'),('+7','c'),('+12','g'),('-0','d'),('-1','e'),('-7','f');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1,'הכנסות',1),(2,'הוצאות',0);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1,'העברה',1),(2,'צ''ק',2),(3,'מזומן',1),(4,'הוראת קבע',2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
 ('+1','2024-03-01','1001','first',1000,0,1,' ','ללא צבע',0,0),
 ('-7','2024-03-02','5501','rent',0,70,2,' ','ללא צבע',0,0),
 ('+1','2024-03-05','1002','reset',500,0,1,'ZZZZZZZZZZ','ללא צבע',0,0),
 ('-1','2024-03-10','5502','supplier',0,300,2,' ','ללא צבע',0,0),
 ('+7','2024-03-15','1003','sale',200,0,3,' ','ללא צבע',0,0),
 ('-7','2024-03-20',' ','tax',0,7,4,' ','ללא צבע',0,0);
)");

// Runs `act` on the visible window of type T when it shows.
template <typename T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        T* dlg = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(top); t && t->isVisible())
                dlg = t;
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        act(dlg);
    });
    timer->start();
}

// Types text that QTest's ASCII key table does not know (Hebrew letters).
void typeText(QWidget* target, const QString& text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

class tst_celledit : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;
    CellCommit* commit = nullptr;

    FlexGrid* g() { return w->msfgMain; }
    platform::Connection& cn() { return *w->state.cn; }
    QVariant stored(int id, const QString& field)
    {
        return cn().scalar(QStringLiteral("SELECT %1 FROM dunmar WHERE id=?").arg(field), {id});
    }
    void go(int row, int col)
    {
        g()->setRow(row);
        g()->setCol(col);
        WAIT_COMPARE(g()->row(), row);
    }
    // Types text into the current cell (the first character opens the editor) and presses key.
    void type(const QString& text, Qt::Key key = Qt::Key_Return)
    {
        QTest::keyClick(g(), text.at(0).toLatin1());
        QLineEdit* ed = commit->editors().txtCell;
        QVERIFY(ed->isVisible());
        QTest::keyClicks(ed, text.mid(1));
        QTest::keyClick(ed, key);
    }

private slots:
    void init()
    {
        lw = testsupport::LoadedWindow::fromSql(kFile);
        w = lw->window();
        QVERIFY(w->grid.isLoaded);
        // The file's own triggers never run: the program's connection refuses this detail.
        cn().execute(QStringLiteral("CREATE TEMP TRIGGER refuseBoom BEFORE UPDATE OF detail ON dunmar "
                                    "WHEN NEW.detail = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        w->state.lastInType = w->state.lastOutType = QStringLiteral("?");
        commit = CellCommit::of(*w);
        QVERIFY(commit);
        w->activateWindow();
        g()->setFocus();
    }
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        commit = nullptr;
    }

    // Refusals leave the file and the line as they were and show the stored value.
    void refusedKind_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bare 12 on an expense line") << 4 << "12" << msgPlusKindOnExpense << "1-";
        // The editor holds a kind as it is stored, sign first; the cell shows it sign last. The
        // shown form typed into the editor puts the sign first in the cell: +12 is a kind, but
        // "12+" is none.
        QTest::newRow("sign first in the cell") << 5 << "12+" << msgKindNotInList << "7+";
        QTest::newRow("minus kind on an income line") << 5 << "-1" << msgMinusKindOnIncome << "7+";
    }
    void refusedKind()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        testsupport::ScriptedResponder r;
        go(row, colKind);
        const QString before = stored(row, "kind").toString();
        type(typed);
        QCOMPARE(r.texts(), QStringList{message});
        QCOMPARE(stored(row, "kind").toString(), before);
        QCOMPARE(w->grid.lines[row - 1].kind, before);
        QCOMPARE(g()->textMatrix(row, colKind), shown);
        // the current cell goes back to the refused cell
        QCOMPARE(g()->row(), row);
        QCOMPARE(g()->col(), colKind);
    }

    void acceptedKind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::newRow("bare number") << "1" << "+1";
        QTest::newRow("stored form, as the editor shows it") << "+12" << "+12";
    }
    void acceptedKind()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        testsupport::ScriptedResponder r;
        go(5, colKind);
        type(typed);
        QVERIFY(r.texts().isEmpty());
        QCOMPARE(stored(5, "kind").toString(), kind);
        QCOMPARE(g()->textMatrix(5, colKind), FormatKind(kind));
        QCOMPARE(g()->col(), colDate);
    }

    void textColumns_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("60-character reference")
            << colConfirm << QString(60, '7') << "confirm" << QString(50, '7') << QString(50, '7')
            << QStringList{tooLongMessage(TextColumn::Confirm)};
        QTest::newRow("apostrophe in a detail")
            << colDetail << "it's" << "detail" << "it's" << "it's" << QStringList{};
        QTest::newRow("the database refuses")
            << colDetail << "boom" << "detail" << "sale" << "sale"
            << QStringList{"השינוי לא נשמר בקובץ: מבנה הקובץ אינו כמצופה"};   // a prefix; not SQLite's text
    }
    void textColumns()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, cell);
        QFETCH(QStringList, messages);
        testsupport::ScriptedResponder r;
        go(5, col);
        type(typed);
        QCOMPARE(r.texts().size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(r.texts()[i].startsWith(messages[i]), qPrintable(r.texts()[i]));
        QCOMPARE(stored(5, field).toString(), value);
        QCOMPARE(g()->textMatrix(5, col), cell);
        QCOMPARE(col == colConfirm ? w->grid.lines[4].confirm : w->grid.lines[4].detail, value);
    }

    void clearedReferenceStoresOneBlank()
    {
        testsupport::ScriptedResponder r;
        go(5, colConfirm);
        QTest::keyClick(g(), Qt::Key_Space);   // opens with the cell's text
        QLineEdit* ed = commit->editors().txtCell;
        QCOMPARE(ed->text(), QString("1003"));
        ed->clear();
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(stored(5, "confirm").toString(), QString(" "));
        QCOMPARE(g()->textMatrix(5, colConfirm), QString());
    }

    // Before the reset line the question is asked; No restores the cell and writes nothing.
    void resetLineQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("detail");
        QTest::newRow("No") << int(platform::MsgResult::No) << "rent";
        QTest::newRow("Yes") << int(platform::MsgResult::Yes) << "new";
    }
    void resetLineQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QString, detail);
        testsupport::ScriptedResponder r;
        r.answer(platform::MsgResult(answer));
        go(2, colDetail);
        type("new");
        QCOMPARE(r.texts(), QStringList{msgAboveRed});
        QCOMPARE(stored(2, "detail").toString(), detail);
        QCOMPARE(g()->textMatrix(2, colDetail), detail);
        QVERIFY(!w->grid.mustGoBack);
        QCOMPARE(g()->col(), colDetail + 1);   // the next cell is entered normally
    }

    void amounts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("typeNum");
        QTest::addColumn<QString>("typeCell");
        QTest::newRow("income on a -7 expense line") << 6 << colIn << "7" << 7.0 << 0.0 << "+7" << 1 << "העברה";
        QTest::newRow("expense on an income line") << 5 << colOut << "20" << 0.0 << 20.0 << "-7" << 2 << "צ'ק";
        QTest::newRow("1.005 stored as the 1.01 shown") << 5 << colIn << "1.005" << 1.01 << 0.0 << "+7" << 3 << "מזומן";
        QTest::newRow("expense emptied") << 6 << colOut << " " << 0.0 << 0.0 << "+7" << 1 << "העברה";
    }
    void amounts()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(QString, kind);
        QFETCH(int, typeNum);
        QFETCH(QString, typeCell);
        testsupport::ScriptedResponder r;
        go(row, col);
        if (typed == " ") {
            QTest::keyClick(g(), Qt::Key_Space);
            commit->editors().txtCell->clear();
            QTest::keyClick(commit->editors().txtCell, Qt::Key_Return);
        } else {
            type(typed);
        }
        QVERIFY(r.texts().isEmpty());
        QCOMPARE(stored(row, "\"in\"").toDouble(), in);
        QCOMPARE(stored(row, "out").toDouble(), out);
        QCOMPARE(stored(row, "typeof(\"in\")").toString(), QString("real"));
        QCOMPARE(stored(row, "kind").toString(), kind);
        QCOMPARE(stored(row, "TypeNum").toInt(), typeNum);
        QCOMPARE(g()->textMatrix(row, colIn), FormatSum(in));
        QCOMPARE(g()->textMatrix(row, colOut), FormatSum(out));
        QCOMPARE(g()->textMatrix(row, colKind), FormatKind(kind));
        QCOMPARE(g()->textMatrix(row, colType), typeCell);
        // the balances follow from the row above
        const double above = sumFromText(g()->textMatrix(row - 1, colBalance));
        QCOMPARE(g()->textMatrix(row, colBalance), FormatSum(above + in - out));
    }

    // Balances add the amounts as the grid shows them, so an edit gives the balances a reload
    // gives, also where the file stores fractions of an agora (a half shows as a whole agora).
    void balancesAfterAnEditAreThoseOfAReload()
    {
        cn().execute(QStringLiteral("UPDATE dunmar SET \"in\" = 200.125 WHERE id = 5"));
        cn().execute(QStringLiteral("UPDATE dunmar SET out = 0.375 WHERE id = 6"));
        cn().execute(QStringLiteral("UPDATE dunmar SET out = 300.125 WHERE id = 4"));
        const auto balances = [this] {
            QStringList b;
            for (int r = 1; r < g()->rows(); ++r)
                b << g()->textMatrix(r, colBalance);
            return b;
        };
        w->cmdRefresh_Click();
        // by hand: 1,000 - 70 + 500 - 300.13 + 200.13 - 0.38
        QCOMPARE(balances(), (QStringList{"1,000.00", "930.00", "1,430.00", "1,129.87", "1,330.00", "1,329.62"}));
        testsupport::ScriptedResponder r;
        go(5, colIn);
        type("200.5");
        QVERIFY(r.texts().isEmpty());
        const QStringList edited = balances();
        QCOMPARE(edited, (QStringList{"1,000.00", "930.00", "1,430.00", "1,129.87", "1,330.37", "1,329.99"}));
        w->cmdRefresh_Click();
        QCOMPARE(balances(), edited);
    }

    // Text that is no amount is refused with the column's message; the stored amount stays.
    void amountNotNumeric_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "12a";
        QTest::newRow("inf") << "inf";
        QTest::newRow("nan") << "nan";
        QTest::newRow("infinity, minus") << "-infinity";
    }
    void amountNotNumeric()
    {
        QFETCH(QString, typed);
        testsupport::ScriptedResponder r;
        go(4, colOut);
        type(typed);
        QCOMPARE(r.texts(), QStringList{amountNotNumericMessage(AmountSide::Out)});
        QCOMPARE(stored(4, "out").toDouble(), 300.0);
        QCOMPARE(g()->textMatrix(4, colOut), FormatSum(300));
    }

    // A double click on a kind cell opens the picker with the kinds in their lists; a kind of
    // the other side is refused and the picker opens again; a valid one is stored.
    void kindPicker()
    {
        testsupport::ScriptedResponder r;
        go(4, colKind);
        int opened = 0;
        QStringList expenseEntries, incomeEntries;
        QString preselected;
        std::function<void(dlgKind*)> second = [&](dlgKind* d) {
            ++opened;
            preselected = d->lstKind[0]->currentItem() ? d->lstKind[0]->currentItem()->text() : "";
            d->lstKind[0]->setCurrentRow(2);   // 7-
        };
        whenModal<dlgKind>([&](dlgKind* d) {
            ++opened;
            for (int i = 0; i < d->lstKind[0]->count(); ++i)
                expenseEntries << d->lstKind[0]->item(i)->text();
            for (int i = 0; i < d->lstKind[1]->count(); ++i)
                incomeEntries << d->lstKind[1]->item(i)->text();
            preselected = d->lstKind[0]->currentItem() ? d->lstKind[0]->currentItem()->text() : "";
            whenModal<dlgKind>(second);
            d->lstKind[1]->setCurrentRow(2);
            qDebug() << "after choice" << d->isVisible() << w->state.chosenKind << w->state.kindDlgCanceled;   // 7+, an income kind on an expense line
        });
        emit g()->DblClick();
        QCOMPARE(incomeEntries, (QStringList{"0+ a", "1+ b", "7+ c", "12+ g"}));
        QCOMPARE(expenseEntries, (QStringList{"0- d", "1- e", "7- f"}));
        QCOMPARE(opened, 2);
        QCOMPARE(preselected, QString("1- e"));   // reopened as it was
        QCOMPARE(r.texts(), QStringList{msgPlusKindOnExpense});
        QCOMPARE(stored(4, "kind").toString(), QString("-7"));
        QCOMPARE(g()->textMatrix(4, colKind), QString("7-"));
        QCOMPARE(g()->col(), colDate);
    }

    void kindPickerEscape()
    {
        go(4, colKind);
        whenModal<dlgKind>([](dlgKind* d) { QTest::keyClick(d, Qt::Key_Escape); });
        emit g()->DblClick();
        QCOMPARE(stored(4, "kind").toString(), QString("-1"));
        QCOMPARE(g()->textMatrix(4, colKind), QString("1-"));
    }

    // Type-ahead: a prefix completes with the tail selected; Backspace stops one completion;
    // a text that is no type restores the stored type and returns to the type cell.
    void typeAhead()
    {
        testsupport::ScriptedResponder r;
        go(5, colType);
        typeText(g(), QStringLiteral("ה"));
        TypeField& tf = commit->typeField();
        QVERIFY(tf.txtCombo->isVisible());
        QVERIFY(tf.cmbTypes->isVisible());
        QCOMPARE(tf.cmbTypes->count(), 2);   // income types only
        QCOMPARE(tf.txtCombo->text(), QString("העברה"));
        QCOMPARE(tf.txtCombo->selectedText(), QString("עברה"));
        QTest::keyClick(tf.txtCombo, Qt::Key_Backspace);
        QCOMPARE(tf.txtCombo->text(), QString("ה"));
        typeText(tf.txtCombo, QStringLiteral("ז"));
        QCOMPARE(tf.txtCombo->text(), QString("הז"));
        QCOMPARE(tf.cmbTypes->currentRow(), 0);
        QTest::keyClick(tf.txtCombo, Qt::Key_Return);
        QCOMPARE(r.texts(), QStringList{msgTypeInvalid});
        QCOMPARE(stored(5, "TypeNum").toInt(), 3);
        QCOMPARE(g()->textMatrix(5, colType), QString("מזומן"));
        QCOMPARE(g()->row(), 5);
        QCOMPARE(g()->col(), colType);
    }

    void typeAheadCommits()
    {
        testsupport::ScriptedResponder r;
        go(4, colType);
        typeText(g(), QStringLiteral("ה"));
        TypeField& tf = commit->typeField();
        QCOMPARE(tf.txtCombo->text(), QString("הוראת קבע"));   // expense types only
        QTest::keyClick(tf.txtCombo, Qt::Key_Return);
        QVERIFY(r.texts().isEmpty());
        QCOMPARE(stored(4, "TypeNum").toInt(), 4);
        QCOMPARE(w->state.lastOutType, QString("הוראת קבע"));
        QVERIFY(!tf.isOpen());
    }

    // An arrow key in the type list arms Timer1; its tick selects the editor's whole text again
    // and asks for Hebrew typing.
    void arrowKeyReselectsTheType()
    {
        testsupport::ScriptedResponder r;
        go(5, colType);
        typeText(g(), QStringLiteral("ה"));
        TypeField& tf = commit->typeField();
        QTest::keyClick(tf.txtCombo, Qt::Key_Down);
        QCOMPARE(tf.txtCombo->text(), QString("מזומן"));
        QVERIFY(w->Timer1->isActive());
        tf.txtCombo->deselect();
        w->keyboard->switchToEnglish();
        WAIT_VERIFY(!w->Timer1->isActive());
        QCOMPARE(tf.txtCombo->selectedText(), QString("מזומן"));
        QCOMPARE(w->keyboard->GetKeyboardLayoutName(), QString(KeyboardLayouts::Hebrew));
    }

    void colourStoredInMemo()
    {
        go(5, colDetail);
        const int red = w->cmbColors->findText(QStringLiteral("אדום"));
        QVERIFY(red >= 0);
        w->cmbColors->setCurrentIndex(red);
        emit w->cmbColors->activated(red);
        QCOMPARE(stored(5, "memo").toString(), QString("אדום"));
        QCOMPARE(w->grid.lines[4].Memo, QString("אדום"));
        QCOMPARE(g()->cellForeColor(5, colDate), platform::rgb(255, 0, 0));
        QVERIFY(g()->cellFontBold(5, colConfirm));
    }

    // The calculator's OK writes its result into the amount cell; leaving commits it. A division
    // by zero leaves nothing to write: the amount stays.
    void calculatorOK_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("income");
        QTest::addColumn<int>("messages");
        QTest::newRow("a result") << QStringList{"cmdClear", "cmdDigit_4", "cmdDigit_2", "cmdOK"}
                                  << 42.0 << 0;
        QTest::newRow("after a division by zero")
            << QStringList{"cmdDiv", "cmdDigit_0", "cmdEquals", "cmdOK"} << 200.0 << 2;
    }
    void calculatorOK()
    {
        QFETCH(QStringList, keys);
        QFETCH(double, income);
        testsupport::ScriptedResponder r;
        go(5, colIn);
        whenModal<mainwindow::frmCalc>([keys](mainwindow::frmCalc* d) {
            for (const QString& k : keys)
                d->findChild<QPushButton*>(k)->click();
        });
        emit g()->DblClick();
        QTEST(int(r.shown().size()), "messages");
        QCOMPARE(g()->textMatrix(5, colIn), FormatSum(income));
        g()->setCol(colOut);
        QCOMPARE(stored(5, "\"in\"").toDouble(), income);
    }
};

QTEST_MAIN(tst_celledit)
#include "tst_celledit.moc"
