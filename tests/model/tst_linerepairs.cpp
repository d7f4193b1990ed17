// The per-line repair decisions of loading: the unsaved-line prefix and stored dates.
#include "model/LineRecord.h"
#include "model/LineRepairs.h"

#include <QTest>

using namespace model;

// Checks decisions made on one stored value at a time, so no database is needed. The memo test
// asks for the prefix first and strips it only when it is found, so what stripping does to other
// texts is not settled here. A date that cannot be read is expected to become emptyDate.
class tst_linerepairs : public QObject {
    Q_OBJECT
private slots:
    void unsavedPrefix_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("colour") << QStringLiteral("newline ירוק") << true << QStringLiteral("ירוק");
        QTest::newRow("no colour") << QStringLiteral("newline ללא צבע") << true
                                   << QStringLiteral("ללא צבע");
        QTest::newRow("plain") << QStringLiteral("אדום") << false << QString();
        // The prefix counts only at the very start of the memo; the same word further in is part
        // of the text.
        QTest::newRow("inside") << QStringLiteral("x newline ") << false << QString();
    }
    void unsavedPrefix()
    {
        QFETCH(QString, memo);
        QFETCH(bool, has);
        QCOMPARE(hasUnsavedPrefix(memo), has);
        if (has)
            QTEST(stripUnsavedPrefix(memo), "stripped");
    }

    void dates_data()
    {
        QTest::addColumn<QVariant>("field");
        QTest::addColumn<QDate>("date");
        QTest::newRow("null") << QVariant() << emptyDate;
        QTest::newRow("iso") << QVariant(QStringLiteral("2024-03-02")) << QDate(2024, 3, 2);
        QTest::newRow("iso with time") << QVariant(QStringLiteral("2024-03-02 00:00:00"))
                                       << QDate(2024, 3, 2);
        // Only the year-first form is read; a text with the day first is not guessed at.
        QTest::newRow("day first") << QVariant(QStringLiteral("2/3/2024")) << emptyDate;
        QTest::newRow("junk") << QVariant(QStringLiteral("abc")) << emptyDate;
        // The form is right but February has no 31st day, so matching the form alone is not
        // enough.
        QTest::newRow("impossible") << QVariant(QStringLiteral("2024-02-31")) << emptyDate;
    }
    void dates()
    {
        QFETCH(QVariant, field);
        QFETCH(QDate, date);
        QCOMPARE(lineDateFromField(field), date);
    }

    void message()
    {
        // The kind is put unchanged on a line of its own after the fixed sentence.
        QCOMPARE(unknownKindMessage(QStringLiteral("7+")),
                 QStringLiteral("נמצאה שורה ללא סיווג חוקי. השורה תמחק מהדונמר\n7+"));
    }
};

QTEST_MAIN(tst_linerepairs)
#include "tst_linerepairs.moc"
