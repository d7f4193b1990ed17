// The recurring-transactions dialog driven in the running program: chosen from the Actions menu,
// filled in, confirmed; its lines are written to the file and the grid shows them.
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/StoredAmount.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QThread>
#include <QTest>

namespace {
const QString detail = QStringLiteral("o'neil שכירות");

// The agorot of an amount the grid shows ("23,676.97", "130.00-"); nothing for another text.
std::optional<qint64> shownAgorot(QString text)
{
    const bool negative = text.endsWith(QLatin1Char('-'));
    if (negative)
        text.chop(1);
    const auto agorot = platform::decimalAgorot(text.remove(QLatin1Char(',')).toStdString());
    return agorot && negative ? std::optional<qint64>(-*agorot) : agorot;
}

// The actions that open the dialog on the fixture and fill in a monthly income series of amount,
// from `from` to `to`, up to its percent.
QStringList filledIncomeSeries(const QString& cfx, const QString& from, const QString& to, const QString& amount)
{
    return {QStringLiteral("stay"), QStringLiteral("open ") + cfx,
            QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuAddConstantTransactions"),
            QStringLiteral("window frmConstantTransactions"),
            QStringLiteral("focus txtKind"), QStringLiteral("type 1"), QStringLiteral("key Return"),
            QStringLiteral("type ") + from, QStringLiteral("key Return"),
            QStringLiteral("type ") + to, QStringLiteral("key Return"),
            QStringLiteral("focus txtDetails"), QStringLiteral("type ") + detail,
            QStringLiteral("key Return"), QStringLiteral("type ") + amount, QStringLiteral("key Return")};
}

// The percent typed, OK clicked, and the reloaded grid written to grid.txt.
QStringList grownConfirmedAndShown(const testsupport::ProgramRun& run, const QString& percent)
{
    return {QStringLiteral("focus txtChangeInPercents"), QStringLiteral("type ") + percent,
            QStringLiteral("click cmdOK"),
            QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt")),
            QStringLiteral("word close")};
}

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
        const QStringList actions = filledIncomeSeries(cfx, from, to, QStringLiteral("1000"))
                                    + grownConfirmedAndShown(run, QStringLiteral("10"));
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        const QString messages = run.messages();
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

    // A growing income typed into the dialog: each of its twelve monthly lines shows the series'
    // own value rounded once to the agora, halves away from zero (never the line before it grown
    // and rounded again), the file keeps that value, and the balance column adds what is shown.
    void growingSeriesShowsEachValueRoundedOnce_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("1.00 at +0.5 %") << "1.00" << "0.5"
                                        << QList<qint64>{100, 101, 101, 102, 102, 103, 103, 104, 104, 105, 105, 106};
        QTest::newRow("100 at +0.125 %")
            << "100" << "0.125"
            << QList<qint64>{10000, 10013, 10025, 10038, 10050, 10063, 10075, 10088, 10100, 10113, 10126, 10138};
        QTest::newRow("0.01 at +50 %") << "0.01" << "50"
                                       << QList<qint64>{1, 2, 2, 3, 5, 8, 11, 17, 26, 38, 58, 86};
        QTest::newRow("2.5 at -50 %") << "2.5" << "-50"
                                      << QList<qint64>{250, 125, 63, 31, 16, 8, 4, 2, 1, 0, 0, 0};
        QTest::newRow("1000 at +33.3333333333333 %")
            << "1000" << "33.3333333333333"
            << QList<qint64>{100000, 133333, 177778, 237037, 316049, 421399, 561866, 749154, 998872,
                             1331829, 1775773, 2367697};
    }
    void growingSeriesShowsEachValueRoundedOnce()
    {
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(QList<qint64>, shown);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        const QStringList actions =
            filledIncomeSeries(cfx, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), amount)
            + grownConfirmedAndShown(run, percent);
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        const QString messages = run.messages();
        QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));

        platform::Connection cn;
        cn.open(cfx);
        const auto rows = cn.query(QStringLiteral("SELECT \"in\", out FROM dunmar WHERE detail = ? ORDER BY date"),
                                   {detail});
        QCOMPARE(rows.size(), 12);
        for (int k = 0; k < 12; ++k) {
            QCOMPARE(platform::amountAgorot(rows[k].number(QStringLiteral("in"))), std::optional<qint64>(shown[k]));
            QCOMPARE(rows[k].number(QStringLiteral("out")), 0.0);
        }

        const QLocale grouped(QLocale::English, QLocale::UnitedStates);
        const QList<QStringList> grid = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("grid.txt")));
        QList<qint64> inGrid;
        for (qsizetype r = 1; r < grid.size(); ++r) {
            const QStringList& cells = grid[r];
            if (cells.size() <= model::colBalance || cells[model::colDetail] != detail)
                continue;
            QCOMPARE(cells[model::colIn], grouped.toString(double(shown.value(inGrid.size())) / 100, 'f', 2));
            inGrid << shownAgorot(cells[model::colIn]).value_or(-1);
            // the balance is the one above it plus the income shown
            const auto above = shownAgorot(grid[r - 1].value(model::colBalance));
            const auto balance = shownAgorot(cells[model::colBalance]);
            QVERIFY2(above && balance, qPrintable(grid[r - 1].join(' ') + '\n' + cells.join(' ')));
            QCOMPARE(*balance, *above + inGrid.last());
        }
        QCOMPARE(inGrid, shown);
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
        QStringList actions =
            filledIncomeSeries(cfx, QStringLiteral("2026-01-01"), toDate, QStringLiteral("1000"));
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
