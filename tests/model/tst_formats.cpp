// Formats of kinds and amounts, and the cleaning of texts for SQL and of list entries.
#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/Money.h"
#include "model/Trace.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace model;

// Checks how amounts, kinds and list entries turn into text and back. Amounts are tested as
// doubles, as whole agorot and as typed decimal text, and several slots feed one function's result
// to its opposite, so that what is shown can be read again. The lookups of rows work as Qt Test
// pairs them: a _data slot fills a table and its namesake runs once per row. Two things reach
// beyond a single slot: the default locale, set before the first test, and the trace switch, which
// traceLines turns on and off again.
class tst_formats : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot of this name once, before the others. Expected texts such as "1,234.50"
    // depend on it, whatever locale the machine has.
    void initTestCase()
    {
        // The system's separators: the tests pin them to comma grouping and a decimal point.
        QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel));
    }

    void formatKind_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("expected");
        QTest::newRow("income to display") << "+12" << "12+";
        QTest::newRow("expense to display") << "-3" << "3-";
        QTest::newRow("display to income") << "12+" << "+12";
        QTest::newRow("display to expense") << "3-" << "-3";
        QTest::newRow("unclassified") << "+0" << "0+";
        QTest::newRow("empty") << "" << "";
        // A sign with no number beside it has nothing to change places with, so the text stays as
        // it is. The round trip in formatKind skips these rows by asking for more than one
        // character.
        QTest::newRow("lone plus") << "+" << "+";
        QTest::newRow("lone minus") << "-" << "-";
        QTest::newRow("no sign") << "7" << "7";
        QTest::newRow("sign in the middle") << "1+2" << "1+2";
    }
    void formatKind()
    {
        QFETCH(QString, in);
        QFETCH(QString, expected);
        QCOMPARE(FormatKind(in), expected);
        // Stored and shown forms convert into each other.
        if (in.size() > 1 && (in.front() == '+' || in.front() == '-'))
            QCOMPARE(FormatKind(FormatKind(in)), in);
    }

    void formatSum_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("negative zero") << -0.0 << "0.00";
        // The minus comes from the amount itself, not from the rounded figure: -0.001 rounds to
        // 0.00 and still shows it, while -0.0 does not compare below zero and shows none.
        QTest::newRow("tiny negative keeps its sign") << -0.001 << "0.00-";
        QTest::newRow("grouping") << 1234.5 << "1,234.50";
        QTest::newRow("negative, sign after") << -1234.5 << "1,234.50-";
        QTest::newRow("leading zero") << 0.5 << "0.50";
        QTest::newRow("millions") << 1234567.891 << "1,234,567.89";
        // 0.125 is exact in binary, so this is a true half, and it goes up to 0.13, where rounding
        // halves to even would give 0.12.
        QTest::newRow("half cent rounds up") << 0.125 << "0.13";
        QTest::newRow("negative half cent") << -2.5 << "2.50-";
        // Rounding has to come before grouping: 999.999 becomes 1000.00 and only then needs a
        // comma.
        QTest::newRow("rounding carries into grouping") << 999.999 << "1,000.00";
        QTest::newRow("below a thousand") << 999.0 << "999.00";
    }
    void formatSum()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(FormatSum(amount), expected);
    }

    // A number typed into a field that keeps it whole (a recurring series' amount or percent) is
    // shown with every digit, as the grid writes figures: grouped, two decimals at least, the minus
    // after it, none on a number of zeros; its text reads back as the same number.
    void formatFigure_data()
    {
        QTest::addColumn<QString>("plain");   // as plainDecimalText gives it
        QTest::addColumn<QString>("expected");
        QTest::newRow("a third decimal") << "0.125" << "0.125";
        QTest::newRow("grouped, three decimals") << "1000000.004" << "1,000,000.004";
        QTest::newRow("777.777") << "777.777" << "777.777";
        QTest::newRow("whole") << "1000" << "1,000.00";
        QTest::newRow("one decimal") << "2.5" << "2.50";
        QTest::newRow("zeros past the second decimal") << "1.5000" << "1.50";
        QTest::newRow("tiny negative, minus after") << "-0.0001" << "0.0001-";
        QTest::newRow("six decimals below zero") << "-99.999999" << "99.999999-";
        QTest::newRow("a sub-agora amount") << "0.004" << "0.004";
        // Unlike FormatSum with -0.001, a minus is dropped here only when all the digits are
        // zeros; "-0.0001" keeps its own because its digits are shown in full.
        QTest::newRow("negative zero") << "-0.000" << "0.00";
        QTest::newRow("zero") << "0" << "0.00";
        QTest::newRow("leading zeros") << "000123.40" << "123.40";
        QTest::newRow("an exponent") << "-2.5e3" << "2,500.00-";
        QTest::newRow("a small exponent") << "125e-5" << "0.00125";
        // These 22 digits are more than a double can hold, so the figure has to be handled as text
        // all the way.
        QTest::newRow("the largest amount and a fraction")
            << "1000000000000.123456789" << "1,000,000,000,000.123456789";
        QTest::newRow("38 whole digits") << "1e37" << "10,000,000,000,000,000,000,000,000,000,000,000,000.00";
        // 1e37 has 38 whole digits and is written out; 1e38 has 39 and keeps its exponent form. In
        // the next row the exponent form stays too, but the minus still moves to the end.
        QTest::newRow("past 38 whole digits, as typed") << "1e38" << "1e38";
        QTest::newRow("past the decimals shown, as typed") << "-1e-61" << "1e-61-";
        // Grouped text is not the plain form that FormatFigure takes, so the answer is empty. The
        // test stops there for such a row, as there is no number to read back.
        QTest::newRow("no number") << "1,000" << "";
    }
    void formatFigure()
    {
        QFETCH(QString, plain);
        QFETCH(QString, expected);
        QCOMPARE(FormatFigure(plain), expected);
        if (expected.isEmpty())
            return;
        // plainDecimalText accepts the shown form, commas and trailing minus included. Formatting
        // its result must give the same text again, so showing and reading a figure repeatedly
        // does not change it.
        const std::optional<QString> back = plainDecimalText(expected);
        QVERIFY(back);
        QCOMPARE(FormatFigure(*back), expected);
        QCOMPARE(plainDecimalIsZero(*back), plainDecimalIsZero(plain));
        // "0.00" stands for zero alone: a small amount such as 0.004 is shown with its third
        // decimal and must not count as zero.
        QCOMPARE(plainDecimalIsZero(plain), expected == QStringLiteral("0.00"));
    }

    // A stored amount beyond the largest kept reads as a figure, every digit grouped, and one no
    // person reads as a figure (not finite, 10^18 and beyond) is left to be shown as stored.
    void beyondAmountText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2e12") << 2e12 << "2,000,000,000,000.00";
        // Near 10^12 neighbouring doubles lie about 0.0001 apart, so a single agora is still held
        // and must be shown.
        QTest::newRow("an agora above the largest") << 1000000000000.01 << "1,000,000,000,000.01";
        QTest::newRow("below zero, minus after") << -2e12 << "2,000,000,000,000.00-";
        // Above 2^52, about 4.5 * 10^15, a double holds whole numbers only, so the decimals can be
        // nothing but zeros.
        QTest::newRow("4.92e15, from the double's digits") << 4.92e15 << "4,920,000,000,000,000.00";
        QTest::newRow("just below 10^18") << 9.99e17 << "999,000,000,000,000,000.00";
        QTest::newRow("10^18") << 1e18 << "";
        QTest::newRow("1e308") << -1e308 << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    }
    void beyondAmountText()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(model::beyondAmountText(amount), expected);
    }

    // An amount in whole agorot: halves away from zero, as the grid shows it, where amount * 100
    // lands on the half (1.005 is 1.00499... as a double, and times 100 it stays below the half);
    // a figure beyond the 64 bits saturates and one that is no number gives 0, never a cast out
    // of range.
    void toAgorot_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("agorot");
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        QTest::newRow("zero") << 0.0 << qint64(0);
        // 0.625 * 100 is exactly 62.5, and the half goes away from zero to 63; the negative twin
        // goes to -63, not -62.
        QTest::newRow("0.625") << 0.625 << qint64(63);
        QTest::newRow("-0.625") << -0.625 << qint64(-63);
        QTest::newRow("0.125") << 0.125 << qint64(13);
        QTest::newRow("-0.125") << -0.125 << qint64(-13);
        QTest::newRow("700.005") << 700.005 << qint64(70001);
        QTest::newRow("700.015") << 700.015 << qint64(70002);
        QTest::newRow("1,000.005") << 1000.005 << qint64(100001);
        QTest::newRow("-1,000.005") << -1000.005 << qint64(-100001);
        QTest::newRow("2,500.625") << 2500.625 << qint64(250063);
        QTest::newRow("1.005 below the half") << 1.005 << qint64(100);
        QTest::newRow("10^12 shekels") << 1e12 << qint64(100000000000000);
        // Times 100 this is 9.2 * 10^18, just under the 64-bit limit of about 9.22 * 10^18. The
        // next row, at 10^19, is over it and is held at the limit.
        QTest::newRow("9.2e16") << 9.2e16 << qint64(9200000000000000000);
        QTest::newRow("1e17 saturates") << 1e17 << most;
        // The lower limit is -most, one above the smallest qint64, so that a saturated value can
        // change its sign without overflowing.
        QTest::newRow("-1e308 saturates") << -1e308 << -most;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << most;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    }
    void toAgorot()
    {
        QFETCH(double, amount);
        QFETCH(qint64, agorot);
        QCOMPARE(model::toAgorot(amount), agorot);
        // the grid shows these agorot
        if (std::fabs(amount) <= 1e12) {
            // Formatting the double directly and formatting its agorot must give the same text.
            // Rows over 10^12 are left out, and so is the one that is not a number, since a
            // comparison with NaN is false.
            QCOMPARE(FormatSum(amount), FormatAgorot(agorot));
            QCOMPARE(shownAgorot(amount), agorot);
        }
    }

    void sumFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("formatted") << "1,234.50" << true << 1234.5;
        QTest::newRow("formatted negative") << "1,234.50-" << true << -1234.5;
        QTest::newRow("leading minus") << "-12.5" << true << -12.5;
        QTest::newRow("plain") << "300" << true << 300.0;
        QTest::newRow("blank around") << "  42.10 " << true << 42.1;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // The minus may stand before or after the number, but not at both ends.
        QTest::newRow("two minus signs") << "-5-" << false << 0.0;
        QTest::newRow("lone minus") << "-" << false << 0.0;
        // Qt's own conversion to double accepts "inf" and "nan" as numbers, so these rows make
        // sure that neither gets through as an amount.
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
    }
    void sumFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        // Starts as the opposite of the expected answer, so the check passes only if sumFromText
        // really sets the flag, on success and on failure alike.
        bool good = !ok;
        const double v = model::sumFromText(text, &good);
        QCOMPARE(good, ok);
        QCOMPARE(v, expected);
    }

    void formatSumReadsBack_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("positive") << 1250.5;
        QTest::newRow("negative") << -98765.43;
        QTest::newRow("zero") << 0.0;
    }
    // The amounts have two decimals at most, so formatting loses nothing; one such as 0.125 would
    // come back as 0.13.
    void formatSumReadsBack()
    {
        QFETCH(double, amount);
        bool ok = false;
        QCOMPARE(model::sumFromText(FormatSum(amount), &ok), amount);
        QVERIFY(ok);
    }

    void fixString_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no apostrophe") << "שכר דירה" << "שכר דירה";
        QTest::newRow("one") << "צ'ק" << "צ`ק";
        QTest::newRow("three") << "'a'b'" << "`a`b`";
        QTest::newRow("only apostrophes") << "''" << "``";
        QTest::newRow("double quote untouched") << "מע\"מ" << "מע\"מ";
        QTest::newRow("empty") << "" << "";
    }
    void fixString()
    {
        QFETCH(QString, in);
        QFETCH(QString, expected);
        const QString out = model::fixString(in);
        QCOMPARE(out, expected);
        // One character replaces one character, so the length must not change; doubling the
        // apostrophe, as SQL escaping does, would fail here.
        QCOMPARE(out.size(), in.size());
        QVERIFY(!out.contains('\''));
    }

    void traceLines()
    {
        QTemporaryDir logs;
        // The log folder is named before tracing is turned on, so the lines land in the temporary
        // folder, which is removed when the slot ends.
        qputenv("DUNMAR_LOG_DIR", logs.path().toUtf8());
        model::setTraceEnabled(true);
        model::fixString("צ'ק");
        TrimType("מזומן  (הכנסות)");
        // Turned off before the log is read, so that the slots that follow do not go on tracing.
        model::setTraceEnabled(false);
        QFile f(model::traceFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        const QStringList expected = {
            "*** fixString: <<<< starting",
            "*** fixString: changed: 1 apostrophes",
            "*** fixString: >>>> finished",
            "*** TrimType: inputStr: -->מזומן  (הכנסות)<--",
            "*** TrimType: TrimType: -->מזומן<--",
        };
        QVERIFY(!log.contains(QStringLiteral("צ'ק")));   // a reference's text is never traced
        // Each search starts where the last match ended. The lines must therefore appear in this
        // order, though other text may stand between them, and one line cannot serve for two.
        qsizetype from = 0;
        for (const QString& line : expected) {
            const qsizetype at = log.indexOf(line, from);
            QVERIFY2(at >= 0, qPrintable(line));
            from = at + line.size();
        }
    }

    void trimEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("type list entry") << "מזומן      (הכנסות)" << "מזומן" << "מזומן      (הכנסות)";
        QTest::newRow("blanks around") << "  ירוק  " << "ירוק" << "ירוק";
        QTest::newRow("no parenthesis") << " העברה " << "העברה" << "העברה";
        // TrimType keeps what stands before the parenthesis, which is nothing here, while the two
        // other functions leave the entry whole.
        QTest::newRow("parenthesis first") << "(הוצאות)" << "" << "(הוצאות)";
        QTest::newRow("empty") << "" << "" << "";
    }
    void trimEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, type);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimType(entry), type);
        // TrimColor and TrimJump only remove blanks at the ends: the run of blanks inside "מזומן
        // (הכנסות)" survives, along with the parenthesis.
        QCOMPARE(TrimColor(entry), trimmed);
        QCOMPARE(TrimJump(entry), trimmed);
    }
};

QTEST_MAIN(tst_formats)
#include "tst_formats.moc"
