// The report engine's plain functions: amount texts, cell classes, weeks, dates, the fitting of
// the range, the merged files' factors, the kind rows and the checking of page events.
#include "reports/ReportData.h"
#include "reports/ReportEngine.h"
#include "reports/ReportEvents.h"
#include "reports/ReportPages.h"
#include "reports/ReportPeriod.h"
#include "model/Trace.h"

#include <QLocale>
#include <QTest>
#include <QVector>

using namespace reports;

// Checks the report calculations that need no file or database, calling each function with small
// fixed inputs and comparing the exact result. Qt Test runs each slot ending in _data first and
// then calls the slot of the same name once per row, so a column's name and type must match its
// QFETCH line. Some checks chain two functions, as the product of one is the input of the next:
// fitRange feeds periodIndex, makeReportTypes feeds typePageRowNumbers, and factorOfZee feeds
// reallyConvNum. The class has no fields; the slots share only the default locale, set before the
// first of them runs.
class tst_reportengine : public QObject {
    Q_OBJECT

private slots:
    // Pins one default locale for the whole run, so that the grouped amounts and date texts
    // expected below don't depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    // Amounts come in agorot and are shown in whole shekels, with a half rounded away from zero.
    // The two expected texts differ in where the minus stands and also in when it appears.
    void amountText_data()
    {
        QTest::addColumn<qint64>("agorot");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("minusBefore");
        // Only an exact zero is hidden without force: the -40 row below isn't forced either and
        // still gives a text.
        QTest::newRow("zero hidden") << qint64(0) << false << "" << "";
        QTest::newRow("zero forced") << qint64(0) << true << "0" << "0";
        QTest::newRow("negative grouped") << qint64(-123440) << false << "1,234-" << "-1,234";
        // -40 agorot rounds to 0 shekels. The trailing minus follows the sign of the agorot and
        // stays, giving "0-", while the leading minus follows the rounded number and is dropped.
        QTest::newRow("small negative") << qint64(-40) << false << "0-" << "0";
        QTest::newRow("one agora below zero") << qint64(-1) << true << "0-" << "0";
        QTest::newRow("millions") << qint64(123456700) << false << "1,234,567" << "1,234,567";
        QTest::newRow("rounds up") << qint64(99950) << true << "1,000" << "1,000";
        // -104650 is -1,046.50 and goes to 1,047; one agora nearer zero, in the next row, goes to
        // 1,046. The pair fixes the exact rounding boundary on the negative side.
        QTest::newRow("negative half away from zero") << qint64(-104650) << true << "1,047-" << "-1,047";
        QTest::newRow("just below a negative half") << qint64(-104649) << true << "1,046-" << "-1,046";
        QTest::newRow("half of a shekel") << qint64(50) << true << "1" << "1";
        QTest::newRow("minus half of a shekel") << qint64(-50) << true << "1-" << "-1";
        // 223,222.50 must become 223,223. Rounding halves to the even number would give 223,222,
        // so this row tells the two methods apart.
        QTest::newRow("large half") << qint64(22322250) << true << "223,223" << "223,223";
        QTest::newRow("large negative half") << qint64(-9495750) << true << "94,958-" << "-94,958";
    }
    void amountText()
    {
        QFETCH(qint64, agorot);
        QFETCH(bool, force);
        QFETCH(QString, expected);
        QFETCH(QString, minusBefore);
        QCOMPARE(formatAmount(agorot, force), expected);
        QCOMPARE(formatAmount(agorot, force, MinusPlace::Before), minusBefore);
    }

    // The limit itself is still within the credit: a balance of -500000 keeps the plain negative
    // class and -500001 is the first one over it. With a limit of 0 the first agora below zero is
    // already over.
    void classes()
    {
        // in agorot: a credit limit of -5,000.00
        const qint64 limit = -500000;
        QCOMPARE(balanceClass(qint64(0), limit), QStringLiteral("nonnegbalancetd"));
        QCOMPARE(balanceClass(qint64(-10000), limit), QStringLiteral("negbalancetd"));
        QCOMPARE(balanceClass(qint64(-500000), limit), QStringLiteral("negbalancetd"));
        QCOMPARE(balanceClass(qint64(-500001), limit), QStringLiteral("overnegbalancetd"));
        QCOMPARE(balanceClass(qint64(-1), qint64(0)), QStringLiteral("overnegbalancetd"));
        QCOMPARE(deficitClass(qint64(0)), QStringLiteral("nonnegdeficittd"));
        QCOMPARE(deficitClass(qint64(-1)), QStringLiteral("negdeficittd"));
    }

    // The index is the number of days from the Sunday divided by 7 and rounded down, not towards
    // zero. One day before is -1, where truncation would give 0 and merge it with the first week;
    // eight days before is -2.
    void weeks_data()
    {
        QTest::addColumn<QDate>("sunday");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("expected");
        QTest::newRow("same week's Saturday") << QDate(2022, 1, 2) << QDate(2022, 1, 8) << 0;
        QTest::newRow("next Sunday") << QDate(2022, 1, 2) << QDate(2022, 1, 9) << 1;
        QTest::newRow("day before") << QDate(2022, 1, 2) << QDate(2022, 1, 1) << -1;
        QTest::newRow("eight days before") << QDate(2022, 1, 2) << QDate(2021, 12, 25) << -2;
        QTest::newRow("across the year end") << QDate(2021, 12, 26) << QDate(2022, 1, 2) << 1;
        // 370 days after the Sunday: 370 / 7 is 52.86, so index 52, with no restart at the new
        // year.
        QTest::newRow("a year on") << QDate(2021, 12, 26) << QDate(2022, 12, 31) << 52;
    }
    void weeks()
    {
        QFETCH(QDate, sunday);
        QFETCH(QDate, date);
        QFETCH(int, expected);
        QCOMPARE(weekIndexOf(date, sunday), expected);
    }

    // The long form pads day and month to two digits; the short form pads neither but keeps two
    // digits of the year, so 2000 is "00". A Sunday is its own week start and must not go back
    // seven days.
    void dateTexts()
    {
        QCOMPARE(formatTheDate(QDate(1999, 12, 31)), QStringLiteral("31/12/1999"));
        QCOMPARE(formatTheDate(QDate(2007, 3, 5)), QStringLiteral("05/03/2007"));
        QCOMPARE(shortFormatDate(QDate(1999, 12, 31)), QStringLiteral("31/12/99"));
        QCOMPARE(shortFormatDate(QDate(2005, 7, 9)), QStringLiteral("9/7/05"));
        QCOMPARE(shortFormatDate(QDate(2000, 1, 1)), QStringLiteral("1/1/00"));
        QCOMPARE(sundayOnOrBefore(QDate(2022, 1, 5)), QDate(2022, 1, 2));
        QCOMPARE(sundayOnOrBefore(QDate(2022, 1, 9)), QDate(2022, 1, 9));
    }

    // Requested range, lines' span -> fitted range, periods and which sides warned.
    void fitting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("fitFrom");
        QTest::addColumn<QDate>("fitTo");
        QTest::addColumn<int>("nPeriods");
        QTest::addColumn<QString>("warned");   // "s" start, "e" end

        const QDate mar3(2022, 3, 3), jun30(2022, 6, 30);
        // Both ends count: 3 to 31 March is 29 day periods.
        QTest::newRow("d start moves") << "d" << QDate(2022, 3, 1) << QDate(2022, 3, 31) << mar3 << jun30
                                       << mar3 << QDate(2022, 3, 31) << 29 << "s";
        // When the request and the lines don't overlap, both ends collapse to the nearest day with
        // lines, leaving one period. Only the side that overshot warns, here the end, although the
        // start date changes too.
        QTest::newRow("d wholly after the lines") << "d" << QDate(2022, 8, 1) << QDate(2022, 8, 9) << mar3 << jun30
                                                  << jun30 << jun30 << 1 << "e";
        QTest::newRow("d wholly before the lines") << "d" << QDate(2022, 1, 1) << QDate(2022, 1, 9) << mar3 << jun30
                                                   << mar3 << mar3 << 1 << "s";
        const QDate mon10(2022, 1, 10), may5(2022, 5, 5);
        // Weeks are compared, not days. Friday the 7th lies in the week before that of the first
        // line, so the start moves to Sunday the 9th, the start of that line's week, and not to
        // the 10th. From 9 January the last week begins on 1 May, 16 weeks on, which makes 17
        // periods.
        QTest::newRow("w Friday before moves") << "w" << QDate(2022, 1, 7) << may5 << mon10 << may5
                                               << QDate(2022, 1, 9) << may5 << 17 << "s";
        // The 9th is earlier than the first line but in the same week, so nothing moves and
        // nothing warns.
        QTest::newRow("w same Sunday stays") << "w" << QDate(2022, 1, 9) << may5 << mon10 << may5
                                             << QDate(2022, 1, 9) << may5 << 17 << "";
        QTest::newRow("w week before moves") << "w" << QDate(2022, 1, 2) << may5 << mon10 << may5
                                             << QDate(2022, 1, 9) << may5 << 17 << "s";
        // A start in mid-week isn't pulled back to its Sunday; the first period is simply a
        // partial week.
        QTest::newRow("w Tuesday stays") << "w" << QDate(2022, 1, 11) << may5 << mon10 << may5
                                         << QDate(2022, 1, 11) << may5 << 17 << "";
        // 8 May opens the week after the last line's, so the end goes back to Saturday the 7th,
        // the last day of that line's week, rather than to 5 May itself.
        QTest::newRow("w end Sunday after moves") << "w" << mon10 << QDate(2022, 5, 8) << mon10 << may5
                                                  << mon10 << QDate(2022, 5, 7) << 17 << "e";
        QTest::newRow("w end far after moves") << "w" << mon10 << QDate(2022, 6, 30) << mon10 << may5
                                               << mon10 << QDate(2022, 5, 7) << 17 << "e";
        QTest::newRow("w end Saturday stays") << "w" << mon10 << QDate(2022, 5, 7) << mon10 << may5
                                              << mon10 << QDate(2022, 5, 7) << 17 << "";
        QTest::newRow("w two weeks") << "w" << QDate(2022, 1, 5) << QDate(2022, 1, 15) << QDate(2021, 1, 1)
                                     << QDate(2023, 1, 1) << QDate(2022, 1, 5) << QDate(2022, 1, 15) << 2 << "";
        // Months move to whole months: the start to the 1st of the first line's month, the end to
        // the last day of the last line's month. March to May is 3 periods.
        QTest::newRow("m both move") << "m" << QDate(2022, 2, 15) << QDate(2022, 6, 30) << mar3 << may5
                                     << QDate(2022, 3, 1) << QDate(2022, 5, 31) << 3 << "se";
        // The count must take in the year: March 2022 to February 2023 is 12 months, although the
        // month number falls from 3 to 2.
        QTest::newRow("m across a year") << "m" << QDate(2022, 3, 15) << QDate(2023, 2, 2) << QDate(2021, 1, 1)
                                         << QDate(2024, 1, 1) << QDate(2022, 3, 15) << QDate(2023, 2, 2) << 12 << "";
        // A request wholly after the lines leaves the last line's month alone, with both ends on
        // its last day.
        QTest::newRow("m end month before start") << "m" << QDate(2023, 1, 10) << QDate(2023, 3, 1) << mar3 << may5
                                                  << QDate(2022, 5, 31) << QDate(2022, 5, 31) << 1 << "e";
    }
    void fitting()
    {
        QFETCH(QString, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, fitFrom);
        QFETCH(QDate, fitTo);
        QFETCH(int, nPeriods);
        QFETCH(QString, warned);
        PeriodKind k;
        QVERIFY(periodKindFromCode(kind, &k));
        const ReportRange r = fitRange(k, from, to, first, last);
        QCOMPARE(r.from, fitFrom);
        QCOMPARE(r.to, fitTo);
        QCOMPARE(r.nPeriods, nPeriods);
        // The count is checked first because QCOMPARE leaves the slot on a mismatch, so first()
        // and last() below aren't reached with an empty list. With two warnings the start's comes
        // before the end's.
        QCOMPARE(r.warnings.size(), warned.size());
        if (warned.contains(QLatin1Char('s')))
            QVERIFY(r.warnings.first().startsWith(QStringLiteral("תאריך ההתחלה יוזז קדימה")));
        if (warned.contains(QLatin1Char('e')))
            QVERIFY(r.warnings.last().startsWith(QStringLiteral("תאריך הסיום יוזז אחורה")));
        // The Sunday must belong to the fitted start, not the requested one, or week indexes would
        // be off after a move.
        QCOMPARE(r.firstSunday, sundayOnOrBefore(r.from));
    }

    // Periods follow the calendar, not the start day: 1 March is in period 0 though the range
    // starts on the 15th, and a week range starting on Wednesday the 5th passes to period 1 on
    // Sunday the 9th, four days later. The wide span of lines keeps fitRange from moving the ends.
    void periodOfADate()
    {
        ReportRange m = fitRange(PeriodKind::Month, QDate(2022, 3, 15), QDate(2022, 6, 1), QDate(2020, 1, 1),
                                 QDate(2025, 1, 1));
        QCOMPARE(periodIndex(m, QDate(2022, 4, 2)), 1);
        QCOMPARE(periodIndex(m, QDate(2022, 3, 1)), 0);
        ReportRange w = fitRange(PeriodKind::Week, QDate(2022, 1, 5), QDate(2022, 1, 31), QDate(2020, 1, 1),
                                 QDate(2025, 1, 1));
        QCOMPARE(periodIndex(w, QDate(2022, 1, 8)), 0);
        QCOMPARE(periodIndex(w, QDate(2022, 1, 9)), 1);
    }

    // The factor of a line is looked up from the file its zee names; a zee that names no file is
    // no conversion at all.
    void mergedFactors_data()
    {
        QTest::addColumn<QString>("zee");
        QTest::addColumn<double>("expected");   // what an amount of 100 becomes
        QTest::newRow("divides by 4") << "1" << 25.0;
        QTest::newRow("times 3") << "2" << 300.0;
        // A factor of 0 means no conversion; multiplying by it would wipe the amount out.
        QTest::newRow("factor 0") << "3" << 100.0;
        QTest::newRow("reset marker") << "ZZZZZZZZZZ" << 100.0;
        QTest::newRow("blank") << " " << 100.0;
        QTest::newRow("unknown file") << "9" << 100.0;
        // The whole text must be a number: reading only the leading 2 would find file 2 and give
        // 300.
        QTest::newRow("number with text") << "2abc" << 100.0;
    }
    void mergedFactors()
    {
        QFETCH(QString, zee);
        QFETCH(double, expected);
        MergedFactors f;
        f.merged = true;
        // The sign picks the operation: -4 divides by 4, so 100 becomes 25, and 3 multiplies,
        // giving 300.
        f.convOfIndex = {{1, -4.0}, {2, 3.0}, {3, 0.0}};
        QCOMPARE(model::reallyConvNum(100, factorOfZee(f, zee)), expected);
    }

    // Kind rows come from the ids, whatever the sizes of the two sides.
    void kindRows()
    {
        // The input mixes the two signs, has a malformed id and repeats "+2", to show that order,
        // filtering and duplicates are settled by the ids.
        const ReportKinds k = makeReportKinds({"+0", "+10", "+2", "-0", "-3", "bad", "+2"},
                                              {"in0", "in10", "in2", "out0", "out3", "x", "dup"});
        QCOMPARE(k.nExpense, 2);
        QStringList ids;
        for (const KindItem& item : k.rows)
            ids << item.id;
        // Expenses come first, then incomes, each side ordered by number and not as text, which
        // would put "+10" before "+2". The first nExpense rows are therefore the expense side.
        QCOMPARE(ids, (QStringList{"-0", "-3", "+0", "+2", "+10"}));
        QCOMPARE(k.rowOfId.value("+10"), 4);
        // The first "+2" wins; the later "dup" neither adds a row nor replaces the description.
        QCOMPARE(k.rows[3].desc, QStringLiteral("in2"));
        QVERIFY(!k.rowOfId.contains("bad"));
    }

    // The type page always has both side rows, wherever the categories lie.
    void typeRows_data()
    {
        QTest::addColumn<QVector<TypeCategory>>("categories");
        QTest::addColumn<QVector<int>>("categoryRows");
        QTest::addColumn<int>("expenseRow");
        QTest::addColumn<int>("incomeRow");
        // one type in category "a" (expense) and one in "z" (income) when they exist
        QTest::newRow("both sides") << QVector<TypeCategory>{{"z", true}, {"a", false}} << QVector<int>{2, 5} << 3 << 6;
        QTest::newRow("income only") << QVector<TypeCategory>{{"z", true}} << QVector<int>{3} << 1 << 4;
        // A category's row follows the rows of its types: t1 is on 1 and "a" on 2. "b" has no
        // types and still takes row 3, pushing the expense total to 4.
        QTest::newRow("expense only") << QVector<TypeCategory>{{"a", false}, {"b", false}} << QVector<int>{2, 3} << 4 << 5;
        QTest::newRow("no categories") << QVector<TypeCategory>{} << QVector<int>{} << 1 << 2;
    }
    void typeRows()
    {
        QFETCH(QVector<TypeCategory>, categories);
        QFETCH(QVector<int>, categoryRows);
        QFETCH(int, expenseRow);
        QFETCH(int, incomeRow);
        // The same two types are passed for each row of data; a type whose category isn't in the
        // list takes no row, which is why the empty list gives totals on 1 and 2.
        const ReportTypes types = makeReportTypes(categories, {{1, "t1", "a", false}, {2, "t2", "z", false}});
        const TypePageRows rows = typePageRowNumbers(types);
        QCOMPARE(rows.categoryRow, categoryRows);
        QCOMPARE(rows.expenseTotalRow, expenseRow);
        QCOMPARE(rows.incomeTotalRow, incomeRow);
    }

    // An event is accepted only if its text matches in full: the expected style number, a known
    // code, a period within the range and a flag of 0 or 1.
    void reportEvents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("kind cell") << "3 +12 2 1" << true;
        QTest::newRow("zero cell") << "3 -0 0 0" << true;
        QTest::newRow("other style") << "4 +12 2 1" << false;
        QTest::newRow("unknown code") << "3 +13 2 1" << false;
        QTest::newRow("period past the end") << "3 +12 5 1" << false;
        QTest::newRow("negative period") << "3 +12 -1 1" << false;
        QTest::newRow("bad flag") << "3 +12 2 2" << false;
        QTest::newRow("extra text") << "3 +12 2 1; rm" << false;
        QTest::newRow("empty") << "" << false;
    }
    void reportEvents()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Five periods allow 0 to 4, so the row with period 5 is the first one refused.
        const auto e = parseReportEvent(text, 3, {"+12", "-0"}, 5);
        QCOMPARE(bool(e), accepted);
    }

    // An index must be below its count: with 4 kinds "knd3" passes and "knd4" doesn't, and with 2
    // categories "ctg1" passes and "ctg2" doesn't. The type events tried with the flag false are
    // refused whatever their index, and a negative index is refused even with it true.
    void listEvents()
    {
        QVERIFY(parseListEvent("kex", false, 4, 0));
        QCOMPARE(parseListEvent("knd3", false, 4, 0)->index, 3);
        QVERIFY(!parseListEvent("knd4", false, 4, 0));
        QVERIFY(!parseListEvent("tex", false, 4, 0));
        QVERIFY(!parseListEvent("typ1", false, 4, 0));
        QCOMPARE(parseListEvent("ctg1", true, 4, 2)->kind, ListEvent::Kind::Category);
        QVERIFY(!parseListEvent("ctg2", true, 4, 2));
        QVERIFY(parseListEvent("tin", true, 4, 2));
        QVERIFY(!parseListEvent("typ-1", true, 4, 2));
    }
};

// The guiless main creates a QCoreApplication, so this test runs without a display; a check that
// needs widgets or fonts would need QTEST_MAIN.
QTEST_GUILESS_MAIN(tst_reportengine)
#include "tst_reportengine.moc"
