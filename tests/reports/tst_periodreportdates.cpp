// The period report window's dates: the default range from the reset date, the dates a cell of a
// period column covers (clipped to the range) and the copy's command line for a cell.
#include "reports/PeriodReportDates.h"
#include "reports/ReportEngine.h"

#include <QTest>

using namespace reports;

// Qt Test calls each _data slot first to fill a table, then runs the slot of the same name once
// per row, so a failure is reported under its row's name. A row's values must follow the order and
// types of the addColumn calls, and QFETCH and QTEST find them by the column's name. The expected
// dates are written out as literals, not computed with the helpers under test.
class tst_periodreportdates : public QObject {
    Q_OBJECT
private slots:
    void defaultRange_data()
    {
        QTest::addColumn<PeriodKind>("kind");
        QTest::addColumn<QDate>("ipus");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate mar14(2010, 3, 14), mar15(2010, 3, 15);
        // The range starts the day after the reset date. March counts as the first month although
        // it is partial, so the tenth is December.
        QTest::newRow("monthly: the tenth month's end") << PeriodKind::Month << mar14 << mar15 << QDate(2010, 12, 31);
        // The 363 days count from Sunday 14/03, the start of the week that holds Monday 15/03,
        // which gives 52 whole weeks ending on a Saturday.
        QTest::newRow("weekly: Sunday + 363") << PeriodKind::Week << mar14 << mar15 << QDate(2011, 3, 12);
        QTest::newRow("daily: + 59") << PeriodKind::Day << mar14 << mar15 << QDate(2010, 5, 13);
        // The day after 31/01 falls in February, so the ten months count from February and end in
        // November.
        QTest::newRow("monthly from the 31st") << PeriodKind::Month << QDate(2010, 1, 31) << QDate(2010, 2, 1)
                                               << QDate(2010, 11, 30);
    }
    void defaultRange()
    {
        QFETCH(PeriodKind, kind);
        QFETCH(QDate, ipus);
        const auto range = defaultReportRange(kind, ipus);
        QTEST(range.first, "from");
        QTEST(range.second, "to");
    }

    void cellDates_data()
    {
        QTest::addColumn<PeriodKind>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        const QDate wed(2024, 1, 3);   // a Wednesday
        // The week itself runs from Sunday 31/12/2023 to Saturday 06/01; its start is clipped to
        // the range's first day.
        QTest::newRow("week 0 from a Wednesday") << PeriodKind::Week << wed << QDate(2024, 2, 28) << 0 << wed
                                                 << QDate(2024, 1, 6);
        QTest::newRow("week 1: Sunday to Saturday") << PeriodKind::Week << wed << QDate(2024, 2, 28) << 1
                                                    << QDate(2024, 1, 7) << QDate(2024, 1, 13);
        QTest::newRow("last month clipped to the 10th") << PeriodKind::Month << QDate(2024, 1, 1) << QDate(2024, 3, 10)
                                                        << 2 << QDate(2024, 3, 1) << QDate(2024, 3, 10);
        // Periods after the first follow the calendar month, not the start's day: period 1 is
        // 01/02 to 29/02, not from 15/02.
        QTest::newRow("middle month whole") << PeriodKind::Month << QDate(2024, 1, 15) << QDate(2024, 3, 10) << 1
                                            << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // The only period is both first and last, so both its ends are clipped.
        QTest::newRow("one-period report") << PeriodKind::Month << QDate(2024, 1, 5) << QDate(2024, 1, 20) << 0
                                           << QDate(2024, 1, 5) << QDate(2024, 1, 20);
        QTest::newRow("day") << PeriodKind::Day << QDate(2024, 1, 5) << QDate(2024, 1, 20) << 3 << QDate(2024, 1, 8)
                             << QDate(2024, 1, 8);
    }
    void cellDates()
    {
        QFETCH(PeriodKind, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, period);
        ReportRange range;
        range.kind = kind;
        range.from = from;
        range.to = to;
        // The range is filled by hand, so the first Sunday and the period count must come from the
        // same dates as the row.
        range.firstSunday = sundayOnOrBefore(from);
        range.nPeriods = periodCount(kind, from, to);
        const auto dates = reports::cellDates(range, period);
        QTEST(dates.first, "first");
        QTEST(dates.second, "last");
    }

    void detailArguments_data()
    {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<quint32>("handle");
        QTest::addColumn<QString>("expected");
        // The handle is written as eight upper-case hex digits, padded with zeros.
        QTest::newRow("plain file, short handle") << false << quint32(0x1A2B)
                                                  << "detail 00001A2B 3 01/03/2024 31/03/2024 +12 /d/shop.cfx";
        // A merged file puts "mrg" before "detail"; this handle has its top bit set and must still
        // print as unsigned.
        QTest::newRow("merged file") << true << quint32(0xABCDEF01)
                                     << "mrg detail ABCDEF01 3 01/03/2024 31/03/2024 +12 /d/shop.cfx";
    }
    void detailArguments()
    {
        QFETCH(bool, merged);
        QFETCH(quint32, handle);
        const QStringList args = reports::detailArguments(merged, handle, 3, {QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                                          QStringLiteral("+12"), QStringLiteral("/d/shop.cfx"));
        QTEST(args.join(QLatin1Char(' ')), "expected");
    }
};

QTEST_GUILESS_MAIN(tst_periodreportdates)
#include "tst_periodreportdates.moc"
