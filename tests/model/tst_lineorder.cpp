// The line order worked out in memory for records read as they are stored is the order SQLite's
// ORDER BY gives the same records, ties on every key but the id included, whatever the records
// hold: dates equal, read apart or one after another, missing or not dates at all, kinds of one
// sign and number, numbers stored as texts, whole numbers against fractions.
#include "model/LineOrder.h"
#include "platform/Connection.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// Sorts each set of lines twice and compares the ids. orders() builds a temporary database, lets
// SQLite sort by the text from lineOrder, then reads the same table without ORDER BY into
// LineOrderKeys, whose positions are turned back into ids. The sets are written as SQL text so
// that each value keeps its storage type. LineOrderKeys may refuse a record; the last two tests
// expect that refusal, seen as an empty list, while SQLite still sorts the lines.
class tst_lineorder : public QObject {
    Q_OBJECT

    // The ids of the table's lines in the query's order and in the order worked out in memory
    // (empty when a record's place cannot be told in memory). The id is the table's row number
    // unless its column is given.
    static QPair<QList<qint64>, QList<qint64>> orders(
        const QString& rows, bool reversed, const QString& id = QStringLiteral("id INTEGER PRIMARY KEY"))
    {
        // Declared before the connection so that it is destroyed after it: the database is closed
        // before its directory is removed.
        QTemporaryDir dir;
        platform::Connection cn;
        cn.open(dir.filePath(QStringLiteral("order.cfx")), true);
        // The columns after the id have no declared type, so SQLite applies no affinity: '100'
        // stays a text and 100.0 a real instead of both becoming one number.
        cn.execute(QStringLiteral("CREATE TABLE dunmar (%1, kind, date, detail, \"in\", out)").arg(id));
        // The lines are stored in the order given or in the opposite order.
        QStringList values = rows.split(QLatin1Char(';'));
        if (reversed)
            std::reverse(values.begin(), values.end());
        // The values go into the statement as SQL text, not as bound parameters, so a line can
        // hold NULL, a blob literal or an expression such as '+1'||char(0). No value may contain a
        // semicolon, since the lines are split on it.
        for (const QString& v : values)
            cn.execute(QStringLiteral("INSERT INTO dunmar (id, kind, date, detail, \"in\", out) VALUES (")
                       + v + QLatin1Char(')'));
        QList<qint64> sql;
        cn.forEachRow(QStringLiteral("SELECT dunmar.id FROM dunmar ORDER BY ")
                          + model::lineOrder(QStringLiteral("dunmar")),
                      {}, [&](const platform::StatementRow& r) {
                          sql << r.integer(0);
                          return true;
                      });
        model::LineOrderKeys keys;
        // order() names records by the position at which add() received them, so the ids are kept
        // in the same sequence and read[k] is the id of record k.
        QList<qint64> read;
        bool told = true;
        cn.forEachRow(QStringLiteral("SELECT id, kind, date, detail, \"in\", out FROM dunmar"), {},
                      [&](const platform::StatementRow& r) {
                          read << r.integer(0);
                          // A refusal must end the reading: told is overwritten for each record,
                          // and a later record that can be placed would set it back to true.
                          told = keys.add(r, 0, 1, 2, 3, 4, 5);
                          return told;
                      });
        QList<qint64> memory;
        if (told)
            for (const int k : keys.order())
                memory << read[k];
        return {sql, memory};
    }

private slots:
    void sameOrderAsTheQuery_data()
    {
        QTest::addColumn<QString>("rows");   // VALUES of (id, kind, date, detail, in, out), by ';'
        QTest::newRow("dates, then the ids of equal lines")
            << "1,'+1','2024-03-05','a',10,0; 2,'+1','2024-03-04','a',10,0; 3,'+1','2024-03-05','a',10,0;"
               "4,'+1','2023-12-31','a',10,0; 5,'+1','2024-03-05','a',10,0";
        QTest::newRow("kinds: sign, number by length, then digits")
            << "1,'-1','2024-01-01','a',0,5; 2,'+10','2024-01-01','a',5,0; 3,'+9','2024-01-01','a',5,0;"
               "4,'+2','2024-01-01','a',5,0; 5,'-10','2024-01-01','a',0,5; 6,'+10','2024-01-01','a',5,0;"
               "7,'-9','2024-01-01','a',0,5; 8,'+02','2024-01-01','a',5,0";
        // SQLite's length() counts characters, and only up to the first NUL: '+א' measures 2
        // though it takes 3 bytes, and '+1'||char(0)||'9' measures 2 like '+1' though its bytes
        // differ. The order in memory has to agree in such cases too.
        QTest::newRow("odd kinds")
            << "1,NULL,'2024-01-01','a',0,0; 2,'','2024-01-01','a',0,0; 3,'+','2024-01-01','a',0,0;"
               "4,'-','2024-01-01','a',0,0; 5,'+א','2024-01-01','a',0,0; 6,'+אב','2024-01-01','a',0,0;"
               "7,'+b','2024-01-01','a',0,0; 8,'*1','2024-01-01','a',0,0; 9,'א1','2024-01-01','a',0,0;"
               "10,'+1'||char(0)||'9','2024-01-01','a',0,0; 11,'+1','2024-01-01','a',0,0;"
               "12,' +1','2024-01-01','a',0,0; 13,'+ב','2024-01-01','a',0,0; 14,'++','2024-01-01','a',0,0;"
               "15,NULL,'2024-01-01','a',0,0; 16,'+1'||char(0),'2024-01-01','a',0,0;"
               "17,'+'||char(0)||'x','2024-01-01','a',0,0; 18,'+אא','2024-01-01','a',0,0;"
               "19,'+abc','2024-01-01','a',0,0";
        QTest::newRow("missing and odd dates")
            << "1,'+1',NULL,'a',0,0; 2,'+1','','a',0,0; 3,'+1','2024-1-5','a',0,0;"
               "4,'+1',20240105,'a',0,0; 5,'+1',20240105.5,'a',0,0; 6,'+1',X'323032342D30312D3035','a',0,0;"
               "7,'+1','2024-01-05 00:00','a',0,0; 8,'+1','2024-01-05','a',0,0; 9,'+1','05/01/2024','a',0,0;"
               "10,'+1',NULL,'a',0,0; 11,'+1',20240105,'a',0,0; 12,'+1','2024-01-05','a',0,0;"
               "13,'+1',-1,'a',0,0; 14,'+1',X'','a',0,0; 15,'+1','ת','a',0,0";
        QTest::newRow("details")
            << "1,'+1','2024-01-01','b',0,0; 2,'+1','2024-01-01',NULL,0,0; 3,'+1','2024-01-01','',0,0;"
               "4,'+1','2024-01-01','ab',0,0; 5,'+1','2024-01-01','a',0,0; 6,'+1','2024-01-01',12,0,0;"
               "7,'+1','2024-01-01','א',0,0; 8,'+1','2024-01-01','Z',0,0; 9,'+1','2024-01-01',X'61',0,0;"
               "10,'+1','2024-01-01','a ',0,0; 11,'+1','2024-01-01',2.5,0,0; 12,'+1','2024-01-01','b',0,0";
        QTest::newRow("amounts: numbers by value, texts after them")
            << "1,'+1','2024-01-01','a',100,0; 2,'+1','2024-01-01','a',100.0,0;"
               "3,'+1','2024-01-01','a',99.5,0; 4,'+1','2024-01-01','a','100',0;"
               "5,'+1','2024-01-01','a',NULL,0; 6,'+1','2024-01-01','a',-3,0;"
               "7,'+1','2024-01-01','a',100,-1; 8,'+1','2024-01-01','a',100,NULL;"
               "9,'+1','2024-01-01','a',100,'x'; 10,'+1','2024-01-01','a',9007199254740993,0;"
               "11,'+1','2024-01-01','a',9007199254740992.0,0; 12,'+1','2024-01-01','a',9007199254740992,0;"
               "13,'+1','2024-01-01','a',1e300,0; 14,'+1','2024-01-01','a',-9223372036854775808,0;"
               "15,'+1','2024-01-01','a',-9.3e18,0; 16,'+1','2024-01-01','a',X'00',0;"
               "17,'+1','2024-01-01','a',100,0.5; 18,'+1','2024-01-01','a',100,0";
        QTest::newRow("amounts in hundredths and near them")
            << "1,'+1','2024-01-01','a',0.30000000000000004,0; 2,'+1','2024-01-01','a',0.3,0;"
               "3,'+1','2024-01-01','a',123.45000000000002,0; 4,'+1','2024-01-01','a',123.45,0;"
               "5,'+1','2024-01-01','a',12345e-2,0; 6,'+1','2024-01-01','a',123.44999999999999,0;"
               "7,'+1','2024-01-01','a',1e-300,0; 8,'+1','2024-01-01','a',0,0;"
               "9,'+1','2024-01-01','a',-1e-300,0; 10,'+1','2024-01-01','a',-0.01,0;"
               "11,'+1','2024-01-01','a',0.005,0; 12,'+1','2024-01-01','a',0.01,0;"
               "13,'+1','2024-01-01','a',899999999999.99,0; 14,'+1','2024-01-01','a',899999999999.98,0;"
               "15,'+1','2024-01-01','a',90000000000000.01,0; 16,'+1','2024-01-01','a',90000000000000.0,0;"
               "17,'+1','2024-01-01','a',0.35000000000000003,0; 18,'+1','2024-01-01','a',0.35,0";
        QTest::newRow("one line") << "7,'+1','2024-01-01','a',0,0";
        // Dates equal to the line before are kept once, and equal dates share a place wherever
        // they are read.
        QTest::newRow("a date text that looks like the number before it")
            << "1,'+1',20240105,'b',0,0; 2,'+1','20240105','a',0,0; 3,'+1',20240105,'a',0,0;"
               "4,'+1','20240105','b',0,0; 5,'+1',X'3230323430313035','a',0,0; 6,'+1','20240105','a',0,0";
        QTest::newRow("a date stored as a number among texts")
            << "1,'+1','2024-01-05','b',0,0; 2,'+1',20240105,'a',0,0; 3,'+1','2024-01-05','a',0,0;"
               "4,'+1','2024-01-04','c',0,0; 5,'+1',20240104,'b',0,0; 6,'+1','2024-01-05','c',0,0";
        QTest::newRow("equal dates of different types")
            << "1,'+1',5,'c',0,0; 2,'+1',5.0,'a',0,0; 3,'+1',5,'b',0,0; 4,'+1',0.0,'b',0,0;"
               "5,'+1',-0.0,'a',0,0; 6,'+1',0,'c',0,0; 7,'+1',5.0,'d',0,0; 8,'+1',4.5,'a',0,0";
        // An empty text and an empty blob have the same length and the same bytes, so only the
        // storage type tells them apart; SQLite does not treat them as equal.
        QTest::newRow("empty dates: text and bytes")
            << "1,'+1','','b',0,0; 2,'+1',X'','a',0,0; 3,'+1','','a',0,0; 4,'+1',X'','b',0,0;"
               "5,'+1',NULL,'b',0,0; 6,'+1',NULL,'a',0,0; 7,'+1','','c',0,0";
        QTest::newRow("a date again after others")
            << "1,'+1','2024-01-02','c',0,0; 2,'+1','2024-01-01','b',0,0; 3,'+1','2024-01-02','a',0,0;"
               "4,'+2','2024-01-01','a',0,0; 5,'+1','2024-01-02','b',0,0; 6,'+1','2024-01-01','a',0,0;"
               "7,'-1','2024-01-02','a',0,0; 8,'+1','2024-01-03','a',0,0; 9,'+1','2024-01-02','a',0,0";
        // Many lines of one date, and many kinds in turn (kinds found again by their bytes).
        const QString kinds[] = {QStringLiteral("+1"), QStringLiteral("+2"), QStringLiteral("-1"),
                                 QStringLiteral("-2"), QStringLiteral("+10")};
        QStringList oneDate, manyKinds;
        for (int i = 1; i <= 60; ++i)
            oneDate << QStringLiteral("%1,'%2','2024-01-01','line %3',%4,%5")
                           .arg(i)
                           .arg(kinds[i % 5])
                           .arg(i % 7)
                           .arg(i % 3 ? QStringLiteral("100") : QStringLiteral("99.5"))
                           .arg(i % 2);
        for (int i = 1; i <= 120; ++i)
            manyKinds << QStringLiteral("%1,'%2%3','2024-01-0%4','a',0,0")
                             .arg(i)
                             .arg(i % 2 ? QLatin1Char('+') : QLatin1Char('-'))
                             .arg(i % 17)
                             .arg(1 + i / 20);
        QTest::newRow("many lines of one date") << oneDate.join(QLatin1Char(';'));
        QTest::newRow("many kinds") << manyKinds.join(QLatin1Char(';'));
    }

    void sameOrderAsTheQuery()
    {
        QFETCH(QString, rows);
        for (const bool reversed : {false, true}) {
            // A refusal fails here as well, since it leaves memory empty while the query returns
            // the lines: every set above must be one that can be ordered in memory.
            const auto [sql, memory] = orders(rows, reversed);
            QCOMPARE(memory, sql);
        }
    }

    // Ids read out of their order (not the table's row numbers) are not ordered in memory.
    void idsNotInOrderNotOrderedInMemory()
    {
        // With a plain id column the row numbers follow the inserts, so storing 3, 2, 1 makes the
        // ids fall as they are read. The lines tie on everything else, and the query still gives
        // 1, 2, 3.
        const auto [sql, memory] = orders(QStringLiteral("1,'+1','2024-01-01','a',0,0; "
                                                         "2,'+1','2024-01-01','a',0,0; "
                                                         "3,'+1','2024-01-01','a',0,0"),
                                          true, QStringLiteral("id"));
        QCOMPARE(sql, (QList<qint64>{1, 2, 3}));
        QVERIFY(memory.isEmpty());
    }

    // A kind stored as a floating-point number or as bytes is not ordered in memory.
    void kindsNotOrderedInMemory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fraction") << "1.5";
        QTest::newRow("bytes") << "X'2B31'";
        // The kind is put into the statement without quotes, so 12 is stored as an integer, not as
        // a text, and is refused as well.
        QTest::newRow("whole number") << "12";
    }

    void kindsNotOrderedInMemory()
    {
        QFETCH(QString, kind);
        const auto [sql, memory] =
            orders(QStringLiteral("1,'+1','2024-01-01','a',0,0; 2,%1,'2024-01-01','a',0,0").arg(kind), false);
        QCOMPARE(sql.size(), 2);
        QVERIFY(memory.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_lineorder)
#include "tst_lineorder.moc"
