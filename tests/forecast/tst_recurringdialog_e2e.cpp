// The recurring-transactions dialog driven in the running program: chosen from the Actions menu,
// filled in, confirmed; its lines are written to the file and the grid shows them.
#include "platform/Connection.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTest>

namespace {
const QString detail = QStringLiteral("o'neil שכירות");

} // namespace

class tst_recurringdialog_e2e : public QObject {
    Q_OBJECT
private slots:
    // The period typed as the grid's date cells take it: ISO, or day/month with a short year.
    void writesItsLinesAndTheGridReloads_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("ISO") << QStringLiteral("2026-01-01") << QStringLiteral("2026-03-31");
        QTest::newRow("short years") << QStringLiteral("1/1/26") << QStringLiteral("31.3.26");
    }
    void writesItsLinesAndTheGridReloads()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        const QStringList actions{
            QStringLiteral("stay"), QStringLiteral("open ") + cfx,
            QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuAddConstantTransactions"),
            QStringLiteral("window frmConstantTransactions"),
            QStringLiteral("focus txtKind"), QStringLiteral("type 1"), QStringLiteral("key Return"),
            QStringLiteral("type ") + from, QStringLiteral("key Return"),
            QStringLiteral("type ") + to, QStringLiteral("key Return"),
            QStringLiteral("focus txtDetails"), QStringLiteral("type ") + detail,
            QStringLiteral("key Return"), QStringLiteral("type 1000"), QStringLiteral("key Return"),
            QStringLiteral("focus txtChangeInPercents"), QStringLiteral("type 10"),
            QStringLiteral("click cmdOK"),
            QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt")),
            QStringLiteral("word close")};
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.process.waitForFinished(testsupport::wholeRunLimit()), qPrintable(run.read(QStringLiteral("messages.txt"))));
        const QString messages = run.read(QStringLiteral("messages.txt"));
        QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));

        platform::Connection cn;
        cn.open(cfx);
        const auto rows = cn.query(QStringLiteral("SELECT kind, date, \"in\", out, TypeNum, memo, ConstantLineNum "
                                                  "FROM dunmar WHERE detail = ? ORDER BY date"),
                                   {detail});
        QCOMPARE(rows.size(), 3);
        const QStringList dates{"2026-01-01", "2026-02-01", "2026-03-01"};
        const QList<double> ins{1000, 1100, 1210};
        const qint64 number = cn.scalar(QStringLiteral("SELECT max(ConstantLineNum) FROM ConstantLines")).toLongLong();
        QVERIFY(number > 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].text(QStringLiteral("kind")), QStringLiteral("+1"));
            QCOMPARE(rows[i].text(QStringLiteral("date")), dates[i]);
            QCOMPARE(rows[i].number(QStringLiteral("in")), ins[i]);
            QCOMPARE(rows[i].integer(QStringLiteral("TypeNum")), 1);   // the income default
            QCOMPARE(rows[i].text(QStringLiteral("memo")), QStringLiteral("ללא צבע"));
            QCOMPARE(rows[i].integer(QStringLiteral("ConstantLineNum")), number);
        }
        // the reloaded grid shows the new lines, their texts as typed
        const QString grid = run.read(QStringLiteral("grid.txt"));
        QVERIFY2(grid.count(detail) == 3, qPrintable(grid));
    }

    // A series of more than 500 lines (a mistyped end year) is written only when the user says
    // Yes to its length; the question's default is No, which writes nothing and keeps the dialog.
    void aLongSeriesIsAskedFirst_data()
    {
        QTest::addColumn<QString>("toDate");   // monthly from 2026-01-01
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("asked");
        QTest::newRow("500 lines: not asked") << "2067-08-31" << QStringList{} << QStringList{} << 500 << false;
        QTest::newRow("501 lines, Yes") << "2067-09-30" << QStringList{"answer yes"} << QStringList{}
                                        << 501 << true;
        QTest::newRow("501 lines, the default No")
            << "2067-09-30" << QStringList{} << QStringList{"click cmdCancel"} << 0 << true;
    }
    void aLongSeriesIsAskedFirst()
    {
        QFETCH(QString, toDate);
        QFETCH(QStringList, answer);
        QFETCH(QStringList, after);
        QFETCH(int, written);
        QFETCH(bool, asked);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        QStringList actions{
            QStringLiteral("stay"), QStringLiteral("open ") + cfx,
            QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuAddConstantTransactions"),
            QStringLiteral("window frmConstantTransactions"),
            QStringLiteral("focus txtKind"), QStringLiteral("type 1"), QStringLiteral("key Return"),
            QStringLiteral("type 2026-01-01"), QStringLiteral("key Return"),
            QStringLiteral("type ") + toDate, QStringLiteral("key Return"),
            QStringLiteral("focus txtDetails"), QStringLiteral("type ") + detail,
            QStringLiteral("key Return"), QStringLiteral("type 1000"), QStringLiteral("key Return")};
        // The dump waits for the reload after the write: a command word sent during a load is
        // ignored.
        actions << answer << QStringLiteral("click cmdOK") << after
                << QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt")) << QStringLiteral("word close");
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        const QString messages = run.messages();
        QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
        QCOMPARE(messages.contains(QStringLiteral("ההגדרה תוסיף לקובץ 501 שורות.")), asked);

        platform::Connection cn;
        cn.open(cfx);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE detail = ?"), {detail}).toInt(), written);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM ConstantLines")).toInt(), written ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(tst_recurringdialog_e2e)
#include "tst_recurringdialog_e2e.moc"
