// A line's id as its record keeps it (a number) and as the current line and the marked lines
// keep it (text): the text a record writes names that record again, and no other text names a
// line, so a text that only looks like an id never finds one.
#include "model/LineRecord.h"

#include <QTest>

class tst_linerecord : public QObject {
    Q_OBJECT
private slots:
    void idTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id");
        QTest::newRow("whole number") << "12" << qint64(12);
        QTest::newRow("negative") << "-3" << qint64(-3);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("empty") << "" << lineRecord::noId;
        QTest::newRow("leading blank") << " 12" << lineRecord::noId;
        QTest::newRow("leading zero") << "012" << lineRecord::noId;
        QTest::newRow("plus sign") << "+12" << lineRecord::noId;
        QTest::newRow("fraction") << "12.0" << lineRecord::noId;
        QTest::newRow("beyond the largest") << "9223372036854775808" << lineRecord::noId;
        QTest::newRow("text") << "abc" << lineRecord::noId;
    }

    void idTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        QCOMPARE(lineRecord::idNamed(text), id);
        lineRecord line;
        line.id = id;
        QCOMPARE(line.idText(), id == lineRecord::noId ? QString() : text);
    }

    void emptyRecordNamesNoLine()
    {
        const lineRecord empty;
        QCOMPARE(empty.idText(), QString());
        QCOMPARE(lineRecord::idNamed(empty.idText()), lineRecord::noId);
        QVERIFY(!empty.id32());
    }

    void linkIds_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("fits");
        QTest::newRow("small") << qint64(7) << true;
        QTest::newRow("largest 32-bit") << qint64(2147483647) << true;
        QTest::newRow("smallest 32-bit") << qint64(-2147483648LL) << true;
        QTest::newRow("just beyond") << qint64(2147483648LL) << false;
        QTest::newRow("just below") << qint64(-2147483649LL) << false;
    }

    void linkIds()
    {
        QFETCH(qint64, id);
        QFETCH(bool, fits);
        lineRecord line;
        line.id = id;
        QCOMPARE(line.id32().has_value(), fits);
        if (fits)
            QCOMPARE(qint64(*line.id32()), id);
    }
};

QTEST_MAIN(tst_linerecord)
#include "tst_linerecord.moc"
