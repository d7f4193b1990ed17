// Loading a cash-flow file through the real openDB into a real main window (offscreen): the
// repairs, the reset line and its prompt, the grid with its balances, and the results the
// start-up relies on.
#include "model/AgorotSum.h"
#include "model/Money.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "model/MainRowCells.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "startup/Loader.h"
#include "shell/frmMain.h"
#include "startup/frmNoIpus.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTest>

using namespace model;
using platform::FlexGrid;

namespace {

const QString kHead = QStringLiteral(
    "INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) "
    "VALUES (NULL, %1, 1, 0, '(none)', 30);\n"
    "INSERT INTO category (id, category) VALUES ('+0','a'),('+1','b'),('+2','c'),"
    "('-0','d'),('-1','e'),('-2','f');\n"
    "INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1,'in',1),(2,'out',0);\n"
    "INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1,'t1',1),(2,'t2',2);\n");

// One line: kind, date, in, out, zee; the other fields ordinary.
QString line(const QString& kind, const QString& date, double in, double out,
             const QString& zee = QStringLiteral(" "))
{
    return QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, "
                          "zee, memo, relate, IndTzefi) VALUES (%1, %2, 'r', 'd', %3, %4, 1, '%5', "
                          "'ללא צבע', 0, 0);\n")
        .arg(kind.isNull() ? QStringLiteral("NULL") : "'" + QString(kind).replace("'", "''") + "'",
             date.isNull() ? QStringLiteral("NULL") : "'" + date + "'")
        .arg(in)
        .arg(out)
        .arg(zee);
}

const QString Z = QStringLiteral("ZZZZZZZZZZ");

// Answers the reset-line prompt when it shows: "*" the first line, "" closes it, else a date.
void answerNoIpus(const QString& answer, bool* okWasDisabledAtOpen = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dlg = qobject_cast<frmNoIpus*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        if (okWasDisabledAtOpen)
            *okWasDisabledAtOpen = !dlg->cmdOK->isEnabled();
        if (answer.isEmpty()) {
            dlg->close();
            return;
        }
        if (answer == QLatin1String("*")) {
            dlg->opt1stLine->click();
        } else {
            dlg->txtDate->setText(answer);
        }
        QVERIFY(dlg->cmdOK->isEnabled());
        dlg->cmdOK->click();
    });
    timer->start();
}

} // namespace

class tst_loader : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;
    startup::Loader* loader = nullptr;

    // Builds a file from the lines' SQL and opens it in a fresh main window; the test loads it.
    void open(const QString& linesSql, double credit = -1000000,
              const CfxBuildOptions& options = {})
    {
        testsupport::LoadedWindow::Setup setup;
        setup.endProcess = [](int) { QFAIL("the loader must not end the process itself"); };
        setup.load = false;
        setup.build = options;
        lw.reset();
        lw = testsupport::LoadedWindow::fromSql(
            kHead.arg(credit)
                + (options.omitTables.contains("invoiceCategs")
                       ? QString()
                       : QStringLiteral("INSERT INTO invoiceCategs (detail) VALUES (' ');\n"))
                + linesSql,
            setup);
        w = lw->window();
        loader = startup::Loader::of(*w);
        QVERIFY(loader);
    }
    // Three lines, the second the reset line; the third (id 3, an expense of 2024-03-20) has
    // the stored SQL literal in the field.
    void openWithStoredValue(const QString& field, const QString& stored)
    {
        open(line("+1", "2024-03-01", 1, 0) + line("+1", "2024-03-02", 1, 0, Z)
             + line("-1", "2024-03-20", 0, 1) + "UPDATE dunmar SET \"" + field + "\"=" + stored
             + " WHERE id=3;");
    }
    platform::Connection& cn() { return *w->state.cn; }
    QByteArray fileBytes()
    {
        QFile f(lw->path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList markedIds()
    {
        QStringList ids;
        for (const auto& r : cn().query("SELECT id FROM dunmar WHERE zee=? ORDER BY id", {Z}))
            ids << r.value(0).toString();
        return ids;
    }
    // The grid row that shows the line with this id.
    int rowOfId(const QString& id)
    {
        const int i = loader->getLineIndexByID(id);
        return i < 0 ? -1 : i + 1;
    }

private slots:
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        loader = nullptr;
    }

    // The marker ends on the last line, in line order, of the reset date; with several markers,
    // all are cleared and exactly one is set.
    void resetMarker_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("markedId");
        QTest::addColumn<int>("redRow");
        QTest::addColumn<bool>("duplicateMessage");
        QTest::newRow("first of two on 2 March")
            << line("+1", "2024-03-01", 10, 0) + line("+1", "2024-03-02", 20, 0, Z)
                   + line("-1", "2024-03-02", 0, 5) + line("+1", "2024-03-03", 1, 0)
            << "3" << 3 << false;
        QTest::newRow("order by kind decides the last line")
            << line("-1", "2024-03-02", 0, 5, Z) + line("+2", "2024-03-02", 20, 0)
                   + line("+1", "2024-03-03", 1, 0)
            << "1" << 2 << false;
        QTest::newRow("on the last day")
            << line("+1", "2024-03-01", 10, 0) + line("+1", "2024-03-03", 5, 0, Z)
                   + line("+1", "2024-03-03", 20, 0)
            << "3" << 3 << false;
        QTest::newRow("markers on 2 and 4 March")
            << line("+1", "2024-03-01", 1, 0) + line("+1", "2024-03-02", 1, 0, Z)
                   + line("+1", "2024-03-03", 1, 0) + line("+1", "2024-03-04", 1, 0, Z)
                   + line("+1", "2024-03-05", 1, 0)
            << "2" << 2 << true;
        QTest::newRow("two markers on one date")
            << line("+1", "2024-03-01", 1, 0, Z) + line("+2", "2024-03-01", 1, 0, Z)
                   + line("+1", "2024-03-02", 1, 0)
            << "2" << 2 << true;
    }
    void resetMarker()
    {
        QFETCH(QString, lines);
        QFETCH(QString, markedId);
        QFETCH(int, redRow);
        QFETCH(bool, duplicateMessage);
        testsupport::ScriptedResponder responder;
        open(lines);
        const OpenDBResult r = loader->openDB(false);
        QCOMPARE(markedIds(), QStringList{markedId});
        QCOMPARE(w->grid.iRowAboveRed, redRow);
        QCOMPARE(rowOfId(markedId), redRow);
        QCOMPARE(w->grid.ipusID, markedId);
        QCOMPARE(w->state.ipusDate, w->grid.lines[redRow - 1].Date);
        QCOMPARE(responder.sawText("more than one line with zee in database"), duplicateMessage);
        QCOMPARE(r, OpenDBResult::Loaded);
        QCOMPARE(w->grid.lastOpenDBResult, OpenDBResult::Loaded);

        // the red line lies on the lower edge of that row
        QFrame* red = loader->frameLine();
        QVERIFY(red);
        QVERIFY(red->isVisible());
        FlexGrid* g = w->msfgMain;
        const int rowBottomPx = g->y() + g->viewport()->y()
                                + (g->rowPos(redRow) + g->rowHeight(redRow)) / platform::twipsPerPixel;
        QVERIFY2(qAbs(red->y() - rowBottomPx) <= 1,
                 qPrintable(QString("line at %1, row bottom at %2").arg(red->y()).arg(rowBottomPx)));
        QCOMPARE(g->rowHeight(redRow), rowHeightTwips);
        // a first load opens with the cursor on the top row, the red row in view
        QCOMPARE(g->row(), g->topRow());
        QVERIFY(g->rowIsVisible(redRow));
        // the load ends ready for editing
        QVERIFY(w->grid.isLoaded);
        QVERIFY(!w->grid.openDBisBusy);
        QVERIFY(w->frameButtons->isEnabled());
        QCOMPARE(w->lblStatus->text(), QStringLiteral("מוכן"));   // the last step's text is gone
    }

    // A line whose kind is not in the kind table: a message with the kind, and the line is gone.
    void unknownKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown number") << "+9" << "9+";
        QTest::newRow("with an apostrophe") << "-1'; DROP TABLE dunmar; --" << "1'; DROP TABLE dunmar; ---";
        QTest::newRow("null") << QString() << QString();
        QTest::newRow("no sign") << "7" << "7";
    }
    void unknownKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        testsupport::ScriptedResponder responder;
        // the bad line carries no valid date either: it is deleted, not handed to a second copy
        open(line("+1", "2024-03-01", 10, 0, Z) + line(kind, QString(), 5, 0)
             + line("-1", "2024-03-02", 0, 3));
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        const QString msg = unknownKindMessage(shown);
        QVERIFY2(responder.texts().contains(msg), qPrintable(responder.texts().join(" | ")));
        const auto& req = responder.shown()[responder.texts().indexOf(msg)];
        QCOMPARE(req.title, QStringLiteral("סיווג לא חוקי"));
        QCOMPARE(req.icon, platform::MsgIcon::Exclamation);
        QCOMPARE(cn().scalar("SELECT count(*) FROM dunmar").toInt(), 2);
        QCOMPARE(cn().scalar("SELECT count(*) FROM dunmar WHERE id=2").toInt(), 0);
        QCOMPARE(w->grid.nLines, 2);
        QCOMPARE(w->msfgMain->rows(), 3);
        QVERIFY(w->state.cn->tableExists("dunmar"));
        QCOMPARE(loader->lastOpenNewDialogType, QString());
        // a copy of the file as it was lies beside it, named for what it is
        const QFileInfo copy(loader->repairCopyPath());
        QVERIFY(copy.exists());
        QCOMPARE(copy.absolutePath(), QFileInfo(lw->path()).absolutePath());
        QVERIFY2(copy.fileName().startsWith(QFileInfo(lw->path()).completeBaseName() + ".before-repair-"),
                 qPrintable(copy.fileName()));
        QVERIFY(copy.fileName().endsWith(".cfx"));
        platform::Connection before;
        before.open(copy.filePath());
        QCOMPARE(before.scalar("SELECT count(*) FROM dunmar").toInt(), 3);
        QCOMPARE(before.scalar("SELECT kind FROM dunmar WHERE id=2"),
                 kind.isNull() ? QVariant() : QVariant(kind));
    }

    // A file that needs no repair is not copied; a later repair in the same run copies it once.
    void copyOnlyBeforeTheFirstRepair()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 10, 0, Z) + line("-1", "2024-03-02", 0, 3));
        const QByteArray untouched = fileBytes();
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        QVERIFY(loader->repairCopyPath().isEmpty());
        QCOMPARE(fileBytes(), untouched);
        const int files = QDir(lw->env().data).entryList(QDir::Files).size();
        lw->other().execute("UPDATE dunmar SET confirm=NULL WHERE id=2");
        QCOMPARE(loader->openDB(true), OpenDBResult::Loaded);
        const QString copy = loader->repairCopyPath();
        QVERIFY(QFileInfo::exists(copy));
        lw->other().execute("UPDATE dunmar SET confirm=NULL WHERE id=1");
        QCOMPARE(loader->openDB(true), OpenDBResult::Loaded);
        QCOMPARE(loader->repairCopyPath(), copy);
        QCOMPARE(QDir(lw->env().data).entryList(QDir::Files).size(), files + 1);
    }

    // A damaged kind table would delete every line: nothing is deleted and the run ends with a
    // message.
    void damagedKindTable_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty kind table") << "DELETE FROM category;" << "טבלת הסיווגים בקובץ ריקה.";
        QTest::newRow("no line with a known kind")
            << "UPDATE dunmar SET kind='+9';" << "לאף שורה בקובץ אין סיווג חוקי";
    }
    void damagedKindTable()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 10, 0, Z) + line("+2", "2024-03-02", 5, 0)
             + line("-1", "2024-03-02", 0, 3) + damage);
        QCOMPARE(loader->openDB(false), OpenDBResult::Ended);
        QCOMPARE(cn().scalar("SELECT count(*) FROM dunmar").toInt(), 3);
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().first().contains(message), qPrintable(responder.texts().first()));
        QVERIFY(!w->grid.openDBisBusy);
    }

    // Ids that are not whole numbers (a lines table without its integer key): the file is
    // refused with a message and left as it was.
    void idsThatAreNotIntegers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("said");
        const QString notWhole = QStringLiteral("שהמזהה שלהן אינו מספר שלם");
        QTest::newRow("null") << "NULL" << notWhole;
        QTest::newRow("text") << "'x2'" << notWhole;
        QTest::newRow("number as text") << "'2'" << notWhole;
        QTest::newRow("fraction") << "2.5" << notWhole;
        QTest::newRow("1e19") << "1e19" << QStringLiteral("שהמזהה שלהן גדול מדי");
    }
    void idsThatAreNotIntegers()
    {
        QFETCH(QString, id);
        QFETCH(QString, said);
        testsupport::ScriptedResponder responder;
        // the marker is missing and a reference is empty: both would be repaired
        open(line("+1", "2024-03-01", 10, 0) + line("-1", "2024-03-02", 0, 3)
             + line("+1", "2024-03-03", 1, 0)
             + testsupport::rebuiltLinesSql(QStringLiteral("id"), {{QStringLiteral("confirm"), QStringLiteral("NULL")}})
             + "UPDATE dunmar SET id=" + id + " WHERE id=2;\n");
        const QByteArray untouched = fileBytes();
        QCOMPARE(loader->openDB(false), OpenDBResult::Ended);
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().first().contains(said), qPrintable(responder.texts().first()));
        QCOMPARE(fileBytes(), untouched);
        QVERIFY(loader->repairCopyPath().isEmpty());
    }

    // Another process adds lines between the count and the read: every line is read.
    void linesAddedDuringTheLoad()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 10, 0, Z) + line("-1", "2024-03-02", 0, 3));
        constexpr int added = 10001;
        loader->afterLinesCountedProc = [&] {
            platform::Connection& other = lw->other();
            platform::Connection::Transaction tx(other);
            for (int k = 0; k < added; ++k)
                other.execute("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, "
                              "zee, memo, relate, IndTzefi) VALUES ('+1', '2024-04-01', 'r', 'd', 1, 0, "
                              "1, ' ', 'ללא צבע', 0, 0)");
            tx.commit();
        };
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        QCOMPARE(w->grid.nLines, 2 + added);
        QCOMPARE(w->msfgMain->rows(), 3 + added);
        QCOMPARE(w->grid.lines[w->grid.nLines - 1].Date, QDate(2024, 4, 1));
        QVERIFY(w->grid.lines.size() >= w->grid.nLines + 10000);
        QCOMPARE(w->grid.alternatingIndexes.size(), w->grid.lines.size());
    }

    // Per-line repairs written to the file: a Null or empty reference becomes one blank; the
    // unsaved-line prefix leaves the colour name, and that line becomes the current row.
    void lineRepairs()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 10, 0, Z) + line("+1", "2024-03-02", 1, 0)
             + line("+1", "2024-03-03", 1, 0) + line("+1", "2024-03-04", 1, 0)
             + "UPDATE dunmar SET confirm=NULL WHERE id=2;\n"
               "UPDATE dunmar SET confirm='' WHERE id=3;\n"
               "UPDATE dunmar SET memo='newline ירוק' WHERE id=4;\n");
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        QCOMPARE(cn().scalar("SELECT confirm FROM dunmar WHERE id=2").toString(), QStringLiteral(" "));
        QCOMPARE(cn().scalar("SELECT confirm FROM dunmar WHERE id=3").toString(), QStringLiteral(" "));
        QCOMPARE(cn().scalar("SELECT confirm FROM dunmar WHERE id=1").toString(), QStringLiteral("r"));
        QCOMPARE(w->grid.lines[1].confirm, QStringLiteral(" "));
        QCOMPARE(cn().scalar("SELECT memo FROM dunmar WHERE id=4").toString(), QStringLiteral("ירוק"));
        QCOMPARE(w->grid.lines[3].Memo, QStringLiteral("ירוק"));
        // green text, bold, in the date cell of that line
        QCOMPARE(w->msfgMain->cellForeColor(4, colDate), platform::rgb(0, 192, 0));
        QVERIFY(w->msfgMain->cellFontBold(4, colDate));
        // a refresh makes the line with the prefix current
        // (also when the remembered line comes earlier in the order)
        cn().execute("UPDATE dunmar SET memo='newline אדום' WHERE id=3");
        w->grid.theID = "2";
        QCOMPARE(loader->openDB(true), OpenDBResult::Loaded);
        QCOMPARE(w->msfgMain->row(), 3);
        QCOMPARE(w->grid.lines[2].Memo, QStringLiteral("אדום"));
        QVERIFY(responder.texts().isEmpty());
    }

    // No marker: the prompt, and where each answer puts the marker.
    void noMarkerPrompt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("markedId");
        QTest::addColumn<QString>("message");
        // the marker ends on the last line of the chosen date: -1 comes after +1 on 1 March
        QTest::newRow("first line") << "*" << "1" << QString();
        QTest::newRow("a date with lines") << "03/03/2024" << "4" << QString();
        QTest::newRow("a date without lines")
            << "4/3/2024" << "4"
            << QStringLiteral("תאריך האיפוס נקבע ל-03/03/2024,\nמכיוון שאין שורות בתאריך 04/03/2024");
        QTest::newRow("before every line")
            << "1.2.2024" << "1"
            << QStringLiteral("תאריך האיפוס נקבע ל-01/03/2024,\nמכיוון שהשורה הראשונה היא מתאריך זה");
        QTest::newRow("after every line")
            << "2024-04-30" << "5"
            << QStringLiteral("תאריך האיפוס נקבע ל-05/03/2024,\nמכיוון שאין שורות בתאריך 30/04/2024");
    }
    void noMarkerPrompt()
    {
        QFETCH(QString, answer);
        QFETCH(QString, markedId);
        QFETCH(QString, message);
        testsupport::ScriptedResponder responder;
        // lines on 1 (two), 3 (two) and 5 March, in id order 1..5 except the order by kind
        open(line("-1", "2024-03-01", 0, 1) + line("+1", "2024-03-01", 1, 0)
             + line("+1", "2024-03-03", 1, 0) + line("-2", "2024-03-03", 0, 1)
             + line("+1", "2024-03-05", 1, 0));
        bool okDisabled = false;
        answerNoIpus(answer, &okDisabled);
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        QVERIFY(okDisabled);
        QCOMPARE(w->state.noIpusAnswer, answer);
        QCOMPARE(markedIds(), QStringList{markedId});
        QCOMPARE(w->grid.lines[w->grid.iRowAboveRed - 1].idText(), markedId);
        if (message.isEmpty()) {
            QVERIFY2(responder.texts().isEmpty(), qPrintable(responder.texts().join(" | ")));
        } else {
            QCOMPARE(responder.texts(), QStringList{message});
            QCOMPARE(responder.shown()[0].title, QStringLiteral("תאריך איפוס"));
        }
    }

    void closingThePromptEndsTheRun()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 1, 0) + line("+1", "2024-03-02", 1, 0));
        answerNoIpus(QString());
        QCOMPARE(loader->openDB(false), OpenDBResult::Ended);
        QCOMPARE(w->grid.lastOpenDBResult, OpenDBResult::Ended);
        QVERIFY(markedIds().isEmpty());
        QVERIFY(w->state.noIpusAnswer.isEmpty());
    }

    void promptControls()
    {
        frmNoIpus dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("שורת איפוס"));
        QVERIFY(dlg.optDate->isChecked());
        QVERIFY(!dlg.cmdOK->isEnabled());
        dlg.txtDate->setText("31/02/2024");
        QVERIFY(!dlg.cmdOK->isEnabled());
        dlg.txtDate->setText("28/02/2024");
        QVERIFY(dlg.cmdOK->isEnabled());
        dlg.txtDate->setText("");
        QVERIFY(!dlg.cmdOK->isEnabled());
        dlg.opt1stLine->click();
        QVERIFY(dlg.cmdOK->isEnabled());
        dlg.cmdOK->click();
        QCOMPARE(dlg.answer(), QStringLiteral("*"));
    }

    // A file without lines: "אין תנועות", the run ends; the missing invoiceCategs is created
    // all the same, and no prompt is shown (there is no line to mark).
    void fileWithoutLines()
    {
        testsupport::ScriptedResponder responder;
        CfxBuildOptions o;
        o.omitTables << "invoiceCategs";
        open(QString(), 0, o);
        QCOMPARE(loader->openDB(false), OpenDBResult::Ended);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("אין תנועות")});
        QCOMPARE(responder.shown()[0].title, QStringLiteral("דונמר מזומנים"));
        QVERIFY(cn().tableExists("invoiceCategs"));
        QCOMPARE(cn().scalar("SELECT count(*) FROM invoiceCategs").toInt(), 1);
        QCOMPARE(cn().scalar("SELECT detail FROM invoiceCategs").toString(), QStringLiteral(" "));
    }

    void missingInvoiceCategs()
    {
        testsupport::ScriptedResponder responder;
        CfxBuildOptions o;
        o.omitTables << "invoiceCategs";
        open(line("+1", "2024-03-01", 1, 0, Z) + line("+2", "2024-03-02", 1, 0), -1000000, o);
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        QCOMPARE(cn().scalar("SELECT count(*) FROM invoiceCategs").toInt(), 1);
        QCOMPARE(cn().scalar("SELECT detail FROM invoiceCategs").toString(), QStringLiteral(" "));
        QVERIFY(cn().columnExists("invoiceCategs", "kind"));
        // a second load reads it rather than creating it again
        cn().execute("UPDATE invoiceCategs SET detail=?", {QStringLiteral(" +1,-2 ")});
        QCOMPARE(loader->openDB(true), OpenDBResult::Loaded);
        QCOMPARE(w->state.theInvoiceCategs, QStringLiteral("+1,-2"));
    }

    // The texts of a row read before it is made are those the made row shows.
    void rowTextsBeforeTheRowIsMade()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 50, 0, Z) + line("-1", "2024-03-02", 0, 200.25)
             + line("+1", "2024-03-02", 100.5, 0) + line("-1", "2024-03-03", 0, 1));
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        FlexGrid* g = w->msfgMain;
        QList<QStringList> told;
        bool anyWaiting = false;
        for (int r = 1; r < g->rows(); ++r) {
            anyWaiting = anyWaiting || !g->rowIsMade(r);
            told << g->rowTexts(r, 0, g->cols() - 1);
        }
        QVERIFY(anyWaiting);
        for (int r = 1; r < g->rows(); ++r) {
            QStringList shown;
            for (int c = 0; c < g->cols(); ++c)
                shown << g->textMatrix(r, c);
            QCOMPARE(told[r - 1], shown);
        }
        // income before expense on 2 March
        QCOMPARE(told[2][colOut], FormatSum(200.25));
    }

    // Balances: the last row is the sum of all income less all expense; red below the credit.
    void balances()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 50, 0, Z) + line("-1", "2024-03-02", 0, 200.25)
                 + line("+1", "2024-03-02", 100, 0) + line("-1", "2024-03-03", 0, 1)
                 + line("+2", "2024-03-04", 1000, 0),
             -100);
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        const double sum = cn().scalar("SELECT sum(\"in\") - sum(out) FROM dunmar").toDouble();
        FlexGrid* g = w->msfgMain;
        const int last = g->rows() - 1;
        QCOMPARE(g->textMatrix(last, colBalance), FormatSum(sum));
        QCOMPARE(w->grid.lines[last - 1].balance, model::AgorotSum(model::toAgorot(sum)));
        // rows: +100 before -200.25 on 2 March (income first): 50, 150, -50.25, -51.25, 948.75
        const QStringList texts{FormatSum(50), FormatSum(150), FormatSum(-50.25), FormatSum(-51.25),
                                FormatSum(948.75)};
        for (int r = 1; r <= 5; ++r) {
            QCOMPARE(g->textMatrix(r, colBalance), texts[r - 1]);
            // none is below a credit of -100
            QCOMPARE(g->cellForeColor(r, colBalance), platform::rgb(0, 0, 0));
        }
        // with a credit of 0 the two negative balances are red and bold
        cn().execute("UPDATE Defaults SET Credit=0");
        QCOMPARE(loader->openDB(true), OpenDBResult::Loaded);
        const QList<bool> redAt0{false, false, true, true, false};
        for (int r = 1; r <= 5; ++r) {
            QCOMPARE(g->cellForeColor(r, colBalance) == platform::rgb(255, 0, 0), redAt0[r - 1]);
            QCOMPARE(g->cellFontBold(r, colBalance), redAt0[r - 1]);
        }
        // day shading of the balance cells: 1, 2+2, 3, 4 March
        const int shade0 = platform::fromQColor(QColor(255, 255, 153));
        const int shade1 = platform::fromQColor(QColor(255, 255, 79));
        const QList<int> shades{shade0, shade1, shade1, shade0, shade1};
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(g->cellBackColor(r, colBalance), shades[r - 1]);
        QCOMPARE(g->textMatrix(0, colBalance), QStringLiteral("יתרה"));
        QCOMPARE(g->textMatrix(1, colKind), QStringLiteral("1+"));
        QCOMPARE(g->textMatrix(1, colDate), QStringLiteral("01/03/2024"));
    }

    // Lines with a known kind but no valid date or amount go to a second copy; nothing is read.
    void linesWithoutDateOrAmount_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("null date") << "UPDATE dunmar SET date=NULL WHERE id=2;" << true;
        QTest::newRow("text date") << "UPDATE dunmar SET date='soon' WHERE id=2;" << true;
        QTest::newRow("impossible date") << "UPDATE dunmar SET date='2024-02-31' WHERE id=2;" << true;
        QTest::newRow("text income") << "UPDATE dunmar SET \"in\"='abc' WHERE id=2;" << true;
        QTest::newRow("null expense") << "UPDATE dunmar SET out=NULL WHERE id=2;" << true;
        QTest::newRow("number stored as text") << "UPDATE dunmar SET \"in\"='12.5' WHERE id=2;" << false;
        QTest::newRow("unknown kind, no date")
            << "UPDATE dunmar SET date=NULL, kind='+7' WHERE id=2;" << false;
    }
    void linesWithoutDateOrAmount()
    {
        QFETCH(QString, damage);
        QFETCH(bool, handedOver);
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 1, 0, Z) + line("-1", "2024-03-02", 0, 1)
             + line("+1", "2024-03-03", 1, 0) + damage);
        const OpenDBResult r = loader->openDB(false);
        if (!handedOver) {
            QCOMPARE(r, OpenDBResult::Loaded);
            QVERIFY(loader->lastOpenNewDialogType.isEmpty());
            return;
        }
        QCOMPARE(r, OpenDBResult::SecondCopyStarted);
        QCOMPARE(loader->lastOpenNewDialogType, QStringLiteral("3"));
        QCOMPARE(w->newLineDialogType, 3);
        QVERIFY(w->msfgMain->isHidden());
        QVERIFY(!w->isEnabled());
        QVERIFY(w->grid.openDBisBusy);
        QCOMPARE(cn().scalar("SELECT count(*) FROM dunmar").toInt(), 3);
        w->setEnabled(true);
    }

    // Stored dates and amounts: a value the damaged-line test passes is read as what it spells;
    // one it fails goes to the second copy, where it reads as missing (the empty date, no
    // amount), so that what the user types there is a change.
    void storedDatesAndAmounts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");   // SQL literal
        QTest::addColumn<QVariant>("read");    // what the loader reads; invalid: a damaged value
        const QVariant damaged;
        QTest::newRow("iso date") << "date" << "'2024-03-10'" << QVariant(QDate(2024, 3, 10));
        QTest::newRow("iso date and time") << "date" << "'2024-03-10 10:00:00'" << QVariant(QDate(2024, 3, 10));
        QTest::newRow("iso date, T time") << "date" << "'2024-03-10T10:00'" << QVariant(QDate(2024, 3, 10));
        QTest::newRow("trailing letter") << "date" << "'2024-03-10x'" << damaged;
        QTest::newRow("time zone") << "date" << "'2024-03-10T10:00:00Z'" << damaged;
        QTest::newRow("hour 25") << "date" << "'2024-03-10 25:00'" << damaged;
        QTest::newRow("one-digit month") << "date" << "'2024-3-10'" << damaged;
        QTest::newRow("d.m.yyyy") << "date" << "'15.3.2024'" << damaged;
        QTest::newRow("d/m/yy") << "date" << "'20/3/24'" << damaged;
        QTest::newRow("dd/mm/yyyy and time") << "date" << "'31/03/2024 10:00'" << damaged;
        QTest::newRow("impossible day") << "date" << "'2024-02-31'" << damaged;
        QTest::newRow("date as number") << "date" << "20240310" << damaged;
        QTest::newRow("amount") << "in" << "1250.5" << QVariant(1250.5);
        QTest::newRow("amount as text") << "in" << "'12.5'" << QVariant(12.5);
        QTest::newRow("amount with thousands") << "in" << "'1,250.50'" << QVariant(1250.5);
        QTest::newRow("amount, bad grouping") << "in" << "'12,50'" << damaged;
        QTest::newRow("amount inf text") << "in" << "'inf'" << damaged;
        QTest::newRow("amount nan text") << "in" << "'nan'" << damaged;
        QTest::newRow("amount infinite") << "in" << "9e999" << damaged;
        QTest::newRow("amount too large text") << "in" << "'1e999'" << damaged;
    }
    void storedDatesAndAmounts()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QVariant, read);
        testsupport::ScriptedResponder responder;
        // the value is on the one line after the reset line: a misread date would move the marker
        openWithStoredValue(field, stored);
        const bool damagedVerdict = cn().scalar(startup::Loader::badLinesCountSql("dunmar")).toInt() > 0;
        QCOMPARE(damagedVerdict, !read.isValid());
        const QVariant storedValue = cn().scalar("SELECT \"" + field + "\" FROM dunmar WHERE id=3");
        if (!read.isValid()) {
            // the load hands it over; the second copy reads it as missing
            QCOMPARE(loader->openDB(false), OpenDBResult::SecondCopyStarted);
            if (field == "date")
                QCOMPARE(lineDateFromField(storedValue), emptyDate);
            else
                QVERIFY(!platform::storedNumber(storedValue).has_value());
            QCOMPARE(markedIds(), QStringList{"2"});
            w->setEnabled(true);
            return;
        }
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        const lineRecord& L = w->grid.lines[loader->getLineIndexByID("3")];
        if (field == "date")
            QCOMPARE(L.Date, read.toDate());
        else
            QCOMPARE(L.In, read.toDouble());
        QCOMPARE(w->grid.iRowAboveRed, 2);
        QCOMPARE(markedIds(), QStringList{"2"});
    }

    // The other fields of a line as the loader reads them, whatever the file stores there:
    // Null, a number where a text is kept, a text where a number is kept.
    void oddlyStoredFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");   // SQL literal
        QTest::addColumn<QVariant>("read");
        QTest::newRow("reference null") << "confirm" << "NULL" << QVariant(" ");
        QTest::newRow("reference number") << "confirm" << "123" << QVariant("123");
        QTest::newRow("reference fraction") << "confirm" << "12.5" << QVariant("12.5");
        QTest::newRow("reference hebrew") << "confirm" << "'שיק 7'" << QVariant("שיק 7");
        QTest::newRow("detail null") << "detail" << "NULL" << QVariant("");
        QTest::newRow("detail number") << "detail" << "7" << QVariant("7");
        QTest::newRow("type null") << "TypeNum" << "NULL" << QVariant("");
        QTest::newRow("type as text") << "TypeNum" << "'2'" << QVariant("t2");
        QTest::newRow("type as real") << "TypeNum" << "2.0" << QVariant("t2");
        QTest::newRow("relate null") << "relate" << "NULL" << QVariant(0);
        QTest::newRow("relate as text") << "relate" << "'99'" << QVariant(99);
        QTest::newRow("relate negative") << "relate" << "-1" << QVariant(-1);
        QTest::newRow("forecast null") << "IndTzefi" << "NULL" << QVariant(false);
        QTest::newRow("forecast as text") << "IndTzefi" << "'1'" << QVariant(true);
        QTest::newRow("forecast word") << "IndTzefi" << "'x'" << QVariant(false);
        QTest::newRow("forecast three") << "IndTzefi" << "3" << QVariant(true);
        QTest::newRow("colour null") << "memo" << "NULL" << QVariant("ללא צבע");
        QTest::newRow("colour") << "memo" << "'אדום'" << QVariant("אדום");
        QTest::newRow("colour of a new line") << "memo" << "'newline אדום'" << QVariant("אדום");
        QTest::newRow("amount as integer") << "out" << "40" << QVariant(40.0);
    }
    void oddlyStoredFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QVariant, read);
        testsupport::ScriptedResponder responder;
        openWithStoredValue(field, stored);
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        const lineRecord& L = w->grid.lines[loader->getLineIndexByID("3")];
        const QHash<QString, QVariant> fields{
            {"confirm", L.confirm}, {"detail", L.detail},         {"TypeNum", L.Type},
            {"relate", int(L.relate)}, {"IndTzefi", L.isTzefi}, {"memo", L.Memo},
            {"in", L.In},           {"out", L.out}};
        QCOMPARE(fields.value(field), read);
        QCOMPARE(L.Date, QDate(2024, 3, 20));
        QCOMPARE(L.kind, QStringLiteral("-1"));
    }

    void noTypesIsAnError()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 1, 0, Z) + "DELETE FROM Types;");
        QCOMPARE(loader->openDB(false), OpenDBResult::LoadedWithError);
        QVERIFY(responder.sawText("error: no types"));
        QVERIFY(!w->grid.openDBisBusy);
    }

    // A failed statement reaches the user as a message and ends the run in order.
    void failedStatementEndsTheRun()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 1, 0, Z) + "DROP TABLE category;");
        QCOMPARE(loader->openDB(false), OpenDBResult::Ended);
        QCOMPARE(responder.shown().size(), 1);
        QVERIFY(!w->grid.openDBisBusy);
        QVERIFY(w->frameButtons->isEnabled());
    }

    // The lines are read under the busy cursor; a read that fails on the way says so with the
    // ordinary pointer and leaves neither the busy cursor nor a disabled window behind.
    void failedReadEndsTheBusyCursor()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-03-01", 1, 0, Z) + line("-1", "2024-03-02", 0, 3));
        Qt::CursorShape whileReading = Qt::ArrowCursor;
        loader->afterLinesCountedProc = [&] {
            if (const QCursor* c = QGuiApplication::overrideCursor())
                whileReading = c->shape();
            lw->other().execute("DROP TABLE dunmar");
        };
        QCOMPARE(loader->openDB(false), OpenDBResult::Ended);
        QCOMPARE(whileReading, Qt::WaitCursor);
        QCOMPARE(responder.shown().size(), 1);
        QVERIFY(responder.sawText(QStringLiteral("שגיאה בקריאת הקובץ")));
        QCOMPARE(responder.pointers(), QList<Qt::CursorShape>{Qt::ArrowCursor});
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!w->grid.openDBisBusy);
        QVERIFY(w->frameButtons->isEnabled());
        QCOMPARE(w->lblStatus->text(), QStringLiteral("מוכן"));
    }

    // A refresh brings the remembered line back at the same distance from the top.
    void refreshKeepsThePosition()
    {
        testsupport::ScriptedResponder responder;
        QString sql = line("+1", "2024-01-01", 1, 0, Z);
        for (int d = 0; d < 120; ++d)
            sql += line("+1", QDate(2024, 1, 2).addDays(d).toString(Qt::ISODate), 1, 0);
        open(sql);
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        QCOMPARE(w->msfgMain->row(), 1);
        w->grid.theID = "81";
        w->grid.theOffset = 5;
        QCOMPARE(loader->openDB(true), OpenDBResult::Loaded);
        QCOMPARE(w->msfgMain->row(), 81);
        QCOMPARE(w->msfgMain->topRow(), 76);
        QCOMPARE(w->msfgMain->col(), colKind);
    }

    // A refresh keeps the texts of the lines it has already read only where the file still holds
    // them: a reference or detail changed by another process, a line added before the others in
    // line order and a line deleted are read as the file has them now.
    void refreshReadsTheTextsTheFileHolds()
    {
        testsupport::ScriptedResponder responder;
        QString sql = line("+1", "2024-01-01", 1, 0, Z);
        for (int d = 0; d < 30; ++d)
            sql += line("+1", QDate(2024, 3, 1).addDays(-d).toString(Qt::ISODate), 1, 0);
        sql += "UPDATE dunmar SET confirm = 'אסמכתא ' || id, detail = 'פירוט ' || id;\n";
        open(sql);
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        platform::Connection& other = lw->other();
        other.execute("UPDATE dunmar SET detail = 'פירוט חדש' WHERE id = 5");
        other.execute("UPDATE dunmar SET confirm = 'אסמכתא 7 ' WHERE id = 7");
        other.execute("UPDATE dunmar SET confirm = 12345 WHERE id = 9");
        other.execute("DELETE FROM dunmar WHERE id = 11");
        other.execute("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, "
                      "memo, relate, IndTzefi) VALUES ('+1', '2024-01-15', 'אסמכתא 2', 'פירוט 2', 1, "
                      "0, 1, ' ', 'ללא צבע', 0, 0)");
        QCOMPARE(loader->openDB(true), OpenDBResult::Loaded);
        QStringList shown, stored;
        for (int i = 0; i < w->grid.nLines; ++i) {
            const lineRecord& L = w->grid.lines[i];
            shown << L.idText() + QLatin1Char('|') + L.confirm + QLatin1Char('|') + L.detail;
        }
        for (const auto& r : cn().query("SELECT id, confirm, detail FROM dunmar ORDER BY "
                                        + model::lineOrder(QString())))
            stored << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString()
                          + QLatin1Char('|') + r.value(2).toString();
        QCOMPARE(shown, stored);
        QVERIFY(shown.contains(QStringLiteral("5|אסמכתא 5|פירוט חדש")));
        QVERIFY(shown.contains(QStringLiteral("7|אסמכתא 7 |פירוט 7")));
        QVERIFY(shown.contains(QStringLiteral("9|12345|פירוט 9")));
    }

    // Another process emptied the file: the refresh says so and leaves the window usable.
    void refreshOfAnEmptiedFileLeavesTheWindowUsable()
    {
        testsupport::ScriptedResponder responder;
        open(line("+1", "2024-01-01", 1, 0, Z) + line("-1", "2024-01-02", 0, 1));
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        {
            platform::Connection other;
            other.open(w->state.currentFilePath);
            other.execute("DELETE FROM dunmar");
        }
        QCOMPARE(loader->openDB(true), OpenDBResult::Ended);
        QVERIFY(responder.sawText(QStringLiteral("אין תנועות")));
        QVERIFY(!w->grid.openDBisBusy);
        QVERIFY(w->frameButtons->isEnabled());
    }

    // A first load with the reset line far down opens with the red line's row at the top.
    void firstLoadShowsTheRedLine()
    {
        testsupport::ScriptedResponder responder;
        QString sql;
        for (int d = 0; d < 300; ++d)
            sql += line("+1", QDate(2024, 1, 1).addDays(d).toString(Qt::ISODate), 1, 0,
                        d == 99 ? Z : QStringLiteral(" "));
        open(sql);
        QCOMPARE(loader->openDB(false), OpenDBResult::Loaded);
        QCOMPARE(w->grid.iRowAboveRed, 100);
        QCOMPARE(w->msfgMain->topRow(), 100);
        QCOMPARE(w->msfgMain->row(), 100);
        QVERIFY(loader->frameLine()->isVisible());
    }
};

QTEST_MAIN(tst_loader)
#include "tst_loader.moc"
