// Sums of agorot past 64 bits: exact where 128 bits hold them, "beyond" past that (and staying
// so), their texts in agorot and in whole shekels, what the SQL aggregate hands over, and figures
// converted by a factor in exact arithmetic, rounded once.
#include "model/AgorotSum.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace model;

namespace {
using Wide = AgorotSum::Wide;
// Amounts are built as AgorotSum values from 64-bit terms, from 128-bit figures or from SQL
// variants, and checked mostly through their formatted texts. The cases sit on both sides of the
// limits, so a sum that wrapped or was rounded twice would give another text. Data rows hold
// 64-bit values only; larger figures are composed inside the tests. Conversion is checked by its
// rounded agorot and, separately, by whole shekels taken from the exact fraction.
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
// 92,234 lines of 10^12 shekels
constexpr Wide kLinesOfTheLargest = Wide(92'234) * 100'000'000'000'000LL;
// All bits but the sign bit, 2^127 - 1, the largest value of the signed 128-bit type.
const Wide kMax128 = ~(Wide(1) << 127);

QString shown(AgorotSum s)
{
    return FormatAgorotSum(s);
}
} // namespace

class tst_agorotsum : public QObject {
    Q_OBJECT
private slots:
    // Runs before the first test and replaces the process-wide default locale, so that code
    // formatting through it does not follow the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void sums_data()
    {
        QTest::addColumn<QList<qint64>>("terms");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<bool>("fits64");
        QTest::newRow("small") << QList<qint64>{100, -30, 5} << "0.75" << true;
        QTest::newRow("64 bits exactly") << QList<qint64>{kMax64} << "92,233,720,368,547,758.07" << true;
        QTest::newRow("one agora past 64 bits") << QList<qint64>{kMax64, 1} << "92,233,720,368,547,758.08" << false;
        QTest::newRow("below the 64 bits") << QList<qint64>{-kMax64, -2} << "92,233,720,368,547,758.09-" << false;
        // The running total leaves 64 bits after the second term and ends at 0, so narrow() must
        // judge the value reached, not the way there.
        QTest::newRow("past and back") << QList<qint64>{kMax64, kMax64, -kMax64, -kMax64} << "0.00" << true;
        QList<qint64> largest(92'234, 100'000'000'000'000LL);
        QTest::newRow("92,234 of the largest amount") << largest << "92,234,000,000,000,000.00" << false;
    }
    void sums()
    {
        QFETCH(QList<qint64>, terms);
        QFETCH(QString, sum);
        QFETCH(bool, fits64);
        AgorotSum s;
        for (qint64 t : terms)
            s += t;
        QCOMPARE(shown(s), sum);
        QCOMPARE(s.narrow().has_value(), fits64);
        QVERIFY(!s.isBeyond());
        // Subtracting the same terms from zero must give the negated sum, which ties operator-= to
        // the unary minus for totals past 64 bits too.
        AgorotSum negated;
        for (qint64 t : terms)
            negated -= t;
        QCOMPARE(negated, -s);
    }

    // Past 128 bits a sum is beyond: it stays so whatever comes after, and never shows a number.
    void beyondStaysBeyond()
    {
        const AgorotSum top = AgorotSum::ofWide(kMax128);
        QCOMPARE(shown(top), QStringLiteral("1,701,411,834,604,692,317,316,873,037,158,841,057.27"));
        const AgorotSum past = top + AgorotSum(1);
        QVERIFY(past.isBeyond());
        // By arithmetic this difference would fit in 128 bits again, so it shows that the state is
        // kept and not worked out anew.
        QVERIFY((past - AgorotSum(kMax64)).isBeyond());
        QVERIFY((-past).isBeyond());
        QVERIFY((AgorotSum(5) + past).isBeyond());
        // The lowest 128-bit value is -kMax128 - 1, so subtracting 2 goes exactly one below it.
        QVERIFY((AgorotSum::ofWide(-kMax128) - AgorotSum(2)).isBeyond());
        QVERIFY(!past.narrow());
        QCOMPARE(shown(past), kBeyondText);
        QCOMPARE(FormatShekelSum(past), kBeyondText);
        // With an empty text the comparisons above would also accept a figure shown as nothing.
        QVERIFY(!kBeyondText.isEmpty());
    }

    void shekels_data()
    {
        QTest::addColumn<qint64>("high");   // agorot = high * 10^14 + low
        QTest::addColumn<qint64>("low");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("before");
        // -40 agorot round to zero shekels. The sign is then still shown when it stands after the
        // number, but not when it stands before it.
        QTest::newRow("less than a half below zero") << qint64(0) << qint64(-40) << "0-" << "0";
        QTest::newRow("a half below zero") << qint64(0) << qint64(-50) << "1-" << "-1";
        QTest::newRow("grouped") << qint64(0) << qint64(-104650) << "1,047-" << "-1,047";
        QTest::newRow("the largest of 64 bits") << qint64(92'233) << qint64(72'036'854'775'807)
                                                << "92,233,720,368,547,758" << "92,233,720,368,547,758";
        QTest::newRow("past 64 bits") << qint64(92'234) << qint64(0) << "92,234,000,000,000,000"
                                      << "92,234,000,000,000,000";
        QTest::newRow("past 64 bits, a half up") << qint64(92'234) << qint64(50) << "92,234,000,000,000,001"
                                                 << "92,234,000,000,000,001";
        // Both parts carry the minus, as they are added: -92,234 * 10^14 - 49 agorot, where the 49
        // is under half a shekel and drops out.
        QTest::newRow("past 64 bits below zero") << qint64(-92'234) << qint64(-49) << "92,234,000,000,000,000-"
                                                 << "-92,234,000,000,000,000";
    }
    void shekels()
    {
        QFETCH(qint64, high);
        QFETCH(qint64, low);
        QFETCH(QString, after);
        QFETCH(QString, before);
        // The widening comes before the multiplication, since 92,234 * 10^14 is already past 64
        // bits.
        const AgorotSum s = AgorotSum::ofWide(Wide(high) * 100'000'000'000'000LL + low);
        QCOMPARE(FormatShekelSum(s, MinusPlace::After), after);
        QCOMPARE(FormatShekelSum(s, MinusPlace::Before), before);
    }

    void fromSql_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("sum");
        // An SQL sum over no rows is null, and it has to count as zero.
        QTest::newRow("no lines") << QVariant() << "0.00";
        QTest::newRow("an integer") << QVariant(qint64(-12345)) << "123.45-";
        QTest::newRow("digits past 64 bits") << QVariant(QStringLiteral("9223400000000000000"))
                                             << "92,234,000,000,000,000.00";
        QTest::newRow("digits below 64 bits") << QVariant(QStringLiteral("-9223400000000000001"))
                                              << "92,234,000,000,000,000.01-";
        QTest::newRow("past 128 bits") << QVariant(QStringLiteral("beyond")) << kBeyondText;
    }
    void fromSql()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, sum);
        QCOMPARE(shown(AgorotSum::fromSql(value)), sum);
    }

    // The factor as typed (3.7 is 37/10), times or divided into the exact figure; the agorot and
    // the whole shekels each rounded once, halves away from zero.
    void conversion_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<qint64>("agorot");
        QTest::addColumn<qint64>("converted");   // to the nearest agora
        QTest::addColumn<QString>("shekels");    // to the nearest shekel, from the exact figure
        // The sign of the factor picks the operation: 0 leaves the figure alone, a positive one
        // multiplies and a negative one divides by its magnitude.
        QTest::newRow("none") << 0.0 << qint64(1783349) << qint64(1783349) << "17,833";
        QTest::newRow("times 3.7") << 3.7 << qint64(8'032'548'185'581) << qint64(29'720'428'286'650)
                                   << "297,204,282,866";
        // Shows why shekels come from the exact figure: 1,783,349 / 3 is 594,449.67 agorot, or
        // 5,944.4967 shekels, which gives 5,944. Rounding to 594,450 agorot first would make it
        // 5,944.50 and then 5,945.
        QTest::newRow("divided by 3") << -3.0 << qint64(1'783'349) << qint64(594'450) << "5,944";
        QTest::newRow("divided by 2, a half below zero") << -2.0 << qint64(-4'105'499) << qint64(-2'052'750)
                                                         << "20,527-";
        QTest::newRow("divided by 3.5") << -3.5 << qint64(100) << qint64(29) << "0";
        QTest::newRow("times 2.5, a half") << 2.5 << qint64(3) << qint64(8) << "0";
        QTest::newRow("times 0.0001") << 0.0001 << qint64(5'000'000) << qint64(500) << "5";
    }
    void conversion()
    {
        QFETCH(double, factor);
        QFETCH(qint64, agorot);
        QFETCH(qint64, converted);
        QFETCH(QString, shekels);
        const ConversionFactor f(factor);
        QCOMPARE(f.isNone(), factor == 0);
        QCOMPARE(f.agorot(agorot), AgorotSum(converted));
        // Multiplying the denominator by 100 turns agorot into shekels within the single division,
        // so there is one rounding. The whole shekels are multiplied by 100 again below because
        // FormatShekelSum takes agorot, and no fraction is left for it to round.
        const AgorotSum whole = roundedQuotient(f.numerator(agorot), f.denominator() * 100);
        QCOMPARE(FormatShekelSum(AgorotSum::ofWide(whole.wide() * 100)), shekels);
    }

    // A converted figure past 128 bits is beyond, not wrapped.
    void conversionBeyond()
    {
        // The first product is about 9.2 * 10^48, far past the limit of about 1.7 * 10^38. The
        // second, 2 * 10^30 agorot, fits and must come out exact, so a large factor alone does not
        // make a figure beyond.
        const ConversionFactor f(1e30);
        QVERIFY(f.agorot(AgorotSum::ofWide(kLinesOfTheLargest)).isBeyond());
        QCOMPARE(FormatAgorotSum(f.agorot(AgorotSum(2))), QStringLiteral("20,000,000,000,000,000,000,000,000,000.00"));
    }
};

QTEST_MAIN(tst_agorotsum)
#include "tst_agorotsum.moc"
