// The decisions of adding, deleting and marking lines, the reset line and the function keys,
// as tables over plain data.
#include "model/CellRules.h"
#include "model/ClassificationModel.h"
#include "maingrid/DeleteLines.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "maingrid/KeyCommands.h"
#include "maingrid/Marking.h"
#include "maingrid/NewLine.h"
#include "maingrid/ResetLine.h"

#include <QTest>
#include <QVector>

using namespace maingrid;

using namespace model;

// Calls the functions that decide what a grid command does, with values built on the spot, and
// compares what they return with the expected results. Qt Test runs a slot's _data partner first
// and then the slot once for each row, so the two are tied only by column names, which QFETCH and
// QTEST look up at run time. The values of a row are matched to the columns by position, so a new
// column has to be filled in every row. The class has no fields, so nothing passes from one row to
// the next. Where a function may return no value, the test puts a marker in its place that no real
// result in the table uses.
class tst_linecommands : public QObject {
    Q_OBJECT

private slots:
    // The first five columns are input, the last three the completed line. The row names give the
    // reason for each combination.
    void completion_data()
    {
        QTest::addColumn<QString>("kindCell");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("typeCell");
        QTest::addColumn<QString>("recordKind");
        QTest::addColumn<bool>("anySum");
        QTest::addColumn<bool>("isIncome");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        // A sum in out makes the line an expense, and a blank kind is still completed, to zero
        // with the sign of that side.
        QTest::newRow("only an expense") << "" << 250.0 << "" << "" << true << false << "-0" << "OUT";
        QTest::newRow("only an income") << "" << 0.0 << "" << "" << true << true << "+0" << "IN";
        QTest::newRow("nothing typed") << "" << 0.0 << "" << "" << false << true << "+0" << "IN";
        QTest::newRow("12+ on an expense") << "12+" << 90.0 << "" << "+12" << true << false << "-12" << "OUT";
        QTest::newRow("3- on an income") << "3-" << 0.0 << "" << "-3" << true << true << "+3" << "IN";
        // With no sum typed, the record's minus sign makes the line an expense, so the type is
        // OUT. The stored sign still follows out, which is zero here, and so is plus.
        QTest::newRow("kind decides without sums") << "2-" << 0.0 << "" << "-2" << false << false << "+2" << "OUT";
        QTest::newRow("typed type kept") << "1+" << 0.0 << "cash" << "+1" << true << true << "+1" << "cash";
        // A typed type is kept only when the record's sign agrees with the sums. Here the record
        // is -1 but out is zero, so the line counts as income and cheque gives way to IN; in the
        // row above, +1 agrees and cash stays.
        QTest::newRow("minus record, no expense") << "1-" << 0.0 << "cheque" << "-1" << true << true << "+1" << "IN";
        QTest::newRow("plus record, expense") << "1+" << 5.0 << "cash" << "+1" << true << false << "-1" << "OUT";
    }
    void completion()
    {
        QFETCH(QString, kindCell);
        QFETCH(double, out);
        QFETCH(QString, typeCell);
        QFETCH(QString, recordKind);
        QFETCH(bool, anySum);
        // The sum goes in twice, as the cell's text and as a number, and both come from the same
        // out so that they cannot disagree.
        NewLineInput in{kindCell, FormatSum(out), typeCell, recordKind, out, anySum};
        const NewLineCompletion c = completeNewLine(in, QStringLiteral("IN"), QStringLiteral("OUT"));
        QTEST(c.isIncome, "isIncome");
        QTEST(c.kindStored, "kind");
        QTEST(c.typeCell, "type");
    }

    // An empty message means the kind is accepted. A kind whose sign contradicts out gets its own
    // message even though the list has it: +1 is listed, yet is refused when out is 3.
    void kindRefusal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("message");
        QTest::newRow("known income") << "+1" << 0.0 << "";
        QTest::newRow("known expense") << "-1" << 3.0 << "";
        QTest::newRow("plus on expense") << "+1" << 3.0 << msgPlusKindOnExpense;
        QTest::newRow("minus on income") << "-1" << 0.0 << msgMinusKindOnIncome;
        QTest::newRow("unknown kind") << "+7" << 0.0 << msgKindNotInList;
    }
    void kindRefusal()
    {
        QFETCH(QString, kind);
        QFETCH(double, out);
        ClassificationModel m;
        // The categories carry their sign, so +1 and -1 are separate entries. +7 is missing, which
        // is what the last row relies on.
        m.categories = QStringList{"+0", "+1", "-0", "-1"};
        QTEST(newLineKindRefusal(kind, out, m), "message");
    }

    void memo()
    {
        // A line without a colour gets words saying so after the prefix, not a blank.
        QCOMPARE(newLineMemo(QString()), QStringLiteral("newline ללא צבע"));
        QCOMPARE(newLineMemo(QStringLiteral("אדום")), QStringLiteral("newline אדום"));
    }

    // The row is the number of leading dates on or before the reset date, so a line dated on that
    // very day is above the mark: in the split case, three days before and the day itself give 2.
    void bankRedLine_data()
    {
        QTest::addColumn<QVector<QDate>>("dates");
        QTest::addColumn<int>("row");
        const QDate ipus(2024, 3, 5);
        QTest::newRow("all after") << QVector<QDate>{ipus.addDays(1), ipus.addDays(2)} << 0;
        QTest::newRow("all on or before") << QVector<QDate>{ipus.addDays(-1), ipus} << 2;
        QTest::newRow("split") << QVector<QDate>{ipus.addDays(-3), ipus, ipus.addDays(4)} << 2;
        QTest::newRow("no rows") << QVector<QDate>{} << 0;
        // An invalid QDate sorts before any valid one, so a bare comparison would count these two
        // rows and give 2. They must be left out.
        QTest::newRow("undated rows") << QVector<QDate>{QDate(), QDate()} << 0;
    }
    void bankRedLine()
    {
        QFETCH(QVector<QDate>, dates);
        QTEST(bankRowAboveRed(dates, QDate(2024, 3, 5)), "row");
    }

    // The flag after is false when at least one chosen line is above the reset line, which adds a
    // warning to the question. Without whole lines chosen, the wording does not call the line
    // marked.
    void deleteQuestion_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("tail");
        QTest::newRow("one cell") << 1 << false << true << "השורה";
        QTest::newRow("one line") << 1 << true << true << "השורה המסומנת";
        QTest::newRow("one above") << 1 << true << false << "השורה המסומנת למרות שהיא מעל שורת האיפוס";
        QTest::newRow("three") << 3 << true << true << "3 השורות המסומנות";
        QTest::newRow("three, one above")
            << 3 << true << false << "3 השורות המסומנות למרות שלפחות אחת מהן היא מעל שורת האיפוס";
    }
    void deleteQuestion()
    {
        QFETCH(int, n);
        QFETCH(bool, whole);
        QFETCH(bool, after);
        QFETCH(QString, tail);
        // The namespace is needed: inside the class the plain name finds this slot, which hides
        // the function and takes no arguments.
        QCOMPARE(maingrid::deleteQuestion(n, whole, after),
                 QStringLiteral("?האם אתה בטוח שברצונך למחוק את ") + tail);
    }

    void keptMessage_data()
    {
        QTest::addColumn<int>("matched");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("none kept") << 0 << 3 << "";
        QTest::newRow("one of three") << 1 << 3 << "אחת השורות לא נמחקה מכיוון שהיא מותאמת";
        QTest::newRow("two of three") << 2 << 3 << "2 מהשורות לא נמחקו מכיוון שהן מותאמות";
        QTest::newRow("the only one") << 1 << 1 << "השורה לא נמחקה מכיוון שהיא מותאמת";
        QTest::newRow("all of them") << 2 << 2 << "השורות לא נמחקו מכיוון שהן מותאמות";
        // Here matched equals count as well, as when all the lines are kept, so zero matched has
        // to be tested first or a message would appear.
        QTest::newRow("only the new line") << 0 << 0 << "";
    }
    void keptMessage()
    {
        QFETCH(int, matched);
        QFETCH(int, count);
        QTEST(keptMatchedMessage(matched, count), "message");
    }

    void wholeLines_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("whole");
        QTest::newRow("all columns") << 1 << 9 << 2 << true;
        QTest::newRow("without the last") << 1 << 8 << 2 << false;
        // The grid has 10 columns, so a full selection runs from 1 to 9. In mode 4 one that ends
        // at 8 is enough, while mode 2 refuses the same range.
        QTest::newRow("second copy without the last") << 1 << 8 << 4 << true;
        QTest::newRow("not from the first") << 2 << 9 << 2 << false;
    }
    void wholeLines()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, mode);
        QTEST(wholeLinesSelected(left, right, 1, 10, mode), "whole");
    }

    void caption()
    {
        QCOMPARE(selectedLinesCaption(0), QString());
        QCOMPARE(selectedLinesCaption(1), QStringLiteral("שורה אחת מסומנת"));
        QCOMPARE(selectedLinesCaption(3), QStringLiteral("3 שורות מסומנות"));
    }

    void relate_data()
    {
        QTest::addColumn<int>("relate");
        QTest::addColumn<bool>("tzefi");
        // The marker works because the results here are only 0 and -1.
        QTest::addColumn<int>("next");   // -2: unchanged
        QTest::newRow("ordinary off to on") << 0 << false << -1;
        QTest::newRow("on to off") << -1 << false << 0;
        QTest::newRow("forecast on to off") << -1 << true << 0;
        // A forecast line can be switched off, as the row above shows, but not on.
        QTest::newRow("forecast off stays") << 0 << true << -2;
        QTest::newRow("automatic subtraction stays") << 99 << true << -2;
    }
    void relate()
    {
        QFETCH(int, relate);
        QFETCH(bool, tzefi);
        QFETCH(int, next);
        const auto r = toggledRelate(qint16(relate), tzefi);
        QCOMPARE(r.has_value() ? int(*r) : -2, next);
    }

    // A question mark stands for nothing remembered yet, and then nothing is repeated.
    void repeat_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<double>("out");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("lastIn");
        QTest::addColumn<QString>("lastOut");
        QTest::addColumn<QString>("result");   // "<none>": nothing changes
        QTest::newRow("type of expense, none yet") << colType << 5.0 << false << "cash" << "?" << "<none>";
        // The type comes from lastIn or lastOut according to the line's own out: 5 picks cheque, 0
        // picks cash. The type entry of lastVals stays a question mark, so it cannot be the
        // source.
        QTest::newRow("type of expense") << colType << 5.0 << false << "cash" << "cheque" << "cheque";
        QTest::newRow("type of income") << colType << 0.0 << false << "cash" << "cheque" << "cash";
        QTest::newRow("type of a matched line") << colType << 0.0 << true << "cash" << "?" << "cash";
        QTest::newRow("detail") << colDetail << 0.0 << false << "?" << "?" << "last detail";
        QTest::newRow("detail of a matched line") << colDetail << 0.0 << true << "?" << "?" << "last detail";
        // A matched line still lets its type and detail be repeated, but not its sum or date. Both
        // have a remembered value below, so only the lock can explain the missing result.
        QTest::newRow("income of a matched line") << colIn << 0.0 << true << "?" << "?" << "<none>";
        QTest::newRow("date of a matched line") << colDate << 0.0 << true << "?" << "?" << "<none>";
        QTest::newRow("income") << colIn << 0.0 << false << "?" << "?" << "12.00";
        QTest::newRow("reference, none yet") << colConfirm << 0.0 << false << "?" << "?" << "<none>";
    }
    void repeat()
    {
        QFETCH(int, col);
        QFETCH(double, out);
        QFETCH(bool, locked);
        QFETCH(QString, lastIn);
        QFETCH(QString, lastOut);
        QStringList lastVals;
        // The list is filled first because the assignments below index it by column number, and
        // that needs the entries to exist.
        for (int i = 0; i < 21; ++i)
            lastVals << QStringLiteral("?");
        lastVals[colDetail] = QStringLiteral("last detail");
        lastVals[colIn] = QStringLiteral("12.00");
        lastVals[colDate] = QStringLiteral("01/01/2024");
        lineRecord line;
        line.out = out;
        const auto r = repeatedValue(col, line, locked, lastVals, lastIn, lastOut);
        QTEST(r.value_or(QStringLiteral("<none>")), "result");
    }

    // The first two dates cross a month end in a leap year and a year end, so adding one to the
    // day number alone would fail.
    void nextDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QDate>("result");   // invalid: nothing changes
        QTest::newRow("ordinary") << QDate(2024, 2, 28) << false << QDate(2024, 2, 29);
        QTest::newRow("year end") << QDate(2023, 12, 31) << false << QDate(2024, 1, 1);
        QTest::newRow("matched") << QDate(2024, 2, 28) << true << QDate();
        // This constant and the one below stand for a missing date, so there is no day to move on
        // from, even though the line is not locked.
        QTest::newRow("new line without a date") << newLineDate << false << QDate();
        QTest::newRow("line without a date") << emptyDate << false << QDate();
    }
    void nextDay()
    {
        QFETCH(QDate, date);
        QFETCH(bool, locked);
        lineRecord line;
        line.Date = date;
        QTEST(nextDayDate(line, locked).value_or(QDate()), "result");
    }

    // The numbers are Windows virtual key codes, not Qt::Key values; F1 is 112, so F9 is 112 + 8 =
    // 120. The commands are held as int so that the columns need no metatype for the enum.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("bank");
        QTest::newRow("Delete") << 46 << int(KeyCommand::Delete) << int(KeyCommand::None);
        QTest::newRow("Insert") << 45 << int(KeyCommand::None) << int(KeyCommand::None);
        QTest::newRow("F1") << 112 << int(KeyCommand::Help) << int(KeyCommand::Help);
        QTest::newRow("F2") << 113 << int(KeyCommand::RepeatLast) << int(KeyCommand::None);
        QTest::newRow("F3") << 114 << int(KeyCommand::FindNext) << int(KeyCommand::FindNext);
        QTest::newRow("F4") << 115 << int(KeyCommand::ToggleRelate) << int(KeyCommand::None);
        QTest::newRow("F5") << 116 << int(KeyCommand::Refresh) << int(KeyCommand::None);
        QTest::newRow("F6") << 117 << int(KeyCommand::SetIpus) << int(KeyCommand::None);
        QTest::newRow("F7") << 118 << int(KeyCommand::ToggleCoordinated) << int(KeyCommand::None);
        QTest::newRow("F8") << 119 << int(KeyCommand::NextDay) << int(KeyCommand::None);
        // The same key moves the focus to the other grid, so its command depends on which grid has
        // it. Apart from this, the bank grid answers only to F1 and F3 in this table.
        QTest::newRow("F9") << 120 << int(KeyCommand::FocusBank) << int(KeyCommand::FocusMain);
        QTest::newRow("F10") << 121 << int(KeyCommand::None) << int(KeyCommand::None);
    }
    void keys()
    {
        QFETCH(int, key);
        QTEST(int(mainKeyCommand(key)), "main");
        QTEST(int(bankKeyCommand(key)), "bank");
    }
};

// Supplies main() with an application object and runs the slots. The moc file has to be included
// after it because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tst_linecommands)
#include "tst_linecommands.moc"
