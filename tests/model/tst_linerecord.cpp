// A line's id as its record keeps it (a number) and as the current line and the marked lines
// keep it (text): the text a record writes names that record again, and no other text names a
// line, so a text that only looks like an id never finds one. The coordination's links keep
// the whole number.
#include "model/LineRecord.h"
#include "model/RowLinks.h"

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
    }

    // The coordination's links hold whole ids: a line is found in its link by its own id, and
    // an id that only shares its low 32 bits with one finds no link.
    void linkIds_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::newRow("small") << qint64(7);
        QTest::newRow("largest 32-bit") << qint64(2147483647);
        QTest::newRow("smallest 32-bit") << qint64(-2147483648LL);
        QTest::newRow("just beyond") << qint64(2147483648LL);
        QTest::newRow("just below") << qint64(-2147483649LL);
        QTest::newRow("beyond 32 bits unsigned") << qint64(4294967300LL);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
    }

    void linkIds()
    {
        QFETCH(qint64, id);
        const qint64 low = qint64(qint32(quint32(quint64(id))));   // the id cut to 32 bits
        QList<model::RowLink> links(2);
        links[0].lineIds << 1 << 2;
        links[1].lineIds << 3 << id;
        QCOMPARE(model::linkOfLine(links, id), 1);
        if (low != id)
            QCOMPARE(model::linkOfLine(links, low), -1);
        QCOMPARE(model::linkOfLine(links, 5), -1);
    }
};

QTEST_MAIN(tst_linerecord)
#include "tst_linerecord.moc"
