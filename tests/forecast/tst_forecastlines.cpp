// Forecast lines on a loaded main window: the forecast dialog's answers through cmdTzefi (the
// line, its cells and the file), and subtracting an actual line from a forecast line through
// cmdSubtractFromTzefi with the pick list answered by the test.
#include "forecast/ForecastLines.h"
#include "maingrid/CellCommit.h"
#include "model/DisplayConstants.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace forecast;
using namespace maingrid;
using namespace model;
using platform::fromQColor;

namespace {

// basic.sql has the reset line on 2024-03-05 and an income forecast of 5,000 on 2024-03-31
// ("תחזית מכירות", relate 99). These add forecasts and actual lines after the reset date.
const QString extraLines = QStringLiteral(
    "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES "
    "('-3', '2024-03-25', ' ', 'תחזית ספק', 0, 1000, 2, ' ', 'ללא צבע', 0, 1),"
    "('+2', '2024-03-26', ' ', 'תחזית שירות', 1000, 0, 1, ' ', 'ללא צבע', 0, 1),"
    "('-3', '2024-03-12', ' ', 'תשלום לספק', 0, 300, 2, ' ', 'ללא צבע', 0, 0),"
    "('+2', '2024-03-13', ' ', 'תקבול', 1200, 0, 1, ' ', 'ללא צבע', 0, 0),"
    "('-3', '2024-03-05', ' ', 'צפי ביום האיפוס', 0, 400, 2, ' ', 'ללא צבע', 0, 1);");

// How the forecast dialog is answered.
enum class Close { OK, Cancel, CloseBox };

} // namespace

// Each test calls open() for a fresh fixture window, moves the cursor with goTo(), and drives a
// toolbar button through markWith() or subtract(), which also answer what the button opens.
// Results are then checked in up to three places that must agree: the table through stored(), the
// line records in w->grid, and the cells drawn by grid(). Data rows run the same body with other
// values, and cleanup() drops the window after each of them.
class tst_forecastlines : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    // Borrowed from lw, so it is valid only until lw is reset; open() sets it again and cleanup()
    // nulls it.
    frmMain* w = nullptr;
    // Records the messages the program shows, so a test can compare their texts and titles or
    // demand that none appeared.
    std::unique_ptr<testsupport::ScriptedResponder> answers;

    // The old window goes first, while its responder still exists. The new responder is created
    // before the window loads, so it is already there for messages during loading, and the final
    // clear() leaves only what the test itself provokes. The merged flag is set after loading, so
    // the load does not see it.
    void open(bool merged = false)
    {
        lw.reset();
        answers = std::make_unique<testsupport::ScriptedResponder>();
        lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), {}, extraLines);
        w = lw->window();
        w->state.isMergedFile = merged;
        answers->clear();
    }
    platform::FlexGrid* grid() { return w->msfgMain; }
    // Searches the window's line records, not the table. Records count from 0 and grid rows from
    // 1, so lines[4] is row 5. The first match wins, and -1 means the window holds no such line.
    int rowOf(const QString& detail)
    {
        for (int i = 0; i < w->grid.nLines; ++i)
            if (w->grid.lines[i].detail == detail)
                return i + 1;
        return -1;
    }
    // Reads the line as it is in the table, whatever the window holds in memory. The detail must
    // exist there, because the result is dereferenced without a check.
    platform::Row stored(const QString& detail)
    {
        return *lw->other().queryOne(QStringLiteral("SELECT * FROM dunmar WHERE detail = ?"), {detail});
    }
    // Puts the cursor on the line's detail cell (so the kind cell is not the current cell).
    void goTo(const QString& detail)
    {
        const int row = rowOf(detail);
        QVERIFY(row > 0);
        grid()->setRow(row);
        grid()->setCol(colDetail);
    }
    // Clicks cmdTzefi and answers the modal dialog: ticks as given, then closes it.
    QPair<bool, bool> markWith(bool tzefi, bool autoSubtract, Close close)
    {
        // Stays false/false if the dialog never appears, so only a test expecting a ticked box
        // would notice that from the return value.
        QPair<bool, bool> shown{false, false};
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        // The click on cmdTzefi does not return until the modal dialog closes, so the answer must
        // come from a timer that fires inside the dialog's own event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (answered || !dlg || dlg->objectName() != QLatin1String("frmTzefi"))
                return;
            // Set before any click, so a later tick that still finds the dialog open does not
            // answer it twice.
            answered = true;
            auto* first = dlg->findChild<QCheckBox*>(QStringLiteral("chkTzefiLine"));
            auto* second = dlg->findChild<QCheckBox*>(QStringLiteral("chkAutoSubtract"));
            // Taken before the boxes are touched: this is how the dialog presented the line, not
            // how it was answered.
            shown = {first->isChecked(), second->isChecked()};
            if (first->isChecked() != tzefi)
                first->click();
            // Looked at after the first box was clicked, since that click can change the state of
            // this one. A disabled box is left as it is, so autoSubtract is then not applied.
            if (second->isEnabled() && second->isChecked() != autoSubtract)
                second->click();
            if (close == Close::OK)
                dlg->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            else if (close == Close::Cancel)
                dlg->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            else
                dlg->close();
        });
        poll.start();
        w->cmdTzefi->click();
        poll.stop();
        return shown;
    }
    // Clicks cmdSubtractFromTzefi and picks the row showing `detail` (none: cancels).
    QString subtract(const QString& pickDetail)
    {
        QString list;
        // Stands in for the pick list: it receives the list's markup and returns the index of the
        // chosen row, or -1 for a cancel. Splitting at "<tr " leaves the text before the first row
        // as element 0; mid(1) drops it, so the index in rows equals the row number in the list.
        ForecastLines::of(*w)->pickForecastProc = [&](const QString& tx, qsizetype count) -> qint32 {
            list = tx;
            const QStringList rows = tx.split(QStringLiteral("<tr ")).mid(1);
            Q_ASSERT(rows.size() == count);
            for (int i = 0; i < rows.size(); ++i)
                if (!pickDetail.isEmpty() && rows[i].contains(pickDetail))
                    return i;
            return -1;
        };
        w->cmdSubtractFromTzefi->click();
        // Empty if the button never got as far as asking for a choice.
        return list;
    }

private slots:
    // Qt Test runs this after every test function and data row, also after a failed one. The
    // window is destroyed before the responder, the same order as in open().
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        answers.reset();
    }

    void marking_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("tzefi");
        QTest::addColumn<bool>("autoSubtract");
        // The Close value travels as an int and is cast back in marking().
        QTest::addColumn<int>("close");
        QTest::addColumn<bool>("shownTzefi");
        QTest::addColumn<bool>("shownAuto");
        QTest::addColumn<int>("storedTzefi");
        QTest::addColumn<int>("storedRelate");
        // ספק ציוד: an expense of 1,250.50, relate 0; תחזית מכירות: an income forecast, relate 99
        QTest::newRow("plain -> forecast") << "ספק ציוד" << true << false << int(Close::OK)
                                           << false << false << 1 << 0;
        // Ticking the second box as well is what stores relate 99 instead of 0.
        QTest::newRow("plain -> forecast + auto") << "ספק ציוד" << true << true << int(Close::OK)
                                                  << false << false << 1 << 99;
        QTest::newRow("forecast 99 unchanged") << "תחזית מכירות" << true << true << int(Close::OK)
                                               << true << true << 1 << 99;
        QTest::newRow("forecast 99 -> no auto") << "תחזית מכירות" << true << false << int(Close::OK)
                                                << true << true << 1 << 0;
        // The second box is asked to stay ticked, yet relate must end at 0: a line that stops
        // being a forecast loses the automatic subtraction too.
        QTest::newRow("forecast -> plain") << "תחזית מכירות" << false << true << int(Close::OK)
                                           << true << true << 0 << 0;
        // Both boxes are cleared before Cancel, so the stored 1 and 99 prove that the clicks were
        // discarded.
        QTest::newRow("cancel") << "תחזית מכירות" << false << false << int(Close::Cancel)
                                << true << true << 1 << 99;
        // Both boxes are ticked before the close, and the line must still be stored as plain.
        QTest::newRow("close box") << "ספק ציוד" << true << true << int(Close::CloseBox)
                                   << false << false << 0 << 0;
    }
    void marking()
    {
        QFETCH(QString, detail);
        QFETCH(bool, tzefi);
        QFETCH(bool, autoSubtract);
        QFETCH(int, close);
        QFETCH(int, storedTzefi);
        QFETCH(int, storedRelate);
        open();
        // an earlier OK answered "forecast with automatic subtraction": a close must not reuse it
        w->state.wasTzefiChecked = true;
        // With both flags true, the plain lines must still open with empty boxes, which shows that
        // the dialog is filled from the line and not from the previous answer.
        w->state.wasAutoSubtractChecked = true;
        goTo(detail);
        // Remembered before the click, because the cursor must be on the same cell when the dialog
        // has closed.
        const int row = grid()->row();
        const auto shown = markWith(tzefi, autoSubtract, Close(close));
        // QTEST compares with the named column of the current data row, so the two "shown" columns
        // need no QFETCH.
        QTEST(shown.first, "shownTzefi");
        QTEST(shown.second, "shownAuto");

        const platform::Row r = stored(detail);
        QCOMPARE(int(r.integer(QStringLiteral("IndTzefi"))), storedTzefi);
        QCOMPARE(int(r.integer(QStringLiteral("relate"))), storedRelate);
        // The record in memory must carry the same two values as the table.
        const lineRecord& line = w->grid.lines[row - 1];
        QCOMPARE(int(line.isTzefi), storedTzefi);
        QCOMPARE(int(line.relate), storedRelate);

        // the amount that is not 0 is blue and bold exactly on a forecast line
        const int amountCol = line.In != 0 ? colIn : colOut;
        const int zeroCol = line.In != 0 ? colOut : colIn;
        QCOMPARE(grid()->cellForeColor(row, amountCol),
                 storedTzefi ? fromQColor(model::display::tzefiForeColor) : fromQColor(QColor(0, 0, 0)));
        QCOMPARE(grid()->cellFontBold(row, amountCol), bool(storedTzefi));
        // The side holding 0 stays plain even on a forecast line.
        QCOMPARE(grid()->cellFontBold(row, zeroCol), false);
        // the kind cell is yellow exactly with relate 99
        const int kindBack = grid()->cellBackColor(row, colKind);
        if (storedRelate == 99)
            QCOMPARE(kindBack, fromQColor(model::display::balanceColumnColor));
        else
            QVERIFY(kindBack != fromQColor(model::display::balanceColumnColor));
        QCOMPARE(grid()->row(), row);
        QCOMPARE(grid()->col(), colDetail);
    }

    // A mark on the unsaved new line stays in memory and reaches the file with the line.
    void markOnTheNewLineIsInserted()
    {
        open();
        auto& commit = *CellCommit::of(*w);
        const qint64 before = lw->other().scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();
        w->cmdAdd->click();
        QVERIFY(w->grid.isThereNewLine);
        const int row = grid()->rows() - 1;
        commit.commitMainCell(row, colDate, QStringLiteral("20/04/2024"));
        commit.commitMainCell(row, colOut, QStringLiteral("650"));
        // Only the column is set: the mark reaches the new line because the cursor is already in
        // its row after cmdAdd.
        grid()->setCol(colDetail);
        markWith(true, true, Close::OK);
        QVERIFY(w->grid.isThereNewLine);
        // An unchanged count shows that OK in the dialog did not write the unsaved line.
        QCOMPARE(lw->other().scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong(), before);
        QCOMPARE(grid()->cellForeColor(row, colOut), fromQColor(model::display::tzefiForeColor));

        grid()->setRow(2);   // the user leaves the line: it is written
        QVERIFY2(!w->grid.isThereNewLine, qPrintable(answers->texts().join(" | ")));
        // The highest id belongs to the line just inserted.
        const auto r = lw->other().queryOne(QStringLiteral("SELECT * FROM dunmar ORDER BY id DESC LIMIT 1"));
        QVERIFY(r);
        QCOMPARE(r->number(QStringLiteral("out")), 650.0);
        QCOMPARE(r->integer(QStringLiteral("IndTzefi")), 1);
        QCOMPARE(r->integer(QStringLiteral("relate")), 99);
    }

    void subtraction_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("forecast");
        QTest::addColumn<double>("after");
        QTest::addColumn<QStringList>("offered");
        // The other expense forecast, of 400, is dated on the reset date and so is not offered,
        // which leaves one row.
        QTest::newRow("300 off an expense forecast of 1000")
            << "תשלום לספק" << "תחזית ספק" << 700.0 << QStringList{"תחזית ספק"};
        // 1000 - 1200 would be -200, but the forecast stops at 0. Both income forecasts are
        // offered, and no expense forecast.
        QTest::newRow("1200 off an income forecast of 1000")
            << "תקבול" << "תחזית שירות" << 0.0 << QStringList{"תחזית שירות", "תחזית מכירות"};
    }
    void subtraction()
    {
        QFETCH(QString, actual);
        QFETCH(QString, forecast);
        QFETCH(double, after);
        QFETCH(QStringList, offered);
        open();
        // One of the two sides is 0, so the sum gives the line's amount whether it is income or
        // expense.
        const double actualBefore = stored(actual).number(QStringLiteral("in"))
                                    + stored(actual).number(QStringLiteral("out"));
        goTo(actual);
        const QString list = subtract(forecast);
        QCOMPARE(list.count(QStringLiteral("<tr ")), offered.size());
        for (const QString& d : offered)
            QVERIFY2(list.contains(d), qPrintable(d));
        QVERIFY(!list.contains(QStringLiteral("צפי ביום האיפוס")));   // dated on the reset date
        QVERIFY(answers->shown().isEmpty());

        const platform::Row f = stored(forecast);
        QCOMPARE(f.number(QStringLiteral("in")) + f.number(QStringLiteral("out")), after);
        QCOMPARE(f.integer(QStringLiteral("IndTzefi")), 1);   // still a forecast line
        QCOMPARE(stored(actual).number(QStringLiteral("in")) + stored(actual).number(QStringLiteral("out")),
                 actualBefore);
        // the reloaded grid shows it; a forecast of 0 is drawn plain
        const int row = rowOf(forecast);
        // A forecast reduced to 0 no longer tells its side, so the actual line decides. For 1200
        // off 1000, both forecast amounts are 0 and the actual has out 0, giving colIn; for 300
        // off 1000, in is 0 and the actual has out 300, giving colOut.
        const int col = f.number(QStringLiteral("in")) != 0 || stored(actual).number(QStringLiteral("out")) == 0
                            ? colIn : colOut;
        QCOMPARE(grid()->textMatrix(row, col), FormatSum(after));
        QCOMPARE(grid()->cellFontBold(row, col), after != 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QString>("message");
        QTest::newRow("a forecast line as the actual") << "תחזית ספק" << "" << false
                                                       << "אי-אפשר להוריד שורת צפי משורת צפי";
        // Clearing the mark on every line with an expense leaves the income forecasts in place, so
        // the message must depend on the side of the actual line.
        QTest::newRow("no expense forecast") << "תשלום לספק" << "UPDATE dunmar SET IndTzefi = 0 WHERE out <> 0"
                                             << false << "אין שורות צפי הוצאה";
        QTest::newRow("no income forecast") << "תקבול" << "UPDATE dunmar SET IndTzefi = 0 WHERE \"in\" <> 0"
                                            << false << "אין שורות צפי הכנסה";
        QTest::newRow("a merged file") << "תשלום לספק" << "" << true << msgNoSubtractInMerged;
    }
    void refusals()
    {
        QFETCH(QString, actual);
        QFETCH(QString, extraSql);
        QFETCH(bool, merged);
        QFETCH(QString, message);
        open(merged);
        // The SQL changes the table behind the loaded window, so a refresh is needed before the
        // window knows that the forecasts are gone.
        if (!extraSql.isEmpty()) {
            lw->other().execute(extraSql);
            w->cmdRefresh->click();
        }
        // Joins the amounts of all lines into one string, for example "0/300,1200/0", so a change
        // to any line shows up in the comparison at the end.
        const QString before = lw->other().query(QStringLiteral("SELECT group_concat(\"in\" || '/' || out) FROM dunmar"))
                                   .first().value(0).toString();
        goTo(actual);
        bool listShown = false;
        // Would choose the first row if it were called, so a refusal that came too late would also
        // change an amount.
        ForecastLines::of(*w)->pickForecastProc = [&](const QString&, qsizetype) {
            listShown = true;
            return 0;
        };
        // Drops messages from the refresh and the cursor move; exactly one must remain after the
        // click.
        answers->clear();
        w->cmdSubtractFromTzefi->click();
        QVERIFY(!listShown);
        QCOMPARE(answers->texts(), QStringList{message});
        QCOMPARE(answers->shown().first().title, QStringLiteral("שגיאה"));
        QCOMPARE(lw->other().query(QStringLiteral("SELECT group_concat(\"in\" || '/' || out) FROM dunmar"))
                     .first().value(0).toString(), before);
    }

    // A second copy showing the lines made from unconfirmed bank rows reads the forecast lines
    // from the table, not from its grid.
    void secondCopyReadsTheTable()
    {
        open();
        // Inserted without a refresh, so this forecast is in the table but not among the window's
        // lines.
        lw->other().execute(QStringLiteral(
            "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
            "VALUES ('+2', '2024-03-28', ' ', 'צפי מחוץ לטבלה', 800, 0, 1, ' ', 'ללא צבע', 0, 1)"));
        // These two values put the window in the state of such a second copy; the cursor line is
        // still found in its own grid.
        w->state.progMode = 4;
        w->newLineDialogType = 1;
        goTo(QStringLiteral("תקבול"));
        const QString list = subtract(QStringLiteral("צפי מחוץ לטבלה"));
        // Two income forecasts from the fixture and the added lines, plus the one just inserted.
        // Taking 1200 off its 800 leaves 0, while the forecast not picked keeps its 1000.
        QCOMPARE(list.count(QStringLiteral("<tr ")), 3);
        const platform::Row r = stored(QStringLiteral("צפי מחוץ לטבלה"));
        QCOMPARE(r.number(QStringLiteral("in")), 0.0);
        QCOMPARE(r.integer(QStringLiteral("IndTzefi")), 1);
        QCOMPARE(stored(QStringLiteral("תחזית שירות")).number(QStringLiteral("in")), 1000.0);
    }

    void cancelledListChangesNothing()
    {
        open();
        goTo(QStringLiteral("תשלום לספק"));
        subtract({});
        QCOMPARE(stored(QStringLiteral("תחזית ספק")).number(QStringLiteral("out")), 1000.0);
        QCOMPARE(w->state.rwIndex, -1);
    }
};

// Creates a QApplication, which the widgets and the search for the active modal dialog need.
QTEST_MAIN(tst_forecastlines)
#include "tst_forecastlines.moc"
