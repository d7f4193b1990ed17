// New lines in a file with fewer ids left than they need, through the real program: a recurring
// series of twelve lines with five ids left below the largest whole number of 64 bits, and a new
// line where the file's sequence has handed that number out though its lines have the ids 1 to 8.
// Both are refused before anything is written, saying what is true in either case: the new lines
// need more ids than the file has left (no line of it holds the largest id).
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

const QString kIdsLeft = QStringLiteral("לשורות החדשות דרושים יותר מזהים משנותרו פנויים בקובץ");

// Every line of the file and what its sequence has handed out, as stored. (Typing a new line's
// date moves the reset marker in the file, to where it was: the file's bytes may change.)
QString linesAndSequence(const QString& cfx)
{
    platform::Connection c;
    c.open(cfx);
    QStringList rows;
    for (const platform::Row& r : c.query(QStringLiteral("SELECT * FROM dunmar ORDER BY id")))
        rows << r.value(0).toString() + QLatin1Char('|') + r.value(4).toString() + QLatin1Char('|')
                    + r.value(5).toString() + QLatin1Char('|') + r.value(6).toString();
    rows << c.scalar(QStringLiteral("SELECT group_concat(name || seq) FROM sqlite_sequence")).toString();
    rows << c.scalar(QStringLiteral("SELECT group_concat(ConstantLineNum) FROM ConstantLines")).toString();
    return rows.join(QLatin1Char('\n'));
}

} // namespace

class tst_idsleft_e2e : public QObject {
    Q_OBJECT
private slots:
    void refusedSayingWhatIsTrue_data();
    void refusedSayingWhatIsTrue();
};

void tst_idsleft_e2e::refusedSayingWhatIsTrue_data()
{
    QTest::addColumn<QString>("ids");          // what the fixture's ids are made
    QTest::addColumn<QStringList>("actions");  // after the window is there
    QTest::addColumn<QString>("told");         // what the refusal says before its reason
    // The reset line's id stays 4; the last line's becomes the largest but five.
    QTest::newRow("a series of twelve, five ids left")
        << QStringLiteral("UPDATE dunmar SET id = 9223372036854775802 WHERE id = 8;")
        << QStringList{QStringLiteral("menu mnuAddConstantTransactions"), QStringLiteral("window frmConstantTransactions"),
                       QStringLiteral("focus txtKind"), QStringLiteral("type 1"), QStringLiteral("key Return"),
                       QStringLiteral("type 2026-01-01"), QStringLiteral("key Return"),
                       QStringLiteral("type 2026-12-31"), QStringLiteral("key Return"),
                       QStringLiteral("focus txtDetails"), QStringLiteral("type שכירות"), QStringLiteral("key Return"),
                       QStringLiteral("type 1000"), QStringLiteral("key Return"), QStringLiteral("click cmdOK"),
                       QStringLiteral("click cmdCancel")}
        << QStringLiteral("התנועות הקבועות לא נוספו, והקובץ לא שונה: ");
    QTest::newRow("a new line, the sequence at the largest id, the lines 1 to 8")
        << QStringLiteral("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'dunmar';")
        << QStringList{QStringLiteral("click cmdAdd"), QStringLiteral("cell date 9"), QStringLiteral("type 14/3/2024"),
                       QStringLiteral("key Return"), QStringLiteral("cell in 9"), QStringLiteral("type 250"),
                       QStringLiteral("key Return"), QStringLiteral("cell kind 1"), QStringLiteral("key Esc")}
        << QStringLiteral("השורה החדשה לא נשמרה בקובץ: ");
}

void tst_idsleft_e2e::refusedSayingWhatIsTrue()
{
    QFETCH(QString, ids);
    QFETCH(QStringList, actions);
    QFETCH(QString, told);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data, testsupport::fixtureText(QStringLiteral("basic.sql")) + QLatin1Char('\n') + ids,
        QStringLiteral("full.cfx"));
    const QString before = linesAndSequence(cfx);
    QVERIFY(run.start(QStringList{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                                  QStringLiteral("window דונמר - full"), QStringLiteral("loaded")}
                          + actions
                          + QStringList{QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt")),
                                        QStringLiteral("word close")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QCOMPARE(run.messageTexts(), QStringList{told + kIdsLeft});
    QCOMPARE(linesAndSequence(cfx), before);
}

QTEST_MAIN(tst_idsleft_e2e)
#include "tst_idsleft_e2e.moc"
