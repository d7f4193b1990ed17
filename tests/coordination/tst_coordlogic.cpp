// The plain logic of the bank coordination: the bank list and the bank row order read from a
// bank-data file, the balance check at the reset line, the walk back to an agreeing day, the
// number of download days and the shifting of dates by months.
#include "coordination/BalanceCheck.h"
#include "coordination/BankList.h"
#include "coordination/BankRows.h"
#include "coordination/BankText.h"
#include "model/AmountText.h"
#include "model/Money.h"
#include "model/DateShift.h"
#include "coordination/DownloadDays.h"
#include "platform/Connection.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVector>

using namespace coordination;

namespace {

// Checks the coordination's functions at two levels: over plain values, and over small bank-data
// files that bankFile writes into a temporary folder. A test that needs stored rows builds its own
// file, opens it, often adds rows of its own with SQL, and reads it back through the function
// under test. Qt Test runs each _data slot before its partner and then the partner once per row.
// Nothing is shared between rows or tests, since the class has no fields. This helper turns an ISO
// literal into a date; a mistyped one gives an invalid QDate, not an error.
QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A bank-data file with the table holding rows (date, part, transactionID, description).
QString bankFile(const QTemporaryDir& dir, const QString& table)
{
    const QString path = dir.filePath(table + QStringLiteral(".db"));
    platform::Connection c;
    c.open(path, true);
    // The rows are chosen to tell rules apart. Rows a and b share a day and rise in both part and
    // transactionID, so a descending order on either swaps them. Row c is a day earlier under an
    // account with a leading blank, so it tests the date order and the trimming together. The
    // doubled quote in the fourth row is SQL's way of storing a single one. Tests count on these
    // five rows, so adding one here changes their expected sizes and positions.
    c.executeScript(QStringLiteral(
        "CREATE TABLE %1 (accountNum TEXT, date TEXT, part INTEGER, transactionID INTEGER, "
        "confirm TEXT, description TEXT, \"in\" REAL, \"out\" REAL, balance REAL);"
        "CREATE TABLE main (accountNum TEXT, description TEXT);"
        "INSERT INTO main VALUES ('77', '55');"
        "INSERT INTO %1 VALUES "
        "('55', '2024-01-02', 1, 10, NULL, 'a', 1, 0, 1),"
        "('55', '2024-01-02', 2, 11, NULL, 'b', 1, 0, 2),"
        "(' 55', '2024-01-01', 1, 12, NULL, 'c', 1, 0, 3),"
        "('55''; DROP TABLE main; --', '2024-01-01', 1, 13, NULL, 'x', 1, 0, 3),"
        "('66', '2024-01-01', 1, 14, NULL, 'other', 1, 0, 4);").arg(table));
    return path;
}

} // namespace

class tst_coordlogic : public QObject {
    Q_OBJECT
private slots:
    void bankList_data();
    void bankList();
    void bankFromPage_data();
    void bankFromPage();
    void bankRowOrder_data();
    void bankRowOrder();
    void accountNumbersStayText();
    void renamedAccountFollowsMain();
    void amountsAreReadInWholeAgorot_data();
    void amountsAreReadInWholeAgorot();
    void badRowsAreFound_data();
    void badRowsAreFound();
    void splitStr_data();
    void splitStr();
    void formatTextPerBank_data();
    void formatTextPerBank();
    void compareAtReset_data();
    void compareAtReset();
    void walkToPreviousDay_data();
    void walkToPreviousDay();
    void downloadDays_data();
    void downloadDays();
    void shiftDates_data();
    void shiftDates();
};

void tst_coordlogic::bankList_data()
{
    QTest::addColumn<int>("iBank");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("table");
    QTest::newRow("poalim") << 0 << true << QStringLiteral("poalimOsh");
    QTest::newRow("leumi") << 1 << true << QStringLiteral("leumiOsh");
    // Several banks keep their rows in one table, so the table name does not identify the bank:
    // indexes 0, 8, 10 and 11 all lead to poalimOsh.
    QTest::newRow("massad shares poalim") << 8 << true << QStringLiteral("poalimOsh");
    QTest::newRow("poalimBusinesses shares poalim") << 10 << true << QStringLiteral("poalimOsh");
    QTest::newRow("yahav shares poalim") << 11 << true << QStringLiteral("poalimOsh");
    QTest::newRow("demo") << 98 << true << QStringLiteral("demoOsh");
    QTest::newRow("none") << -1 << false << QString();
    QTest::newRow("one past the list") << 12 << false << QString();
    // A file stores the bank as index + 1, so the demo bank, index 98, is stored as 99. Passing
    // the stored number where an index is expected has to be refused.
    QTest::newRow("the stored demo value") << 99 << false << QString();
}

void tst_coordlogic::bankList()
{
    QFETCH(int, iBank);
    QFETCH(bool, valid);
    QFETCH(QString, table);
    QCOMPARE(isValidBankIndex(iBank), valid);
    QCOMPARE(bankTable(iBank), table);
    // A bank has a name exactly when its index is valid, so an empty name may stand for an unknown
    // bank.
    QCOMPARE(bankName(iBank).isEmpty(), !valid);
}

void tst_coordlogic::bankRowOrder_data()
{
    QTest::addColumn<int>("iBank");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("details");
    // Dates first; within a day the bank's own order.
    QTest::newRow("poalim: transactionID ascending") << 0 << "poalimOsh" << "c a b";
    QTest::newRow("massad reads poalimOsh, plain order") << 8 << "poalimOsh" << "c a b";
    // Row c comes first because its day is earlier, although its transactionID, 12, is the
    // highest. The descending order then works inside 2024-01-02 alone, putting b (11) before a
    // (10).
    QTest::newRow("leumi: transactionID descending") << 1 << "leumiOsh" << "c b a";
    QTest::newRow("igud: transactionID descending") << 7 << "igudOsh" << "c b a";
    QTest::newRow("discount: part descending") << 2 << "discountOsh" << "c b a";
    QTest::newRow("mercantile: part descending") << 3 << "mercantileOsh" << "c b a";
    QTest::newRow("demo: plain order") << 98 << "demoOsh" << "c a b";
}

void tst_coordlogic::bankRowOrder()
{
    QFETCH(int, iBank);
    QFETCH(QString, table);
    QFETCH(QString, details);
    // The folder is declared before the connection because locals are destroyed in reverse order:
    // the connection goes first, and then the folder with the file in it is removed.
    QTemporaryDir dir;
    platform::Connection c;
    c.open(bankFile(dir, table));
    QStringList got;
    // The account is asked for with a trailing blank and still finds the rows stored as "55" and "
    // 55", three in all. Reading an account ignores the blanks around its number, while the list
    // of accounts keeps the texts apart.
    const BankRows ordered = readAccountRows(c, iBank, QStringLiteral("55 "));
    for (qsizetype i = 0; i < ordered.size(); ++i)
        got << ordered.description(i);
    QCOMPARE(got.join(QLatin1Char(' ')), details);
    QCOMPARE(readAccounts(c, iBank).size(), 4);   // "55" and " 55" are distinct texts

    // The texts as stored, whatever their type (a blob as its UTF-8, bytes that are no UTF-8 as
    // replacement characters); once shown, each is the text the bank grid shows for the stored
    // text, and the rows read before keep the stored texts.
    c.execute(QStringLiteral("INSERT INTO ") + table
              + QStringLiteral(" VALUES ('55', '2024-01-03', 1, 14, 'AB 77', 'ציוד IBM (2)', 1, 0, 4),"
                               " ('55', '2024-01-04', 1, 15, X'373037', CAST(X'41FF28' AS TEXT), 1, 0, 5)"));
    // The two added rows have the latest dates, so in each bank's order they come last, and n - 2
    // and n - 1 find them whatever the order within a day.
    const BankRows stored = readAccountRows(c, iBank, QStringLiteral("55"));
    const qsizetype n = stored.size();
    const QStringList storedTexts{stored.confirm(n - 2), stored.description(n - 2), stored.confirm(n - 1),
                                  stored.description(n - 1)};
    // The byte FF never occurs in valid UTF-8, so fromUtf8 puts a replacement character here just
    // as the reader must. The escape ends at the parenthesis; a hex digit in that place would be
    // taken into it.
    const QStringList expected{QStringLiteral("AB 77"), QStringLiteral("ציוד IBM (2)"), QStringLiteral("707"),
                               QString::fromUtf8("A\xFF(")};
    QCOMPARE(storedTexts, expected);
    // showTextsAs changes the object in place, so it works on a copy. Banks whose texts get
    // rearranged would show up in the last check of this test if the copy and the original shared
    // their texts.
    BankRows shown = stored;
    shown.showTextsAs(iBank);
    QCOMPARE(shown.size(), n);
    for (qsizetype i = 0; i < n; ++i) {
        QCOMPARE(shown.confirm(i), formatText(iBank, stored.confirm(i)));
        QCOMPARE(shown.description(i), formatText(iBank, stored.description(i)));
        QCOMPARE(shown[i].date, stored[i].date);
        QCOMPARE(shown[i].balance, stored[i].balance);
    }
    QCOMPARE(stored.description(n - 2), QStringLiteral("ציוד IBM (2)"));
}

void tst_coordlogic::accountNumbersStayText()
{
    QTemporaryDir dir;
    platform::Connection c;
    c.open(bankFile(dir, QStringLiteral("leumiOsh")));
    // The account holds a quote and a whole SQL statement. Pasted into the query it would end the
    // literal and drop main; taken as a value it matches the one row stored under that exact text.
    const BankRows rows = readAccountRows(c, 1, QStringLiteral("55'; DROP TABLE main; --"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.description(0), QStringLiteral("x"));
    QVERIFY(c.tableExists(QStringLiteral("main")));
    // The stored confirm is NULL and reads as an empty text.
    QVERIFY(rows.confirm(0).isEmpty());
    // Index 12 has no table, and reading it throws instead of returning an empty result that would
    // look like an account without rows.
    QVERIFY_THROWS_EXCEPTION(platform::DbError, readAccountRows(c, 12, QStringLiteral("55")));
}

void tst_coordlogic::renamedAccountFollowsMain()
{
    QTemporaryDir dir;
    platform::Connection c;
    c.open(bankFile(dir, QStringLiteral("leumiOsh")));
    // The old number is looked up in main's description, without its blanks, and the accountNum of
    // that row is the answer: 55 leads to 77. Account 66 has bank rows but no such entry in main,
    // so it yields nothing.
    QCOMPARE(renamedAccount(c, QStringLiteral(" 55 ")), std::optional<QString>(QStringLiteral("77")));
    QCOMPARE(renamedAccount(c, QStringLiteral("66")), std::nullopt);
}

void tst_coordlogic::amountsAreReadInWholeAgorot_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("read");
    QTest::addColumn<qint64>("agorot");
    QTest::newRow("below half an agora") << "700.004" << 700.0 << qint64(70000);
    QTest::newRow("above half an agora") << "700.006" << 700.01 << qint64(70001);
    // halves away from zero, as the main grid shows a stored amount
    QTest::newRow("a half, away from zero") << "0.125" << 0.13 << qint64(13);
    // Eighths are exact in binary, so these are true halves. Rounding to even would give 0.12 for
    // 0.125 and 0.62 for 0.625, so those rows tell the two rules apart; 0.375 gives 0.38 under
    // both.
    QTest::newRow("0.375") << "0.375" << 0.38 << qint64(38);
    QTest::newRow("0.625") << "0.625" << 0.63 << qint64(63);
    QTest::newRow("-0.625") << "-0.625" << -0.63 << qint64(-63);
    // Rounding the exact binary value would go down to 1,000.00 here. The expected 100001 agorot
    // requires the amount to be treated as the decimal 1000.005.
    QTest::newRow("1,000.005 (1,000.00499... as a double)") << "1000.005" << 1000.01 << qint64(100001);
    QTest::newRow("negative") << "-2300.004" << -2300.0 << qint64(-230000);
    QTest::newRow("stored as text") << "'12.345'" << 12.35 << qint64(1235);
}

void tst_coordlogic::amountsAreReadInWholeAgorot()
{
    QFETCH(QString, stored);
    QFETCH(double, read);
    QFETCH(qint64, agorot);
    QTemporaryDir dir;
    platform::Connection c;
    c.open(bankFile(dir, QStringLiteral("poalimOsh")));
    // The value is pasted into the SQL as written, quotes included, and fills income, expense and
    // balance alike. Account 88 is not in the fixture, so the inserted row is the only one read.
    c.execute(QStringLiteral("INSERT INTO poalimOsh VALUES ('88', '2024-01-03', 1, 20, NULL, 'r', %1, %1, %1)")
                  .arg(stored));
    const BankRows rows = readAccountRows(c, 0, QStringLiteral("88"));
    QCOMPARE(rows.size(), 1);
    for (double v : {rows[0].in, rows[0].out, rows[0].balance}) {
        // QCOMPARE allows doubles a small relative error; the comparison in agorot on the next
        // line is the exact one.
        QCOMPARE(v, read);
        QCOMPARE(model::toAgorot(v), agorot);
    }
    QCOMPARE(model::fromAgorot(agorot), read);
}

void tst_coordlogic::badRowsAreFound_data()
{
    QTest::addColumn<QString>("row");      // the values after the account
    QTest::addColumn<QString>("problem");  // empty: the account's rows are sound
    QTest::addColumn<QString>("shown");    // how the message names the row's values
    // The sentence about size has the same ending for income, expense and balance, and each row
    // puts the name of the offending amount before it.
    const QString tooLarge = QStringLiteral(" שלה גדולה מדי: התוכנה שומרת סכומים עד ") + model::maxAmountText();
    QTest::newRow("sound") << "'2024-01-03', 1, 20, '5', 'r', 1, 0, 5" << QString() << QString();
    QTest::newRow("a date with a time") << "'2024-01-03 00:00:00', 1, 20, '5', 'r', 1, 0, 5" << QString()
                                        << QString();
    QTest::newRow("amount as text holding a number") << "'2024-01-03', 1, 20, '5', 'r', '1.5', 0, 5"
                                                     << QString() << QString();
    // The limit itself is allowed in both directions, 1e12 as income and -1e12 as balance. One
    // agora more, in a later row, is refused; at this size a double still resolves steps far finer
    // than an agora.
    QTest::newRow("the largest amount kept") << "'2024-01-03', 1, 20, '5', 'r', 1e12, 0, -1e12"
                                             << QString() << QString();
    // A row without a date is named by its place in the bank's own order, not first.
    QTest::newRow("no date") << "NULL, 1, 20, '5', 'r', 1, 0, 5" << QStringLiteral("התאריך שלה אינו תאריך")
                             << "(תאריך \"\", אסמכתא \"\u20665\u2069\", \"r\", הכנסה \"\u20661.00\u2069\", הוצאה \"\u20660.00\u2069\", יתרה \"\u20665.00\u2069\")";
    // SQLite keeps any text in this column, so the date may have the right shape and still be no
    // day. A date that cannot be read is quoted in the message just as it was stored.
    QTest::newRow("a date that is no day") << "'2024-02-30', 1, 20, '5', 'r', 1, 0, 5"
                                           << QStringLiteral("התאריך שלה אינו תאריך")
                                           << "(תאריך \"\u20662024-02-30\u2069\", אסמכתא \"\u20665\u2069\"";
    QTest::newRow("a date as shown, not as stored") << "'03/01/2024', 1, 20, '5', 'r', 1, 0, 5"
                                                    << QStringLiteral("התאריך שלה אינו תאריך")
                                                    << "(תאריך \"\u206603/01/2024\u2069\"";
    // A missing value is quoted as an empty pair of quotes, without the direction marks. Present
    // numbers and dates stand between U+2066 and U+2069, which keep them left to right inside the
    // Hebrew sentence.
    QTest::newRow("income NULL") << "'2024-01-03', 1, 20, '5', 'r', NULL, 0, 5"
                                 << QStringLiteral("ההכנסה שלה חסרה או אינה מספר") << "הכנסה \"\", הוצאה";
    QTest::newRow("expense as text") << "'2024-01-03', 1, 20, '5', 'r', 0, 'abc', 5"
                                     << QStringLiteral("ההוצאה שלה חסרה או אינה מספר") << "הוצאה \"\u2066abc\u2069\"";
    QTest::newRow("balance NULL") << "'2024-01-03', 1, 20, '5', 'r', 1, 0, NULL"
                                  << QStringLiteral("היתרה שלה חסרה או אינה מספר") << "יתרה \"\")";
    QTest::newRow("income 1e17") << "'2024-01-03', 1, 20, '5', 'r', 1e17, 0, 5"
                                 << QStringLiteral("ההכנסה") + tooLarge
                                 << "הכנסה \"\u2066100,000,000,000,000,000.00\u2069\"";
    QTest::newRow("expense an agora above the largest") << "'2024-01-03', 1, 20, '5', 'r', 0, 1000000000000.01, 5"
                                                       << QStringLiteral("ההוצאה") + tooLarge
                                                       << "הוצאה \"\u20661,000,000,000,000.01\u2069\"";
    // The date and the figures as the program writes them everywhere, as the sentence writes the
    // largest amount: not as the bank stored them.
    QTest::newRow("a balance past the largest") << "'2026-03-02', 1, 20, '5', 'r', 0, 12.5, 13345678901234.56"
                                                << QStringLiteral("היתרה") + tooLarge
                                                << "(תאריך \"\u206602/03/2026\u2069\", אסמכתא \"\u20665\u2069\", \"r\", "
                                                   "הכנסה \"\u20660.00\u2069\", הוצאה \"\u206612.50\u2069\", "
                                                   "יתרה \"\u206613,345,678,901,234.56\u2069\")";
    // A negative expense is no problem in itself; just the balance is reported. Amounts below zero
    // are shown with the minus at the end, so -3.5 reads 3.50-, and the time of day is left out of
    // the date.
    QTest::newRow("a balance past the largest below zero, a date with a time")
        << "'2024-01-03 10:00:00', 1, 20, '5', 'r', '1000', -3.5, '-2e12'" << QStringLiteral("היתרה") + tooLarge
        << "(תאריך \"\u206603/01/2024\u2069\", אסמכתא \"\u20665\u2069\", \"r\", הכנסה \"\u20661,000.00\u2069\", "
           "הוצאה \"\u20663.50-\u2069\", יתרה \"\u20662,000,000,000,000.00-\u2069\")";
    // An amount this large is shown in exponent form, not as hundreds of digits, whereas 1e17
    // above is still written out with separators.
    QTest::newRow("balance -1e308") << "'2024-01-03', 1, 20, '5', 'r', 0, 1, '-1e308'"
                                           << QStringLiteral("היתרה") + tooLarge << "יתרה \"\u2066-1e+308\u2069\"";
}

void tst_coordlogic::badRowsAreFound()
{
    QFETCH(QString, row);
    QFETCH(QString, problem);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    platform::Connection c;
    c.open(bankFile(dir, QStringLiteral("leumiOsh")));
    // The row goes in under " 55" while the question below is asked with "55 ". Blanks on either
    // side must not hide a bad row, and the account is reported without them.
    c.execute(QStringLiteral("INSERT INTO leumiOsh VALUES (' 55', %1)").arg(row));
    // A bad row of another account, ahead of 55 in the table and in the order of the accounts,
    // is not account 55's: only the account coordinated decides.
    c.execute(QStringLiteral("INSERT INTO leumiOsh VALUES ('44', NULL, 1, 30, NULL, 'z', 1, 0, 1)"));
    QVERIFY(firstBadRow(c, 1, QStringLiteral("44")));
    QVERIFY(!firstBadRow(c, 1, QStringLiteral("66")));
    const auto bad = firstBadRow(c, 1, QStringLiteral("55 "));
    // An empty problem marks a sound row: nothing may be reported, and there is no message left to
    // check.
    if (problem.isEmpty()) {
        QVERIFY(!bad);
        return;
    }
    QVERIFY(bad);
    QCOMPARE(bad->accountNum, QStringLiteral("55"));
    // The fourth of account 55's rows as the bank wrote them (the third is " 55"), whatever its
    // date: leumi's order by date would put a row without one first.
    QCOMPARE(bad->row, 4);
    QCOMPARE(bad->problem, problem);
    const QString message = badBankRowMessage(*bad);
    QVERIFY2(message.contains(QStringLiteral("שורה 4 של חשבון \u206655\u2069 בסדר שבו הבנק מסר אותן (תאריך")),
             qPrintable(message));
    // The shown column may hold a fragment cut off before the closing parenthesis, so it is
    // searched for within the message instead of compared with all of it.
    QVERIFY2(message.contains(shown), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("אסמכתא \"\u20665\u2069\"")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral(" - ") + problem + QStringLiteral(".\n")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("לא נעשה שינוי בקובץ")), qPrintable(message));
}

void tst_coordlogic::splitStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << QString();
    // The text is cut into runs of letters, digits and blanks, and the runs are put in reverse
    // order while the characters inside each keep theirs.
    QTest::newRow("letters, a blank, digits") << "abc 123" << "123 abc";
    QTest::newRow("a Hebrew word, a blank, digits") << "שכר 12" << "12 שכר";
    QTest::newRow("two Hebrew words") << "מאוחרת הפקדה" << "הפקדה מאוחרת";
    // Each parenthesis is a run of its own. They change places but are not mirrored, so the result
    // looks turned inside out.
    QTest::newRow("one number run in parentheses") << "(1)" << ")1(";
    QTest::newRow("a reference with trailing blanks") << "12    " << "    12";
    // U+200F and U+200E are invisible direction marks and are dropped. In the next row the mark
    // goes as well, and 12 and the Hebrew letters still count as two runs.
    QTest::newRow("direction marks only") << QStringLiteral("\u200F\u200E") << QString();
    QTest::newRow("direction marks dropped") << QStringLiteral("12\u200Fאב") << "אב12";
}

void tst_coordlogic::splitStr()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The qualifier reaches the free function; the bare name would find this slot itself. Other
    // slots here that share a function's name do the same.
    QCOMPARE(coordination::splitStr(text), shown);
}

void tst_coordlogic::formatTextPerBank_data()
{
    QTest::addColumn<int>("iBank");
    QTest::addColumn<bool>("rearranged");
    // The loop covers the whole list, so a bank added to it is expected to keep its texts as
    // stored unless its code is named in this condition. The demo bank lies outside the list and
    // gets its own row.
    for (int bank = 0; bank < kBankCount; ++bank) {
        const QString code = bankCode(bank);
        QTest::newRow(qPrintable(code)) << bank
                                        << (code == QLatin1String("leumi") || code == QLatin1String("igud")
                                            || code == QLatin1String("arab"));
    }
    QTest::newRow("demo") << int(kDemoBank) << false;
}

void tst_coordlogic::formatTextPerBank()
{
    QFETCH(int, iBank);
    QFETCH(bool, rearranged);
    // Trailing blanks move to the front when a text is rearranged, so this one value shows whether
    // the bank's texts are rearranged or left alone.
    const QString stored = QStringLiteral("12    ");
    QCOMPARE(formatText(iBank, stored), rearranged ? QStringLiteral("    12") : stored);
    QCOMPARE(formatText(iBank, QString()), QString());
}

void tst_coordlogic::compareAtReset_data()
{
    QTest::addColumn<QVector<DatedBalance>>("bank");
    QTest::addColumn<double>("mainBalance");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("diff");
    // Two rows share 2024-03-05 so that the choice between them matters: the day closes at 120,
    // and the 80 before it must be ignored. Positions in the expected results count from 1.
    const QVector<DatedBalance> rows{{d("2024-03-01"), 100}, {d("2024-03-05"), 80},
                                     {d("2024-03-05"), 120}, {d("2024-03-07"), 50}};
    // The reset date is 2024-03-05 throughout; the last row of that day (row 3) is compared.
    QTest::newRow("agree, later rows") << rows << 120.0 << int(bcrMatchNewRows) << 3 << 0.0;
    // 120.005 is 120.01 (halves away from zero): one agora apart, which agrees
    QTest::newRow("0.005 apart agrees") << rows << 120.005 << int(bcrMatchNewRows) << 3 << -0.01;
    // The difference is bank minus cash flow: 120 - 94.60 = 25.40, positive when the bank is
    // higher.
    QTest::newRow("25.40 higher at the bank") << rows << 94.6 << int(bcrBalancesDiffer) << 3 << 25.4;
    // Compared in whole agorot: 119.9899999 is 119.99, one agora below the bank.
    QTest::newRow("0.0100001 apart is one agora") << rows << 119.9899999 << int(bcrMatchNewRows) << 3
                                                  << 0.01;
    QTest::newRow("two agorot apart differs") << rows << 119.98 << int(bcrBalancesDiffer) << 3 << 0.02;
    // One agora agrees and two differ whatever the size of the balance.
    const QVector<DatedBalance> large{{d("2024-03-05"), 8700.01}, {d("2024-03-07"), 50}};
    // Subtracting these doubles does not give exactly 0.01, so a limit applied to the raw
    // difference could go either way. In agorot it is 870001 - 870000 = 1.
    QTest::newRow("8,700.01 against 8,700.00") << large << 8700.00 << int(bcrMatchNewRows) << 1 << 0.01;
    QTest::newRow("8,700.01 against 8,699.99") << large << 8699.99 << int(bcrBalancesDiffer) << 1
                                               << 0.02;
    const QVector<DatedBalance> small{{d("2024-03-05"), 1000.01}, {d("2024-03-07"), 50}};
    QTest::newRow("1,000.01 against 1,000.00") << small << 1000.00 << int(bcrMatchNewRows) << 1 << 0.01;
    // Without the row of 03-07 the same agreement has another result, because no bank row is left
    // after the reset date to coordinate.
    QTest::newRow("agree, nothing later") << rows.mid(0, 3) << 120.0 << int(bcrMatchNoNewRows) << 3
                                          << 0.0;
    // Only 03-07 remains, so there is nothing to compare on or before the reset date: the row is
    // -1 and the difference stays 0.
    QTest::newRow("all rows later") << rows.mid(3) << 120.0 << int(bcrNoBankRowAtReset) << -1 << 0.0;
    // The balances agree here, 100 against 100, but the compared row is from 03-01 and not from
    // the reset date. The date decides, so this is not a match.
    QTest::newRow("last earlier row before the day")
        << QVector<DatedBalance>{{d("2024-03-01"), 100}, {d("2024-03-07"), 50}} << 100.0
        << int(bcrDatesDontMatch) << 1 << 0.0;
}

void tst_coordlogic::compareAtReset()
{
    QFETCH(QVector<DatedBalance>, bank);
    QFETCH(double, mainBalance);
    QFETCH(int, result);
    QFETCH(int, row);
    QFETCH(double, diff);
    const ResetComparison c = coordination::compareAtReset(bank, d("2024-03-05"), mainBalance);
    QCOMPARE(int(c.result), result);
    QCOMPARE(c.comparedBankRow, row);
    // QCOMPARE's tolerance is relative, so against an expected 0 it would accept nothing but an
    // exact 0. A fixed margin of 1e-6 is still far below one agora.
    QVERIFY2(qAbs(c.balanceDiff - diff) < 1e-6, qPrintable(QString::number(c.balanceDiff, 'f', 8)));
}

void tst_coordlogic::walkToPreviousDay_data()
{
    QTest::addColumn<QVector<DatedBalance>>("main");
    QTest::addColumn<QVector<DatedBalance>>("bank");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QDate>("day");
    // Reset date 2024-03-20; the reset row is the last cash-flow row, the compared bank row the
    // last bank row.
    const QVector<DatedBalance> bank{{d("2024-03-12"), 10}, {d("2024-03-12"), 30},
                                     {d("2024-03-15"), 40}, {d("2024-03-20"), 99}};
    // The balances of the reset day differ, 50 against 99. One day earlier, on 03-15, both sides
    // close at 40, and the walk ends there without going on to 03-12.
    QTest::newRow("last rows of 03-15 agree")
        << QVector<DatedBalance>{{d("2024-03-12"), 30}, {d("2024-03-15"), 40}, {d("2024-03-20"), 50}}
        << bank << int(WalkOutcome::Found) << d("2024-03-15");
    // The first rows of 03-12 agree at 10, but the day closes at 31 against 30. With 03-15 also
    // apart, 41 against 40, the rows run out and no day is returned.
    QTest::newRow("only the last row of a day counts")
        << QVector<DatedBalance>{{d("2024-03-12"), 10}, {d("2024-03-12"), 31},
                                 {d("2024-03-15"), 41}, {d("2024-03-20"), 50}}
        << bank << int(WalkOutcome::TopReached) << QDate();
    // On 03-09 both sides hold 30, but that day is eleven days before the reset date, so the
    // agreement is not used.
    QTest::newRow("never more than ten days back")
        << QVector<DatedBalance>{{d("2024-03-09"), 30}, {d("2024-03-15"), 41}, {d("2024-03-20"), 50}}
        << QVector<DatedBalance>{{d("2024-03-09"), 30}, {d("2024-03-15"), 40}, {d("2024-03-20"), 99}}
        << int(WalkOutcome::TooFarBack) << QDate();
}

void tst_coordlogic::walkToPreviousDay()
{
    QFETCH(QVector<DatedBalance>, main);
    QFETCH(QVector<DatedBalance>, bank);
    QFETCH(int, outcome);
    QFETCH(QDate, day);
    // The sizes are passed as positions counted from 1, so the walk starts at the last row on each
    // side.
    const WalkResult r = coordination::walkToPreviousDay(main, int(main.size()), bank,
                                                         int(bank.size()), d("2024-03-20"));
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.day, day);
}

void tst_coordlogic::downloadDays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("days");
    QTest::newRow("10") << "10" << int(DaysVerdict::Accepted) << 10;
    QTest::newRow("90") << "90" << int(DaysVerdict::Accepted) << 90;
    // Halves go to the even number: 45.5 goes up to 46 and 46.5 goes down to 46. The usual
    // rounding away from zero would make the second one 47.
    QTest::newRow("45.5 to even") << "45.5" << int(DaysVerdict::Accepted) << 46;
    QTest::newRow("46.5 to even") << "46.5" << int(DaysVerdict::Accepted) << 46;
    QTest::newRow("9") << "9" << int(DaysVerdict::OutOfRange) << 0;
    // The range is checked on the number as typed, before rounding: 9.99 would round to 10 and
    // 90.01 to 90, yet both are refused. A refused answer carries 0 days.
    QTest::newRow("9.99") << "9.99" << int(DaysVerdict::OutOfRange) << 0;
    QTest::newRow("90.01") << "90.01" << int(DaysVerdict::OutOfRange) << 0;
    QTest::newRow("91") << "91" << int(DaysVerdict::OutOfRange) << 0;
    QTest::newRow("letters") << "abc" << int(DaysVerdict::NotANumber) << 0;
    QTest::newRow("empty") << "" << int(DaysVerdict::NotANumber) << 0;
}

void tst_coordlogic::downloadDays()
{
    QFETCH(QString, text);
    QFETCH(int, verdict);
    QFETCH(int, days);
    const DaysAnswer a = parseDownloadDays(text);
    QCOMPARE(int(a.verdict), verdict);
    QCOMPARE(a.days, days);
}

void tst_coordlogic::shiftDates_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("to");
    // A day that the target month lacks is cut back to that month's last day.
    QTest::newRow("30 Jan + 1") << d("2023-01-30") << 1 << d("2023-02-28");
    QTest::newRow("30 Jan + 1, leap year") << d("2024-01-30") << 1 << d("2024-02-29");
    QTest::newRow("31 Jan + 1") << d("2023-01-31") << 1 << d("2023-02-28");
    // The last day of a month stays a last day, so 28 February becomes 31 March and, further down,
    // 30 April less one month becomes 31 March. QDate::addMonths alone would keep the day numbers
    // 28 and 30.
    QTest::newRow("28 Feb + 1, common year") << d("2023-02-28") << 1 << d("2023-03-31");
    QTest::newRow("29 Feb + 12") << d("2024-02-29") << 12 << d("2025-02-28");
    QTest::newRow("30 Apr - 1") << d("2024-04-30") << -1 << d("2024-03-31");
    QTest::newRow("15 Mar - 2") << d("2024-03-15") << -2 << d("2024-01-15");
    QTest::newRow("0 months") << d("2024-03-31") << 0 << d("2024-03-31");
    QTest::newRow("31 Dec + 2") << d("2023-12-31") << 2 << d("2024-02-29");
}

void tst_coordlogic::shiftDates()
{
    QFETCH(QDate, from);
    QFETCH(int, months);
    QFETCH(QDate, to);
    QCOMPARE(model::shiftDateByMonths(from, months), to);
}

void tst_coordlogic::bankFromPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bank");   // -1: refused
    QTest::newRow("first") << "0" << 0;
    QTest::newRow("last of the list") << "11" << 11;
    // Blanks around the number are the one liberty allowed; apart from them the text has to be the
    // index in its plain decimal form.
    QTest::newRow("blanks around") << " 1 " << 1;
    QTest::newRow("demo") << "98" << 98;
    QTest::newRow("past the list") << "12" << -1;
    QTest::newRow("between list and demo") << "50" << -1;
    QTest::newRow("99") << "99" << -1;
    QTest::newRow("negative") << "-1" << -1;
    // QString::toInt would read this and the leading zeros below as 1, so converting the text is
    // not enough: its spelling has to be checked too.
    QTest::newRow("plus sign") << "+1" << -1;
    QTest::newRow("leading zeros") << "001" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("hex") << "0x1" << -1;
    QTest::newRow("text after") << "1;rm" << -1;
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0661)) << -1;
    QTest::newRow("empty") << "" << -1;
    // This is 2^32 + 1. Cut down to 32 bits it would become 1, a valid bank, so overflow has to be
    // refused and not wrapped.
    QTest::newRow("huge") << "4294967297" << -1;
}

void tst_coordlogic::bankFromPage()
{
    QFETCH(QString, text);
    QFETCH(int, bank);
    const std::optional<int> got = coordination::bankFromPage(text);
    // The function answers a refusal with an empty optional; -1 stands for it in the table alone.
    QCOMPARE(got.value_or(-1), bank);
}

QTEST_MAIN(tst_coordlogic)
#include "tst_coordlogic.moc"
