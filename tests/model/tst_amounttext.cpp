// Typed amounts read from their decimal digits into whole agorot, and the largest amount kept.
#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/Money.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace model;

// Feeds typed and displayed amount texts to the parsing functions and compares the agorot, plain
// text, value or refusal they give back. Qt Test runs a function once for each row its _data
// partner adds, so a new case is normally one more row. The functions under test take no locale:
// checks that need one pass it through QLocale::setDefault, which is process-wide state, so it has
// to be set before the call and put back afterwards. One check goes the other way round,
// formatting agorot first and reading the result back.
class tst_amounttext : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }
    // Runs after each row as well as after each plain test, also when a comparison failed. Without
    // it a German or Arabic row would leave its separators to messageNamesTheField and
    // valueOrRefusal, which set no locale and expect comma groups.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void typedAmounts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<AmountVerdict>("verdict");
        QTest::addColumn<qint64>("agorot");
        const QLocale he(QLocale::Hebrew, QLocale::Israel);
        const auto A = AmountVerdict::Accepted, N = AmountVerdict::NotANumber,
                   L = AmountVerdict::TooLarge;
        // Halves of an agora that the nearest double holds below the half (1.005 is
        // 1.00499999999999989...) round up, as a person rounds them.
        QTest::newRow("1.005") << he << "1.005" << A << qint64(101);
        QTest::newRow("2.675") << he << "2.675" << A << qint64(268);
        QTest::newRow("-1.005") << he << "-1.005" << A << qint64(-101);
        QTest::newRow("grid form, minus last") << he << "1,234.505-" << A << qint64(-123451);
        // 0.125 is exact in binary, so 12.5 agorot is a true half; rounding halves to even would
        // give 12.
        QTest::newRow("0.125") << he << "0.125" << A << qint64(13);
        // This text and 1.005 have the same nearest double, yet they must give 100 and 101, so the
        // rounding has to work on the digits.
        QTest::newRow("below half an agora") << he << "1.0049999999999999999" << A << qint64(100);
        QTest::newRow("a negative that rounds to zero") << he << "-0.004" << A << qint64(0);
        QTest::newRow("exponent") << he << "1.5e-2" << A << qint64(2);
        QTest::newRow("capital exponent") << he << "12E3" << A << qint64(1200000);
        QTest::newRow("blanks around") << he << "  42.10 " << A << qint64(4210);
        QTest::newRow("point first") << he << ".5" << A << qint64(50);
        QTest::newRow("many zeros in front") << he << "0000000000000000000012.34" << A << qint64(1234);
        // The largest amount kept is 10^12 shekels, either way from zero.
        QTest::newRow("the largest") << he << "1000000000000" << A << qint64(100000000000000);
        QTest::newRow("the largest, grouped and negative") << he << "1,000,000,000,000.00-" << A
                                                           << qint64(-100000000000000);
        // The limit is applied after rounding: 100000000000000.4 agorot come down to the limit and
        // are kept, while the .5 of the next row goes up one agora past it.
        QTest::newRow("rounds down to the largest") << he << "1000000000000.004" << A
                                                    << qint64(100000000000000);
        QTest::newRow("rounds up past the largest") << he << "1000000000000.005" << L << qint64(0);
        QTest::newRow("an agora above") << he << "-1000000000000.01" << L << qint64(0);
        // 10^17 shekels fit in a qint64 but their 10^19 agorot do not, so the size has to be
        // judged before the result is put in 64 bits.
        QTest::newRow("1e17") << he << "1e17" << L << qint64(0);
        QTest::newRow("1e21") << he << "1e21" << L << qint64(0);
        QTest::newRow("1e308") << he << "1e308" << L << qint64(0);
        // Beyond even a double, yet the verdict is TooLarge and not NotANumber; the body makes an
        // exception for this row when it asks sumFromText.
        QTest::newRow("beyond a double") << he << "1e999" << L << qint64(0);
        QTest::newRow("twenty digits") << he << "12345678901234567890" << L << qint64(0);
        QTest::newRow("letters") << he << "12a" << N << qint64(0);
        QTest::newRow("inf") << he << "inf" << N << qint64(0);
        QTest::newRow("nan") << he << "nan" << N << qint64(0);
        QTest::newRow("empty") << he << "" << N << qint64(0);
        QTest::newRow("two minus signs") << he << "-5-" << N << qint64(0);
        // The typographic minus (U+2212) is a minus at either end, as "-" is.
        QTest::newRow("typographic minus first") << he << QStringLiteral("\u22125") << A << qint64(-500);
        QTest::newRow("typographic minus last") << he << QStringLiteral("5\u2212") << A << qint64(-500);
        QTest::newRow("typographic minus last, grid form") << he << QStringLiteral("1,234.505\u2212") << A
                                                           << qint64(-123451);
        QTest::newRow("typographic minus at both ends") << he << QStringLiteral("\u22125\u2212") << N << qint64(0);
        QTest::newRow("both minus signs at one end") << he << QStringLiteral("5-\u2212") << N << qint64(0);
        QTest::newRow("typographic minus and plus") << he << QStringLiteral("+5\u2212") << N << qint64(0);
        // A plus is a sign too, at either end.
        QTest::newRow("plus first") << he << "+5" << A << qint64(500);
        QTest::newRow("plus last, grouped") << he << "1,234.505+" << A << qint64(123451);
        QTest::newRow("plus, exponent with its own sign") << he << "+1.5e+2" << A << qint64(15000);
        QTest::newRow("plus and minus") << he << "+5-" << N << qint64(0);
        QTest::newRow("minus and plus") << he << "-5+" << N << qint64(0);
        QTest::newRow("two plus signs") << he << "++5" << N << qint64(0);
        QTest::newRow("a lone plus") << he << "+" << N << qint64(0);
        // The system's own separators and digits, as the grid shows its amounts there.
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("German") << de << "1.234,505-" << A << qint64(-123451);
        // The point is the German group mark, but the four digits before it do not fit groups of
        // three, and the text is read the plain way as 1234.505 shekels, not 1,234,505.
        QTest::newRow("German, plain form") << de << "1234.505" << A << qint64(123451);
        QTest::newRow("Indian grouping") << QLocale(QLocale::Hindi, QLocale::India) << "12,34,567.005"
                                         << A << qint64(123456701);
        QTest::newRow("Arabic-Indic digits") << QLocale(QLocale::Arabic, QLocale::Egypt)
                                             << QStringLiteral("١٢٣٫٤٥٥") << A << qint64(12346);
        QTest::newRow("French blank grouping") << QLocale(QLocale::French, QLocale::France)
                                               << "1 234,505" << A << qint64(123451);
    }
    void typedAmounts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(AmountVerdict, verdict);
        QFETCH(qint64, agorot);
        // Has to come before the read, since readTypedAmount gets just the text and takes the
        // separators and digits from the default locale.
        QLocale::setDefault(locale);
        const TypedAmount a = readTypedAmount(typed);
        QCOMPARE(a.verdict, verdict);
        if (verdict == AmountVerdict::Accepted)
            QCOMPARE(a.agorot, agorot);
        // What the grid reads back from a text is a number exactly when a typed amount is one.
        bool number = false;
        sumFromText(typed, &number);
        QCOMPARE(number, verdict != AmountVerdict::NotANumber && std::isfinite(typed.toDouble()));
    }

    // The number typed as the digits typed (a recurring series grows from them): the system's
    // separators and digits written the plain way, the minus first.
    void typedDecimalTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("plain");   // null: no number
        const QLocale he(QLocale::Hebrew, QLocale::Israel);
        QTest::newRow("three decimals") << he << "777.777" << "777.777";
        QTest::newRow("grouped") << he << "988,256,223.443" << "988256223.443";
        QTest::newRow("grid form, minus last") << he << "1,234.505-" << "-1234.505";
        // a field drawing a negative figure as the grid does starts with a right-to-left mark
        QTest::newRow("grid form after a right-to-left mark") << he << QStringLiteral("\u200F0.0001-") << "-0.0001";
        // Marks are dropped wherever they stand: without the one in the middle, 12 and 3.5 join to
        // give -123.5.
        QTest::newRow("right-to-left mark, then edited") << he << QStringLiteral("\u200F-12\u200F3.5") << "-123.5";
        QTest::newRow("a mark between the minus and the digits") << he << QStringLiteral("7\u2069-") << "-7";
        QTest::newRow("fifteen digits") << he << "-33.3333333333333" << "-33.3333333333333";
        // A double keeps about 17 significant digits and would lose the last 1, so the digits have
        // to be carried over as text.
        QTest::newRow("more digits than a double keeps") << he << "0.10000000000000000001" << "0.10000000000000000001";
        QTest::newRow("exponent") << he << "1.5e-2" << "1.5e-2";
        QTest::newRow("plus last") << he << "1,234.505+" << "1234.505";
        QTest::newRow("typographic minus last") << he << QStringLiteral("1,234.505\u2212") << "-1234.505";
        QTest::newRow("letters") << he << "12a" << QString();
        QTest::newRow("beyond a double") << he << "1e999" << QString();
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "1.234,505-" << "-1234.505";
        QTest::newRow("Arabic-Indic digits") << QLocale(QLocale::Arabic, QLocale::Egypt) << QStringLiteral("١٢٣٫٤٥٥")
                                             << "123.455";
    }
    void typedDecimalTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(QString, plain);
        QLocale::setDefault(locale);
        QCOMPARE(plainDecimalText(typed).value_or(QString()), plain);
        // QString's == treats a null and an empty string as equal, so the comparison above would
        // accept an empty text where no number is expected; has_value tells the two apart.
        QCOMPARE(plainDecimalText(typed).has_value(), !plain.isNull());
    }

    // Every amount the grid shows reads back as the agorot it shows.
    void shownAmountsReadBack_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Hebrew") << QLocale(QLocale::Hebrew, QLocale::Israel);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland);
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("Hindi") << QLocale(QLocale::Hindi, QLocale::India);
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("C") << QLocale::c();
    }
    void shownAmountsReadBack()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        for (qint64 agorot : {qint64(0), qint64(1), qint64(-1), qint64(50), qint64(123450),
                              qint64(-987654321), qint64(99999999999999), qint64(-100000000000000)}) {
            // FormatSum and readTypedAmount both follow the default locale, so each checks the
            // other: grouping, decimal mark, digits and the place of the minus have to agree.
            const QString shown = FormatSum(fromAgorot(agorot));
            const TypedAmount a = readTypedAmount(shown);
            QCOMPARE(a.verdict, AmountVerdict::Accepted);
            QCOMPARE(a.agorot, agorot);
        }
    }

    void messageNamesTheField()
    {
        const QString m = amountTooLargeMessage(QStringLiteral("בשדה ההכנסה"));
        QVERIFY2(m.startsWith(QStringLiteral("הסכום בשדה ההכנסה גדול מדי")), qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("1,000,000,000,000.00")), qPrintable(m));
    }

    // A typed amount as its value or its refusal, as the entry fields take it.
    void valueOrRefusal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<AmountVerdict>("verdict");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("an amount") << "1,234.565-" << AmountVerdict::Accepted << -1234.57 << "";
        QTest::newRow("below an agora") << "0.004" << AmountVerdict::Accepted << 0.0 << "";
        QTest::newRow("letters") << "12a" << AmountVerdict::NotANumber << 0.0 << "אינו מספר";
        QTest::newRow("empty") << "" << AmountVerdict::NotANumber << 0.0 << "אינו מספר";
        // 1e13 shekels are ten times the limit. The figure in the message stands between U+2066
        // and U+2069, which keep its digits and commas in left-to-right order inside the Hebrew
        // sentence.
        QTest::newRow("too large")
            << "1e13" << AmountVerdict::TooLarge << 0.0
            << "הסכום בטור ההכנסה גדול מדי: התוכנה שומרת סכומים עד \u20661,000,000,000,000.00\u2069";
    }
    void valueOrRefusal()
    {
        QFETCH(QString, typed);
        QFETCH(AmountVerdict, verdict);
        // Both phrases go in on every call and the verdict decides which is used: the first is
        // returned whole for a text that is no number, the second is built into the too-large
        // message.
        const AmountReading r =
            readAmountOrRefusal(typed, QStringLiteral("אינו מספר"), QStringLiteral("בטור ההכנסה"));
        QCOMPARE(r.verdict, verdict);
        QCOMPARE(r.accepted(), verdict == AmountVerdict::Accepted);
        // QTEST fetches the expected value from the named column itself, which is why these two
        // columns have no QFETCH above.
        QTEST(r.value, "value");
        QTEST(r.refusal, "refusal");
    }
};

QTEST_MAIN(tst_amounttext)
#include "tst_amounttext.moc"
