// A stored amount in whole agorot, rounded from its decimal digits: the digits of a double's
// shortest text, or those of an amount written as text; halves away from zero, never amount * 100.
#include "platform/StoredAmount.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

using platform::amountAgorot;
using platform::decimalAgorot;

namespace {
// Checks the rounding of shekel amounts to whole agorot, from a double through amountAgorot and
// from text through decimalAgorot. Two tables hold chosen edge cases, with an empty optional
// expected for whatever is refused. A third test generates many typed amounts, works out each
// result by integer arithmetic, and requires both functions to agree with it.
constexpr qint64 kLargest = platform::kMaxAmountAgorot;
const std::optional<qint64> none;
}

class tst_storedamount : public QObject {
    Q_OBJECT

private slots:
    void doubles_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<std::optional<qint64>>("agorot");
        const auto kept = [](qint64 a) { return std::optional<qint64>(a); };
        // halves the double holds just below the half (1.005 is 1.00499...) or just above it
        QTest::newRow("1.005") << 1.005 << kept(101);
        // Worked from the digits, 0.285 is 28.5 agorot, and the half goes up to 29.
        QTest::newRow("0.285") << 0.285 << kept(29);
        QTest::newRow("2.675") << 2.675 << kept(268);
        QTest::newRow("250.505") << 250.505 << kept(25051);
        QTest::newRow("1,000.005") << 1000.005 << kept(100001);
        // 0.625 is exact in binary, so this is a true half: 62.5 becomes 63, and -62.5 becomes -63
        // in the next row. Rounding halves to even would give 62.
        QTest::newRow("0.625") << 0.625 << kept(63);
        QTest::newRow("-0.625") << -0.625 << kept(-63);
        // The sum's shortest text is 0.30000000000000004; the digits far behind the point must not
        // disturb the 30.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << kept(30);
        // near 10^12, where amount * 100 carries ...49 up to the next agora
        QTest::newRow("777,239,042,415.5549") << 777239042415.5549 << kept(77723904241555);
        // The part after the point is 80.49 agorot, which rounds to 80; being negative does not
        // push it further from zero.
        QTest::newRow("-901,234,567,899.8049") << -901234567899.8049 << kept(-90123456789980);
        // 99.5 agorot round up to 100 and carry through all the nines to exactly 10^12 shekels,
        // which is still kept.
        QTest::newRow("999,999,999,999.995") << 999999999999.995 << kept(kLargest);
        // below half an agora: zero, without a sign
        QTest::newRow("1e-7") << 1e-7 << kept(0);
        QTest::newRow("-0.004") << -0.004 << kept(0);
        QTest::newRow("minus zero") << -0.0 << kept(0);
        QTest::newRow("zero") << 0.0 << kept(0);
        QTest::newRow("whole") << 12.0 << kept(1200);
        // the largest amount kept, 10^12 shekels either way from zero
        QTest::newRow("10^12") << 1e12 << kept(kLargest);
        QTest::newRow("-10^12") << -1e12 << kept(-kLargest);
        // Doubles near 10^12 lie about 0.0001 apart, so the added 0.004 survives. The limit
        // applies to the rounded amount: 0.4 of an agora rounds away and the result is kept, while
        // the 0.01 in the next row is a whole agora too many.
        QTest::newRow("10^12 and less than half an agora") << 1e12 + 0.004 << kept(kLargest);
        QTest::newRow("10^12 and an agora") << 1e12 + 0.01 << none;
        QTest::newRow("-10^12 and an agora") << -1e12 - 0.01 << none;
        QTest::newRow("10^12 and a shekel") << 1e12 + 1 << none;
        QTest::newRow("1e17") << 1e17 << none;
        QTest::newRow("-1e308") << -1e308 << none;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << none;
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << none;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << none;
    }
    void doubles()
    {
        QFETCH(double, amount);
        QFETCH(std::optional<qint64>, agorot);
        QCOMPARE(amountAgorot(amount), agorot);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("agorot");
        const auto kept = [](qint64 a) { return std::optional<qint64>(a); };
        QTest::newRow("1.005") << "1.005" << kept(101);
        QTest::newRow("-1.005") << "-1.005" << kept(-101);
        QTest::newRow("plus sign") << "+2.675" << kept(268);
        // As a double this would be the same number as 1.005 and give 101. Read as text, its
        // digits stay below the half and give 100.
        QTest::newRow("just below the half") << "1.0049999999999999999" << kept(100);
        QTest::newRow("point first") << ".5" << kept(50);
        QTest::newRow("point last") << "7." << kept(700);
        QTest::newRow("exponent") << "1.5E+03" << kept(150000);
        // 0.005 shekels are exactly half an agora and round up to 1; the next row's 0.49999 of an
        // agora rounds to 0.
        QTest::newRow("half an agora by exponent") << "5e-3" << kept(1);
        QTest::newRow("below half an agora by exponent") << "4.9999e-3" << kept(0);
        QTest::newRow("1e-07") << "1e-07" << kept(0);
        QTest::newRow("-0.004") << "-0.004" << kept(0);
        // Leading zeros add nothing to the size, so a long text may still hold a small amount.
        QTest::newRow("zeros in front") << "0000000000000000000012.34" << kept(1234);
        // Zero stays zero whatever the exponent, so a huge exponent alone is no reason to refuse a
        // text.
        QTest::newRow("zero, huge exponent") << "0e999999" << kept(0);
        QTest::newRow("the largest") << "1e12" << kept(kLargest);
        QTest::newRow("rounds down to the largest") << "1000000000000.004" << kept(kLargest);
        // The half rounds up to one agora more than the largest, so the amount is refused although
        // its whole part is within the limit.
        QTest::newRow("rounds up past the largest") << "1000000000000.005" << none;
        QTest::newRow("an agora past minus the largest") << "-1000000000000.01" << none;
        QTest::newRow("1e13") << "1e13" << none;
        QTest::newRow("twenty digits") << "12345678901234567890" << none;
        // The exponent itself is too large for a 64-bit integer; the text must be refused, not
        // read with a wrapped exponent.
        QTest::newRow("exponent beyond counting") << "1e99999999999999999999" << none;
        // From here on the texts are malformed. The whole text has to be a number: a valid
        // beginning, as in "1e5x" or "12-", is not enough, and neither blanks nor group commas are
        // skipped.
        QTest::newRow("empty") << "" << none;
        QTest::newRow("sign only") << "-" << none;
        QTest::newRow("point only") << "." << none;
        QTest::newRow("exponent only") << "e5" << none;
        QTest::newRow("exponent without digits") << "1e" << none;
        QTest::newRow("exponent sign without digits") << "1e+" << none;
        QTest::newRow("two points") << "1.2.3" << none;
        QTest::newRow("minus last") << "12-" << none;
        QTest::newRow("blank") << " 1" << none;
        QTest::newRow("group comma") << "1,000" << none;
        QTest::newRow("letters after") << "1e5x" << none;
        QTest::newRow("word") << "abc" << none;
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, agorot);
        // Kept in a named variable because the string_view below only points into its bytes.
        const QByteArray latin1 = text.toLatin1();
        QCOMPARE(decimalAgorot(std::string_view(latin1.constData(), size_t(latin1.size()))), agorot);
    }

    // Amounts as typed, with up to 15 significant digits and a third or fourth decimal: the
    // double each is stored in reads back as the agorot of the typed digits, found here by
    // integer arithmetic on the typed number.
    void typedDigitsSurviveTheDouble_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::newRow("three decimals") << 3;
        QTest::newRow("four decimals") << 4;
    }
    void typedDigitsSurviveTheDouble()
    {
        QFETCH(int, decimals);
        // A fixed seed, different for each number of decimals, makes every run test the same
        // amounts, so a failure can be repeated.
        QRandomGenerator random(20240101u + quint32(decimals));
        const qint64 scale = decimals == 3 ? 1000 : 10000;
        // How many units of the last typed decimal make one agora: 10 with three decimals, 100
        // with four.
        const qint64 toAgora = scale / 100;
        for (int i = 0; i < 200000; ++i) {
            // up to 12 (11) whole digits, spread over every size
            const int wholeDigits = 1 + int(random.bounded(15 - decimals));
            qint64 limit = 1;
            for (int k = 0; k < wholeDigits; ++k)
                limit *= 10;
            // Staying below 10^12 keeps the expected result within the limit: even
            // 999999999999.995 only rounds up to the largest amount.
            const qint64 whole = qint64(random.bounded(quint64(limit)));
            const qint64 fraction = qint64(random.bounded(quint64(scale)));
            const bool negative = random.bounded(2) == 1;
            const qint64 units = whole * scale + fraction;
            // For 1.005, units is 1005: 1005 / 10 is 100, the remainder 5 doubled reaches 10, and
            // the result is 101. For 1.0049, units is 10049: the remainder 49 doubled is 98, below
            // 100, and the result stays 100.
            qint64 expected = units / toAgora + (units % toAgora * 2 >= toAgora ? 1 : 0);
            // The sign is applied after rounding, so halves move away from zero on both sides.
            if (negative)
                expected = -expected;
            // Adding scale and cutting off the first digit keeps the fraction's leading zeros: a
            // fraction of 5 with scale 1000 becomes "1005", then "005".
            const std::string typed = (negative ? "-" : "") + std::to_string(whole) + '.'
                                      + std::to_string(scale + fraction).substr(1);
            const double stored = std::strtod(typed.c_str(), nullptr);
            // The typed text is the message, so a failure names the amount that caused it.
            QVERIFY2(amountAgorot(stored) == std::optional<qint64>(expected), typed.c_str());
            QVERIFY2(decimalAgorot(typed) == std::optional<qint64>(expected), typed.c_str());
        }
    }
};

QTEST_MAIN(tst_storedamount)
#include "tst_storedamount.moc"
