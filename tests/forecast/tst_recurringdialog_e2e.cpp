// The recurring-transactions dialog driven in the running program: chosen from the Actions menu,
// filled in, confirmed; its lines are written to the file and the grid shows them.
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/StoredAmount.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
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

// The actions that open the dialog on the loaded file and fill in a monthly income series of
// amount, from `from` to `to`, up to its percent; the lines' detail is `lines`.
QStringList filledSeriesDialog(const QString& from, const QString& to, const QString& amount,
                               const QString& lines = detail)
{
    return {QStringLiteral("menu mnuAddConstantTransactions"), QStringLiteral("window frmConstantTransactions"),
            QStringLiteral("focus txtKind"), QStringLiteral("type 1"), QStringLiteral("key Return"),
            QStringLiteral("type ") + from, QStringLiteral("key Return"),
            QStringLiteral("type ") + to, QStringLiteral("key Return"),
            QStringLiteral("focus txtDetails"), QStringLiteral("type ") + lines,
            QStringLiteral("key Return"), QStringLiteral("type ") + amount, QStringLiteral("key Return")};
}

// The same, the fixture opened first.
QStringList filledIncomeSeries(const QString& cfx, const QString& from, const QString& to, const QString& amount)
{
    return QStringList{QStringLiteral("stay"), QStringLiteral("open ") + cfx, QStringLiteral("window דונמר - basic")}
           + filledSeriesDialog(from, to, amount);
}

// The lines of a series by their detail, in date order: date, income and expense in agorot.
QStringList seriesLines(platform::Connection& cn, const QString& lines)
{
    QStringList out;
    for (const auto& r : cn.query(QStringLiteral("SELECT date, agorot(\"in\") AS i, agorot(out) AS o FROM dunmar "
                                                 "WHERE detail = ? ORDER BY date"),
                                  {lines}))
        out << r.text(QStringLiteral("date")) + QLatin1Char(' ') + r.text(QStringLiteral("i")) + QLatin1Char(' ')
                   + r.text(QStringLiteral("o"));
    return out;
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

    // A growing income typed into the dialog: each of its twelve monthly lines is the series
    // from the number typed (which the fields show rounded, and keep when left again unchanged),
    // rounded once to the agora, halves away from zero (never the line before it grown and
    // rounded again); the file keeps that amount of whole agorot, and the balance column adds what
    // is shown. The figures were worked out apart, in exact fractions.
    void growingSeriesShowsEachValueRoundedOnce_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("leftAgain");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("1.00 at +0.5 %") << "1.00" << "0.5" << false
                                        << QList<qint64>{100, 101, 101, 102, 102, 103, 103, 104, 104, 105, 105, 106};
        // a plus typed as the sign, first or last
        QTest::newRow("+1.00 at 0.5+ %") << "+1.00" << "0.5+" << false
                                         << QList<qint64>{100, 101, 101, 102, 102, 103, 103, 104, 104, 105, 105, 106};
        QTest::newRow("100 at +0.125 %")
            << "100" << "0.125" << false
            << QList<qint64>{10000, 10013, 10025, 10038, 10050, 10063, 10075, 10088, 10100, 10113, 10126, 10138};
        QTest::newRow("0.01 at +50 %") << "0.01" << "50" << false
                                       << QList<qint64>{1, 2, 2, 3, 5, 8, 11, 17, 26, 38, 58, 86};
        QTest::newRow("2.5 at -50 %") << "2.5" << "-50" << false
                                      << QList<qint64>{250, 125, 63, 31, 16, 8, 4, 2, 1, 0, 0, 0};
        QTest::newRow("1000 at +33.3333333333333 %")
            << "1000" << "33.3333333333333" << false
            << QList<qint64>{100000, 133333, 177778, 237037, 316049, 421399, 561866, 749154, 998872,
                             1331829, 1775773, 2367697};
        // grown from 777.78 the fifth line would be 787.16
        QTest::newRow("777.777 at +0.3 %")
            << "777.777" << "0.3" << false
            << QList<qint64>{77778, 78011, 78245, 78480, 78715, 78951, 79188, 79426, 79664, 79903, 80143, 80383};
        // grown from 0.02 the fourth line would be 0.03
        QTest::newRow("0.015 at +10 %") << "0.015" << "10" << false
                                        << QList<qint64>{2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4};
        // the fields show 988,256,223.44 and 33.33 when they are left again
        QTest::newRow("988,256,223.443 at +33.3333333333333 %, the fields left again")
            << "988256223.443" << "33.3333333333333" << true
            << QList<qint64>{98825622344, 131767496459, 175689995279, 234253327038, 312337769384, 416450359179,
                             555267145572, 740356194096, 987141592129, 1316188789505, 1754918386006, 2339891181342};
    }
    void growingSeriesShowsEachValueRoundedOnce()
    {
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(bool, leftAgain);
        QFETCH(QList<qint64>, shown);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        QStringList actions =
            filledIncomeSeries(cfx, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), amount);
        if (leftAgain) {
            actions << QStringLiteral("focus txtChangeInPercents") << QStringLiteral("type ") + percent
                    << QStringLiteral("key Return") << QStringLiteral("focus txtIn") << QStringLiteral("key Return")
                    << QStringLiteral("focus txtChangeInPercents") << QStringLiteral("key Return")
                    << QStringLiteral("click cmdOK") << QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt"))
                    << QStringLiteral("word close");
        } else {
            actions << grownConfirmedAndShown(run, percent);
        }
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
            QCOMPARE(rows[k].number(QStringLiteral("in")), double(shown[k]) / 100);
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

    // A number typed again in a field that was left grows the series, whatever the text: the
    // series equals the one typed once with the second number (its twin, written in the same
    // run), and the field shows, when left, every digit of the number the series grows from.
    // Each pair differs in some line: 100,000 at 0.125 % against 0.13 % in 11 of 12 lines,
    // 1,000,000.004 against 1,000,000.00 at 10 % by an agora in lines 3 to 11, 777.777 against
    // 777.78 at 0.3 % in line 5.
    void aNumberTypedAgainGrowsTheSeries_data()
    {
        QTest::addColumn<QString>("field");   // txtIn or txtChangeInPercents
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("other");   // the percent of an amount's pair, the amount of a percent's
        QTest::addColumn<QString>("shown");   // the field's text once left
        const QString percent = QStringLiteral("txtChangeInPercents");
        const QString in = QStringLiteral("txtIn");
        QTest::newRow("percent 0.125, then its old display 0.13")
            << percent << "0.125" << "0.13" << "100000" << "0.13";
        QTest::newRow("percent 0.13, then 0.125") << percent << "0.13" << "0.125" << "100000" << "0.125";
        QTest::newRow("percent 0.125, then 0.125 again") << percent << "0.125" << "0.125" << "100000" << "0.125";
        QTest::newRow("amount 1000000.004, then its old display 1,000,000.00")
            << in << "1000000.004" << "1,000,000.00" << "10" << "1,000,000.00";
        QTest::newRow("amount 1,000,000.00, then 1000000.004")
            << in << "1,000,000.00" << "1000000.004" << "10" << "1,000,000.004";
        QTest::newRow("amount 777.777, then its old display 777.78") << in << "777.777" << "777.78" << "0.3" << "777.78";
        QTest::newRow("amount 777.78, then 777.777") << in << "777.78" << "777.777" << "0.3" << "777.777";
    }
    void aNumberTypedAgainGrowsTheSeries()
    {
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, again);
        QFETCH(QString, other);
        QFETCH(QString, shown);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        const QString from = QStringLiteral("2026-01-01");
        const QString to = QStringLiteral("2026-12-31");
        const QString twin = QStringLiteral("typed once");
        const bool amountPair = field == QStringLiteral("txtIn");
        const QString typeAt = QStringLiteral("focus ") + field;
        // the retyped series: the pair's field typed, left, typed again and left, its text kept
        QStringList actions = filledIncomeSeries(cfx, from, to, amountPair ? first : other);
        actions << QStringLiteral("focus txtChangeInPercents") << QStringLiteral("type ") + (amountPair ? other : first)
                << QStringLiteral("key Return");
        actions << typeAt << QStringLiteral("type ") + again << QStringLiteral("key Return");
        actions << QStringLiteral("text ") + field + QLatin1Char(' ') + run.path(QStringLiteral("shown.txt"))
                << QStringLiteral("click cmdOK");
        // its twin, the second number typed once
        actions << filledSeriesDialog(from, to, amountPair ? again : other, twin)
                << QStringLiteral("focus txtChangeInPercents") << QStringLiteral("type ") + (amountPair ? other : again)
                << QStringLiteral("click cmdOK") << QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt"))
                << QStringLiteral("word close");
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
        QCOMPARE(run.read(QStringLiteral("shown.txt")), shown);

        platform::Connection cn;
        cn.open(cfx);
        const QStringList retyped = seriesLines(cn, detail);
        QCOMPARE(retyped.size(), 12);
        QCOMPARE(retyped, seriesLines(cn, twin));
    }

    // The calculator opened by a double click on the income field starts from its number, and its
    // result comes back as a number typed: every digit of it, which the series grows from (at
    // +1000 % a month; 0.33 would give 0.33, 3.63, 39.93 and 12.01 give 12.01, 132.11, 1,453.21);
    // a negative one shows its minus after it, drawn on its left as the grid draws it.
    void theCalculatorsResultKeepsEveryDigit_data()
    {
        QTest::addColumn<QString>("keys");   // typed into the calculator, which starts from 12
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a third") << "/36=" << "0.333333333333333"
                                 << QStringList{"2026-01-01 33 0", "2026-02-01 367 0", "2026-03-01 4033 0"};
        QTest::newRow("three decimals") << "*1.0005=" << "12.006"
                                        << QStringList{"2026-01-01 1201 0", "2026-02-01 13207 0", "2026-03-01 145273 0"};
        QTest::newRow("negative") << "-24.0625=" << QStringLiteral("\u200F12.0625-")
                                  << QStringList{"2026-01-01 -1206 0", "2026-02-01 -13269 0", "2026-03-01 -145956 0"};
    }
    void theCalculatorsResultKeepsEveryDigit()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QStringList, lines);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        QStringList actions =
            filledIncomeSeries(cfx, QStringLiteral("2026-01-01"), QStringLiteral("2026-03-31"), QStringLiteral("12"));
        actions << QStringLiteral("focus txtChangeInPercents") << QStringLiteral("type 1000") << QStringLiteral("key Return")
                << QStringLiteral("dblclick txtIn") << QStringLiteral("window frmCalc")
                << QStringLiteral("text txtNum ") + run.path(QStringLiteral("start.txt"))
                << QStringLiteral("type ") + keys << QStringLiteral("click cmdOK") << QStringLiteral("gone frmCalc")
                << QStringLiteral("text txtIn ") + run.path(QStringLiteral("in.txt")) << QStringLiteral("click cmdOK")
                << QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt")) << QStringLiteral("word close");
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
        QCOMPARE(run.messageTexts(), QStringList());
        QCOMPARE(run.read(QStringLiteral("start.txt")).trimmed(), QStringLiteral("12"));
        QCOMPARE(run.read(QStringLiteral("in.txt")), shown);

        platform::Connection cn;
        cn.open(cfx);
        QCOMPARE(seriesLines(cn, detail), lines);
    }

    // An amount that rounds to no agora is an amount all the same: 0.004 growing by 1000 % a week
    // is written, line k being 0.004 * 11^k rounded once to the agora (0.00, 0.04, 0.48, 5.32,
    // ...), and the field shows 0.004.
    void anAmountBelowAnAgoraGrows()
    {
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        QStringList actions = filledIncomeSeries(cfx, QStringLiteral("2026-01-05"), QStringLiteral("2026-03-02"),
                                                 QStringLiteral("0.004"));
        actions << QStringLiteral("focus txtJump") << QStringLiteral("type שבוע") << QStringLiteral("key Return")
                << QStringLiteral("focus txtChangeInPercents") << QStringLiteral("type 1000")
                << QStringLiteral("key Return") << QStringLiteral("text txtIn ") + run.path(QStringLiteral("in.txt"))
                << QStringLiteral("text txtChangeInPercents ") + run.path(QStringLiteral("percent.txt"))
                << QStringLiteral("click cmdOK") << QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt"))
                << QStringLiteral("word close");
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
        QCOMPARE(run.messageTexts(), QStringList());
        QCOMPARE(run.read(QStringLiteral("in.txt")), QStringLiteral("0.004"));
        QCOMPARE(run.read(QStringLiteral("percent.txt")), QStringLiteral("1,000.00"));

        platform::Connection cn;
        cn.open(cfx);
        const QStringList lines = seriesLines(cn, detail);
        QCOMPARE(lines.size(), 9);   // every Monday from 5 January to 2 March
        qint64 thousandths = 4;      // 0.004 * 11^k in thousandths of a shekel
        QDate monday(2026, 1, 5);
        for (const QString& line : lines) {
            const qint64 agorot = (thousandths + 5) / 10;
            QCOMPARE(line, monday.toString(Qt::ISODate) + QStringLiteral(" %1 0").arg(agorot));
            thousandths *= 11;
            monday = monday.addDays(7);
        }
    }

    // A series with a line past the largest amount kept (10^12 shekels) is refused before
    // anything is written: the message names the first such line's date and amount, the file
    // stays byte for byte as it was, and the dialog stays open and usable, to be mended or
    // cancelled. 10^9 a month growing by 10 % for ten years passes the bound on its 74th line.
    void aSeriesPastTheLargestAmountIsRefused_data()
    {
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("written");
        QTest::newRow("then cancelled") << QStringList{"click cmdCancel", "word close"} << 0;
        QTest::newRow("then mended to 1 %")
            << QStringList{"focus txtDetails", "focus txtChangeInPercents", "type 1", "click cmdOK", "dump DUMP",
                           "word close"}
            << 120;
    }
    void aSeriesPastTheLargestAmountIsRefused()
    {
        QFETCH(QStringList, after);
        QFETCH(int, written);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        const QByteArray before = QCryptographicHash::hash(testsupport::fileBytes(cfx), QCryptographicHash::Sha256);
        QStringList actions = filledIncomeSeries(cfx, QStringLiteral("2026-01-01"), QStringLiteral("2035-12-31"),
                                                 QStringLiteral("1000000000"));
        actions << QStringLiteral("focus txtChangeInPercents") << QStringLiteral("type 10") << QStringLiteral("click cmdOK");
        for (const QString& a : after)
            actions << QString(a).replace(QStringLiteral("DUMP"), run.path(QStringLiteral("dump.txt")));
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2026-01-10")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        const QStringList texts = run.messageTexts();
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
        QVERIFY2(texts.size() == 1, qPrintable(run.messages()));
        QVERIFY2(texts[0].startsWith(QStringLiteral("התנועות הקבועות לא נוספו, והקובץ לא שונה")), qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(QStringLiteral("01/02/2032")), qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(QStringLiteral("1,051,153,199,500.05")), qPrintable(texts[0]));
        QCOMPARE(run.messageTitles().value(0), QStringLiteral("שגיאה"));

        if (written == 0) {
            QCOMPARE(QCryptographicHash::hash(testsupport::fileBytes(cfx), QCryptographicHash::Sha256), before);
            return;
        }
        platform::Connection cn;
        cn.open(cfx);
        const auto rows = cn.query(QStringLiteral("SELECT \"in\" FROM dunmar WHERE detail = ? ORDER BY date"), {detail});
        QCOMPARE(rows.size(), written);
        QCOMPARE(rows.first().number(QStringLiteral("in")), 1e9);
        QCOMPARE(rows.last().number(QStringLiteral("in")), 3267709796.61);   // 10^9 * 1.01^119
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM ConstantLines")).toInt(), 1);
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
        // The dump waits for the reload after the write.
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
