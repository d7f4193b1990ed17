// Formats of kinds and amounts, and the cleaning of texts for SQL and of list entries.
#include "model/Formats.h"
#include "model/Trace.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace maingrid;

class tst_formats : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("tiny negative keeps its sign") << -0.001 << "0.00-";
        QTest::newRow("grouping") << 1234.5 << "1,234.50";
        QTest::newRow("negative, sign after") << -1234.5 << "1,234.50-";
        QTest::newRow("leading zero") << 0.5 << "0.50";
        QTest::newRow("millions") << 1234567.891 << "1,234,567.89";
        QTest::newRow("half cent rounds up") << 0.125 << "0.13";
        QTest::newRow("negative half cent") << -2.5 << "2.50-";
        QTest::newRow("rounding carries into grouping") << 999.999 << "1,000.00";
        QTest::newRow("below a thousand") << 999.0 << "999.00";
    }
    void formatSum()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(FormatSum(amount), expected);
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
        QTest::newRow("two minus signs") << "-5-" << false << 0.0;
        QTest::newRow("lone minus") << "-" << false << 0.0;
    }
    void sumFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        bool good = !ok;
        const double v = maingrid::sumFromText(text, &good);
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
    void formatSumReadsBack()
    {
        QFETCH(double, amount);
        bool ok = false;
        QCOMPARE(maingrid::sumFromText(FormatSum(amount), &ok), amount);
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
        const QString out = maingrid::fixString(in);
        QCOMPARE(out, expected);
        QCOMPARE(out.size(), in.size());
        QVERIFY(!out.contains('\''));
    }

    void traceLines()
    {
        QTemporaryDir logs;
        qputenv("DUNMAR_LOG_DIR", logs.path().toUtf8());
        globals::setTraceEnabled(true);
        maingrid::fixString("צ'ק");
        TrimType("מזומן  (הכנסות)");
        globals::setTraceEnabled(false);
        QFile f(globals::traceFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        const QStringList expected = {
            "*** fixString: <<<< starting",
            "*** fixString: changed: -->צ'ק<-- to: -->צ`ק<--",
            "*** fixString: >>>> finished",
            "*** TrimType: inputStr: -->מזומן  (הכנסות)<--",
            "*** TrimType: TrimType: -->מזומן<--",
        };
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
        QTest::newRow("parenthesis first") << "(הוצאות)" << "" << "(הוצאות)";
        QTest::newRow("empty") << "" << "" << "";
    }
    void trimEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, type);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimType(entry), type);
        QCOMPARE(TrimColor(entry), trimmed);
        QCOMPARE(TrimJump(entry), trimmed);
    }
};

QTEST_MAIN(tst_formats)
#include "tst_formats.moc"
