// FormatSum in the locales a user may run: whatever way it writes the digits, the text is the
// locale's own two-decimal form of the rounded amount, with "-" after a negative amount; and
// shownAgorot gives the agorot of that text, the same in every locale.
#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/Money.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace model;

class tst_formatsum_locales : public QObject {
    Q_OBJECT

    static constexpr double kAmounts[] = {0,       0.004,     0.005,      -0.001,         1.005,
                                          12.345,  999.995,   1000,       -1234.5,        12345.67,
                                          1e6,     -9876543.21, 123456789012.34, 9999999999999.99,
                                          1e13,    -2.5e15,   1e20,       0.125,          -0.0};

private slots:
    void cleanup() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void matchesLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        const QList<QPair<const char*, QLocale>> locales{
            {"Hebrew", QLocale(QLocale::Hebrew, QLocale::Israel)},
            {"English", QLocale(QLocale::English, QLocale::UnitedStates)},
            {"German", QLocale(QLocale::German, QLocale::Germany)},          // 1.234,50
            {"French", QLocale(QLocale::French, QLocale::France)},          // narrow no-break space
            {"Swiss German", QLocale(QLocale::German, QLocale::Switzerland)}, // apostrophe grouping
            {"Spanish", QLocale(QLocale::Spanish, QLocale::Spain)},         // 1234 not grouped
            {"Hindi", QLocale(QLocale::Hindi, QLocale::India)},             // 12,34,567
            {"Arabic", QLocale(QLocale::Arabic, QLocale::Egypt)},           // Arabic-Indic digits
            {"C", QLocale::c()},
        };
        for (const auto& [name, loc] : locales)
            QTest::newRow(name) << loc;
    }
    void matchesLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        QLocale reference = locale;
        reference.setNumberOptions(QLocale::DefaultNumberOptions);
        for (double a : kAmounts) {
            QString expected = reference.toString(std::round(std::fabs(a) * 100.0) / 100.0, 'f', 2);
            if (a < 0)
                expected += QLatin1Char('-');
            QCOMPARE(FormatSum(a), expected);
        }
    }

    // The agorot an amount shows as, the same in every locale: the rounded cents of the text
    // FormatSum writes (halves away from zero, as the double holds them).
    void shownAgorotInEveryLocale_data() { matchesLocale_data(); }
    void shownAgorotInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const QList<QPair<double, qint64>> shown{
            {0, 0},
            {-0.0, 0},
            {0.004, 0},
            {0.005, 1},
            {-0.001, 0},
            {0.125, 13},
            {1.005, 100},            // the double is a hair below 1.005
            {12.345, 1235},
            {999.995, 100000},
            {1000, 100000},
            {-1234.5, -123450},
            {12345.67, 1234567},
            {1e6, 100000000},
            {-9876543.21, -987654321},
            {123456789012.34, 12345678901234},
            {9999999999999.99, 999999999999999},
            {1e13, 1000000000000000},
            {-2.5e15, -250000000000000000},
        };
        for (const auto& [amount, agorot] : shown)
            QVERIFY2(shownAgorot(amount) == agorot,
                     qPrintable(QString::number(amount, 'g', 17) + QStringLiteral(" shows as ")
                                + QString::number(shownAgorot(amount))));
    }

    // An amount of more agorot than a double holds exactly keeps every digit in every locale.
    void agorotBeyondADoubleKeepEveryDigit_data() { matchesLocale_data(); }
    void agorotBeyondADoubleKeepEveryDigit()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const QString shown = FormatAgorot(9007199254740993);   // 2^53 + 1
        QString digits;
        for (const QChar c : shown)
            if (c.isDigit())
                digits += QChar(u'0' + c.digitValue());
        QVERIFY2(digits == QLatin1String("9007199254740993"), qPrintable(shown));
        QVERIFY2(shown.endsWith(locale.decimalPoint() + locale.toString(9) + locale.toString(3)), qPrintable(shown));
    }

    // A typed figure with every digit (FormatFigure) is written as FormatSum writes the same
    // amount up to the decimals FormatSum drops, and a field reads it back as the same number.
    void figuresReadBackInEveryLocale_data() { matchesLocale_data(); }
    void figuresReadBackInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        QLocale reference = locale;
        reference.setNumberOptions(QLocale::DefaultNumberOptions);
        const QList<QPair<QString, QString>> figures{
            {QStringLiteral("1000000.004"), QStringLiteral("004")}, {QStringLiteral("-0.0001"), QStringLiteral("0001")},
            {QStringLiteral("777.777"), QStringLiteral("777")}, {QStringLiteral("1234.50"), QStringLiteral("50")}};
        for (const auto& [plain, decimals] : figures) {
            const QString shown = FormatFigure(plain);
            const double value = plain.toDouble();
            QString expected = reference.toString(std::trunc(std::fabs(value)), 'f', 0) + reference.decimalPoint();
            for (const QChar c : decimals)
                expected += reference.toString(c.digitValue());
            if (value < 0)
                expected += QLatin1Char('-');
            QCOMPARE(shown, expected);
            QCOMPARE(plainDecimalText(shown).value_or(QString()), plain);
        }
    }

    void followsLocaleChange()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(FormatSum(-1234.5), QStringLiteral("1,234.50-"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(FormatSum(-1234.5), QStringLiteral("1.234,50-"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(FormatSum(1234567.891), QStringLiteral("1,234,567.89"));
    }
};

QTEST_MAIN(tst_formatsum_locales)
#include "tst_formatsum_locales.moc"
