// Forecast lines in the running program: the forecast dialog's answers through the window's
// buttons reach the file as the decision table says, and an actual line is subtracted from a
// forecast line chosen in the real pick list.
#include "platform/Connection.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

namespace {

// Forecasts and actual lines after the reset date (2024-03-05) of basic.sql.
const QString extraLines = QStringLiteral(
    "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES "
    "('-3', '2024-03-25', ' ', 'תחזית ספק', 0, 1000, 2, ' ', 'ללא צבע', 0, 1),"
    "('-2', '2024-03-27', ' ', 'תחזית שכירות לרבעון הבא עם תוספת', 0, 1000, 2, ' ', 'ללא צבע', 0, 1),"
    "('-3', '2024-03-12', ' ', 'תשלום לספק', 0, 300, 2, ' ', 'ללא צבע', 0, 0);");

QString buildFile(testsupport::ProgramRun& run)
{
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    platform::Connection cn;
    cn.open(cfx);
    cn.execute(extraLines);
    return cfx;
}

QStringList opening(const QString& cfx)
{
    return {QStringLiteral("stay"), QStringLiteral("open ") + cfx,
            QStringLiteral("window דונמר - basic")};
}

// Marks the line showing `detail` with the forecast dialog, clicking the boxes named.
QStringList mark(const QString& detail, const QStringList& boxes)
{
    QStringList a{QStringLiteral("cell detail ") + detail, QStringLiteral("click cmdTzefi"),
                  QStringLiteral("window frmTzefi")};
    for (const QString& box : boxes)
        a << QStringLiteral("click ") + box;
    a << QStringLiteral("click cmdOK");
    return a;
}

} // namespace

class tst_forecast_e2e : public QObject {
    Q_OBJECT
private slots:
    void forecastDialogThroughTheButtons()
    {
        testsupport::ProgramRun run;
        const QString cfx = buildFile(run);
        QStringList actions = opening(cfx);
        // plain -> forecast + auto: S1 then S2
        actions << mark(QStringLiteral("ספק ציוד"), {"chkTzefiLine", "chkAutoSubtract"});
        // plain -> forecast: S1
        actions << mark(QStringLiteral("מע\"מ"), {"chkTzefiLine"});
        // forecast 99 -> without auto: S3
        actions << mark(QStringLiteral("תחזית מכירות"), {"chkAutoSubtract"});
        // forecast -> plain: S4
        actions << mark(QStringLiteral("תחזית ספק"), {"chkTzefiLine"});
        actions << QStringLiteral("word close");
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-20")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

        platform::Connection cn;
        cn.open(cfx);
        const QList<std::tuple<QString, int, int>> expected{
            {QStringLiteral("ספק ציוד"), 1, 99},
            {QStringLiteral("מע\"מ"), 1, 0},
            {QStringLiteral("תחזית מכירות"), 1, 0},
            {QStringLiteral("תחזית ספק"), 0, 0},
            {QStringLiteral("שכירות משרד"), 0, -1}};   // untouched
        for (const auto& [detail, tzefi, relate] : expected) {
            const auto r = cn.queryOne(QStringLiteral("SELECT IndTzefi, relate FROM dunmar WHERE detail = ?"), {detail});
            QVERIFY2(r, qPrintable(detail));
            QCOMPARE(int(r->integer(QStringLiteral("IndTzefi"))), tzefi);
            QCOMPARE(int(r->integer(QStringLiteral("relate"))), relate);
        }
    }

    void subtractThroughThePickList()
    {
        testsupport::ProgramRun run;
        const QString cfx = buildFile(run);
        QStringList actions = opening(cfx);
        actions << QStringLiteral("cell detail תשלום לספק") << QStringLiteral("click cmdSubtractFromTzefi")
                << QStringLiteral("window frmSubtractFromTzefi")
                // waits until the list is shown: placed and its clicks reach the window
                << QStringLiteral("js wb document.getElementById('t1').rows[0].click()")
                << QStringLiteral("page wb ") + run.path(QStringLiteral("list.html"))
                << QStringLiteral("click cmdOK")
                << QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt"))
                << QStringLiteral("word close");
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-20")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

        // the list: the two expense forecasts, the long detail cut to 22 characters and "..."
        const QString list = run.read(QStringLiteral("list.html"));
        QCOMPARE(list.count(QStringLiteral("<tr ")), 2);
        QVERIFY2(list.contains(QStringLiteral("תחזית שכירות לרבעון הב...")), qPrintable(list));
        QVERIFY(list.contains(QStringLiteral("1,000.00")));
        QVERIFY(!list.contains(QStringLiteral("תחזית מכירות")));   // an income forecast

        platform::Connection cn;
        cn.open(cfx);
        const auto f = cn.queryOne(QStringLiteral("SELECT out, IndTzefi FROM dunmar WHERE detail = ?"),
                                   {QStringLiteral("תחזית ספק")});
        QCOMPARE(f->number(QStringLiteral("out")), 700.0);
        QCOMPARE(f->integer(QStringLiteral("IndTzefi")), 1);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT out FROM dunmar WHERE detail = ?"), {QStringLiteral("תשלום לספק")})
                     .toDouble(), 300.0);
        QVERIFY(run.read(QStringLiteral("grid.txt")).contains(QStringLiteral("700.00")));
        // the list was shown from memory: no page file in the temp folder
        QCOMPARE(QDir(run.env.tmp).entryList({QStringLiteral("*.htm*")}, QDir::Files), QStringList{});
    }
};

QTEST_GUILESS_MAIN(tst_forecast_e2e)
#include "tst_forecast_e2e.moc"
