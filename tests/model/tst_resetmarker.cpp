// Moving the reset marker after one line was written: when placementStands says the last move
// still stands, moving the marker again through the whole file changes nothing; when it says
// not, the case is one where the move may change something. Each case writes one line (or
// nothing, or more) after a move and compares the answer with a second whole move.
#include "model/ResetMarker.h"
#include "platform/Connection.h"

#include <QTemporaryDir>
#include <QTest>

using namespace model;

namespace {
const QString Z = QStringLiteral("ZZZZZZZZZZ");
const QString T = QStringLiteral("dunmar");

// Lines 1..7 in line order; the reset date 2024-03-05 puts the marker on line 4, the last of
// that day (income before expense).
const char* kLines =
    "CREATE TABLE dunmar (id INTEGER PRIMARY KEY, kind TEXT, date DATETIME, detail TEXT, "
    "\"in\" REAL, out REAL, zee TEXT);\n"
    "INSERT INTO dunmar VALUES (1, '+1', '2024-03-01', 'a', 10, 0, ' ');\n"
    "INSERT INTO dunmar VALUES (2, '-1', '2024-03-03', 'b', 0, 5, ' ');\n"
    "INSERT INTO dunmar VALUES (3, '+1', '2024-03-05', 'c', 10, 0, ' ');\n"
    "INSERT INTO dunmar VALUES (4, '-1', '2024-03-05', 'd', 0, 5, 'ZZZZZZZZZZ');\n"
    "INSERT INTO dunmar VALUES (5, '+1', '2024-03-08', 'e', 10, 0, ' ');\n"
    "INSERT INTO dunmar VALUES (6, '-1', '2024-03-10', 'f', 0, 5, ' ');\n"
    "INSERT INTO dunmar VALUES (7, '+2', '2024-03-12', 'g', 10, 0, ' ');\n";

// Returns the marked lines as a sorted list rather than one id, so a marker left behind on a
// second line shows up in a comparison.
QList<qint64> markedIds(platform::Connection& cn)
{
    QList<qint64> ids;
    for (const auto& r : cn.query(QStringLiteral("SELECT id FROM dunmar WHERE zee=? ORDER BY id"), {Z}))
        ids << r.value(0).toLongLong();
    return ids;
}
} // namespace

// Checks the shortcut that spares a whole move of the marker. First the day comparison is tried
// alone, then moves on a real database file are followed by writes, and last come the cases where
// no placement may be remembered. The shortcut may say "does not stand" when a move would change
// nothing, but never the reverse.
class tst_resetmarker : public QObject {
    Q_OBJECT
private slots:
    void dayIsAfterTheResetDate_data()
    {
        // The days are QVariants because the column may hold null, text, bytes or a number. Apart
        // from null, the expected answers follow SQLite's ordering, in which numbers come before
        // text and text before bytes.
        QTest::addColumn<QVariant>("day");
        QTest::addColumn<bool>("after");
        // Null counts as after, so a line without a date does not compete for the marker.
        QTest::newRow("null") << QVariant() << true;
        QTest::newRow("the next day") << QVariant(QStringLiteral("2024-03-06")) << true;
        QTest::newRow("the day") << QVariant(QStringLiteral("2024-03-05")) << false;
        QTest::newRow("the day before") << QVariant(QStringLiteral("2024-03-04")) << false;
        // The text is a prefix of "2024-03-05" and therefore sorts before it.
        QTest::newRow("a shorter text of the day") << QVariant(QStringLiteral("2024-03")) << false;
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << true;
        QTest::newRow("hebrew") << QVariant(QStringLiteral("תאריך")) << true;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("bytes") << QVariant(QByteArray("\x01")) << true;
        // Read as digits this would be the next day, but a number sorts before any text.
        QTest::newRow("a number") << QVariant(20240306) << false;
    }
    void dayIsAfterTheResetDate()
    {
        QFETCH(QVariant, day);
        QTEST(dayIsAfter(day, QDate(2024, 3, 5)), "after");
    }

    // change: statements the window's connection runs after the move, the first of them writing
    // line `line` (0: a new line, the last one inserted); other: statements another connection
    // runs after them.
    void standsOnlyWhenAWholeMoveChangesNothing_data()
    {
        // Each row gives the writes, the line whose day is compared, the expected answer and the
        // line a whole move then marks.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<bool>("stands");
        QTest::addColumn<qint64>("markedAfter");   // by a whole move after the change

        QTest::newRow("nothing written") << QStringList{} << qint64(6) << QStringList{} << true
                                         << qint64(4);
        QTest::newRow("a date after the reset date, still after")
            << QStringList{"UPDATE dunmar SET date='2024-03-11' WHERE id=6"} << qint64(6)
            << QStringList{} << true << qint64(4);
        QTest::newRow("a date after the reset date, to its day")
            << QStringList{"UPDATE dunmar SET date='2024-03-05' WHERE id=6"} << qint64(6)
            << QStringList{} << false << qint64(6);
        // The marker stays on 4, yet the answer is false: a line that arrives on or before the
        // reset date is reason enough for a whole move.
        QTest::newRow("a date after the reset date, to before it")
            << QStringList{"UPDATE dunmar SET date='2024-03-02' WHERE id=6"} << qint64(6)
            << QStringList{} << false << qint64(4);
        QTest::newRow("the marked line, to after the reset date")
            << QStringList{"UPDATE dunmar SET date='2024-03-09' WHERE id=4"} << qint64(4)
            << QStringList{} << false << qint64(3);
        // The new day is after the reset date but the old one was not, so both days have to be
        // looked at.
        QTest::newRow("a line before the reset date, to after it")
            << QStringList{"UPDATE dunmar SET date='2024-03-20' WHERE id=2"} << qint64(2)
            << QStringList{} << false << qint64(4);
        // As plain text the value sorts after "2024-03-05", but the line still belongs to that day
        // and takes the marker.
        QTest::newRow("a date after the reset date, with a time part on its day")
            << QStringList{"UPDATE dunmar SET date='2024-03-05 10:00:00' WHERE id=5"} << qint64(5)
            << QStringList{} << false << qint64(5);
        // Letters sort after digits, so this text counts as after the reset date.
        QTest::newRow("a date after the reset date, to a text that is no date")
            << QStringList{"UPDATE dunmar SET date='later' WHERE id=7"} << qint64(7)
            << QStringList{} << true << qint64(4);
        QTest::newRow("a date after the reset date, to none")
            << QStringList{"UPDATE dunmar SET date=NULL WHERE id=7"} << qint64(7) << QStringList{}
            << true << qint64(4);
        // A new line has no earlier day; the null passed for it counts as after, so its new day
        // alone decides.
        QTest::newRow("a new line after the reset date")
            << QStringList{"INSERT INTO dunmar VALUES (NULL, '-2', '2024-04-01', 'n', 0, 1, ' ')"}
            << qint64(0) << QStringList{} << true << qint64(4);
        // The line gets id 8 and kind '-2', which sorts after '-1', so it becomes the last of the
        // day.
        QTest::newRow("a new line on the reset date")
            << QStringList{"INSERT INTO dunmar VALUES (NULL, '-2', '2024-03-05', 'n', 0, 1, ' ')"}
            << qint64(0) << QStringList{} << false << qint64(8);
        QTest::newRow("a new line before the reset date, not last of its day")
            << QStringList{"INSERT INTO dunmar VALUES (NULL, '+0', '2024-03-05', 'n', 0, 1, ' ')"}
            << qint64(0) << QStringList{} << false << qint64(4);
        // The second statement reorders the marked day: only a whole move sees it.
        QTest::newRow("a date after the reset date and another line's kind")
            << QStringList{"UPDATE dunmar SET date='2024-03-11' WHERE id=6",
                           "UPDATE dunmar SET kind='-9' WHERE id=3"}
            << qint64(6) << QStringList{} << false << qint64(3);
        QTest::newRow("another program moved the marker")
            << QStringList{"UPDATE dunmar SET date='2024-03-11' WHERE id=6"} << qint64(6)
            << QStringList{"UPDATE dunmar SET zee=' ' WHERE id=4",
                           "UPDATE dunmar SET zee='ZZZZZZZZZZ' WHERE id=1"}
            << false << qint64(4);
        // No second line changes here, but the extra statement is still enough for a false answer.
        QTest::newRow("a date after the reset date and a table made")
            << QStringList{"UPDATE dunmar SET date='2024-03-11' WHERE id=6",
                           "CREATE TABLE other (x)"}
            << qint64(6) << QStringList{} << false << qint64(4);
        // The other connection leaves two marked lines, 4 and 7, and the whole move must clear 7.
        QTest::newRow("another program wrote, nothing written here")
            << QStringList{} << qint64(6) << QStringList{"UPDATE dunmar SET zee='ZZZZZZZZZZ' WHERE id=7"}
            << false << qint64(4);
    }
    void standsOnlyWhenAWholeMoveChangesNothing()
    {
        QFETCH(QStringList, change);
        QFETCH(qint64, line);
        QFETCH(QStringList, other);
        const QDate ipus(2024, 3, 5);

        // Declared before the connection, so it is destroyed after it and the database file is
        // closed before its directory is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.db"));
        platform::Connection cn;
        cn.open(path, true);
        cn.executeScript(QString::fromUtf8(kLines));
        const ResetMarkerMove first = moveResetMarker(cn, T, QStringLiteral("4"), ipus);
        QCOMPARE(first.ipusID, QStringLiteral("4"));
        const ResetMarkerPlacement placed = placementAfter(cn, T, first);
        // A nonzero opening tells a placement that can be used from one that cannot; the last test
        // expects 0.
        QVERIFY(placed.mark.opening != 0);

        // The old day has to be read before the statements run, since the update overwrites it.
        const QVariant before = line != 0 ? storedLineDay(cn, T, line) : QVariant();
        for (const QString& sql : change)
            cn.execute(sql);
        // The id of the new line is known only now, and storedLineDay below needs it.
        if (line == 0)
            line = cn.lastInsertId();
        // The second connection plays the other program; the block closes it before the answer is
        // asked for.
        if (!other.isEmpty()) {
            platform::Connection another;
            another.open(path);
            for (const QString& sql : other)
                another.execute(sql);
        }
        // The write mark is taken after the writes of both connections and compared with the one
        // kept in placed.
        const bool stands = placementStands(placed, cn.writeMark(), T, first.ipusID, ipus,
                                            {before, storedLineDay(cn, T, line)});
        QTEST(stands, "stands");

        // Read before the second move, which would put a stray marker right and hide it.
        const QList<qint64> markedBefore = markedIds(cn);
        const ResetMarkerMove whole = moveResetMarker(cn, T, first.ipusID, ipus);
        QTEST(whole.ipusID.toLongLong(), "markedAfter");
        QCOMPARE(markedIds(cn), QList<qint64>{whole.ipusID.toLongLong()});
        // Checked in this direction only: where the answer is false, the move is free to change
        // nothing.
        if (stands) {
            QCOMPARE(whole.ipusID, first.ipusID);
            QCOMPARE(markedBefore, QList<qint64>{first.ipusID.toLongLong()});
        }
    }

    void noPlacementInsideATransactionOrWithoutALine_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QDate>("ipus");
        // The caller can still roll back the move, as this test does, so nothing may be remembered
        // from inside the transaction.
        QTest::newRow("inside a caller's transaction") << true << QDate(2024, 3, 5);
        // No line on or before it: the reset date moves to the earliest line.
        QTest::newRow("the reset date moved") << false << QDate(2024, 2, 1);
    }
    void noPlacementInsideATransactionOrWithoutALine()
    {
        QFETCH(bool, inTransaction);
        QFETCH(QDate, ipus);
        QTemporaryDir dir;
        platform::Connection cn;
        cn.open(dir.filePath(QStringLiteral("lines.db")), true);
        cn.executeScript(QString::fromUtf8(kLines));
        if (inTransaction)
            cn.begin();
        const ResetMarkerMove moved = moveResetMarker(cn, T, QStringLiteral("4"), ipus);
        // The move itself works in both cases; only the remembering is refused.
        QVERIFY(!moved.ipusID.isEmpty());
        const ResetMarkerPlacement placed = placementAfter(cn, T, moved);
        QCOMPARE(placed.mark.opening, quint64(0));
        // Nothing was written since the move, and the date is the one the move returned, so the
        // refusal comes from the empty placement.
        QVERIFY(!placementStands(placed, cn.writeMark(), T, moved.ipusID, moved.ipusDate, {}));
        if (inTransaction)
            cn.rollback();
    }
};

// The test needs only a core application, so it also runs without a display.
QTEST_GUILESS_MAIN(tst_resetmarker)
#include "tst_resetmarker.moc"
