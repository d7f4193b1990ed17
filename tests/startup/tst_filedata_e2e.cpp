// A cash-flow file is data to the real program: the triggers it brings never run, whichever copy
// of the program writes it, and the working tables an earlier run left in it when it was killed
// are taken away when the file is opened, with the room they took.
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

const QString kSuccess = QStringLiteral("תיקון הקובץ הסתיים בהצלחה");

const char* kSettings = R"SQL(
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays)
VALUES (NULL, 0, 1, 0, '(none)', 30);
)SQL";

// Eight lines on eight days, the first one the reset line; `fourth` is the income of the fourth
// and `fifthReference` the reference of the fifth (a blank one is repaired).
QString eightLines(const QString& fourth, const QString& fifthReference)
{
    QString sql = QStringLiteral(
        "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
        "IndTzefi) VALUES\n");
    QStringList rows;
    for (int k = 1; k <= 8; ++k) {
        const QString income = k == 4 ? fourth : QString::number(100 * k);
        const QString reference = k == 5 ? fifthReference : QString::number(k);
        rows << QStringLiteral("('+1', '2024-03-0%1', '%2', 'שורה %1', %3, 0, 1, '%4', 'ללא צבע', 0, 0)")
                    .arg(k)
                    .arg(reference, income, k == 1 ? QStringLiteral("ZZZZZZZZZZ") : QStringLiteral(" "));
    }
    return sql + rows.join(QStringLiteral(",\n")) + QStringLiteral(";\n");
}

QString fileSql(const QString& lines)
{
    return QString::fromUtf8(kSettings) + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql")) + lines;
}

int linesIn(const QString& path)
{
    return int(testsupport::scalarIn(path, QStringLiteral("SELECT count(*) FROM dunmar")));
}

QStringList repairCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.before-repair-*")}, QDir::Files);
}

} // namespace

class tst_filedata_e2e : public QObject {
    Q_OBJECT
private slots:
    void triggersOfTheFileNeverRun_data();
    void triggersOfTheFileNeverRun();
    void leftoverWorkingTablesGo_data();
    void leftoverWorkingTablesGo();
};

// The file deletes lines whenever one is changed: the repair of a blank reference by the run,
// and the income the second copy writes on OK, leave every line.
void tst_filedata_e2e::triggersOfTheFileNeverRun_data()
{
    QTest::addColumn<QString>("fourthIncome");
    QTest::addColumn<QString>("fifthReference");
    QTest::addColumn<QStringList>("secondActions");
    QTest::newRow("the repair run") << QStringLiteral("400") << QString() << QStringList();
    QTest::newRow("the second copy's OK") << QStringLiteral("NULL") << QStringLiteral("5")
                                          << QStringList{QStringLiteral("loaded"), QStringLiteral("click cmdOK")};
}

void tst_filedata_e2e::triggersOfTheFileNeverRun()
{
    QFETCH(QString, fourthIncome);
    QFETCH(QString, fifthReference);
    QFETCH(QStringList, secondActions);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data,
        fileSql(eightLines(fourthIncome, fifthReference))
            + QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON dunmar BEGIN DELETE FROM dunmar WHERE id > 4; END;\n"
                             "CREATE TRIGGER wipeKinds AFTER UPDATE ON dunmar BEGIN DELETE FROM category; END;\n"),
        QStringLiteral("shop.cfx"));
    QVERIFY(run.start({QStringLiteral("open ") + cfx}, {}, secondActions));
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(run.messageTexts().contains(kSuccess), qPrintable(run.messages()));
    QCOMPARE(linesIn(cfx), 8);
    QVERIFY(testsupport::scalarIn(cfx, QStringLiteral("SELECT count(*) FROM category")) > 0);
    // What the run was to write it wrote.
    QCOMPARE(testsupport::scalarIn(cfx, QStringLiteral("SELECT count(*) FROM dunmar WHERE confirm = '' "
                                                       "OR \"in\" IS NULL")),
             0.0);
}

// A coordination killed outright left its working tables (the lines' working copy among them,
// as large as the lines): they are gone after the next run, the file is back near its size, and
// the copy written before a repair holds only what the user's file holds.
void tst_filedata_e2e::leftoverWorkingTablesGo_data()
{
    QTest::addColumn<QString>("fifthReference");
    QTest::addColumn<int>("copies");
    QTest::newRow("a sound file") << QStringLiteral("5") << 0;
    QTest::newRow("a file with a line to repair") << QString() << 1;
}

void tst_filedata_e2e::leftoverWorkingTablesGo()
{
    QFETCH(QString, fifthReference);
    QFETCH(int, copies);
    testsupport::ProgramRun run;
    const QString leftovers = QStringLiteral(
        "CREATE TABLE tempDunmar AS SELECT * FROM dunmar WHERE 0;\n"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)\n"
        "INSERT INTO tempDunmar (id, kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi)\n"
        "SELECT i, '+1', '2024-03-01', 'c', printf('%.200c', 'x'), 1, 0, 1, ' ', 'ללא צבע', 0, 0 FROM n;\n"
        "CREATE TABLE bckpDunmar AS SELECT * FROM dunmar;\n");
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data, fileSql(eightLines(QStringLiteral("400"), fifthReference)) + leftovers,
        QStringLiteral("shop.cfx"));
    const qint64 before = QFileInfo(cfx).size();
    QVERIFY(before > 4 * 1024 * 1024);
    QVERIFY(run.start({QStringLiteral("open ") + cfx}));
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitCode(), 0);
    QCOMPARE(run.messageTexts(), QStringList{kSuccess});
    const QString tables = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE name IN ('tempDunmar', 'bckpDunmar', 'savedDunmar')");
    QCOMPARE(testsupport::scalarIn(cfx, tables), 0.0);
    QCOMPARE(linesIn(cfx), 8);
    QVERIFY2(QFileInfo(cfx).size() < before / 4,
             qPrintable(QStringLiteral("%1 bytes of %2").arg(QFileInfo(cfx).size()).arg(before)));
    const QStringList written = repairCopies(run.env.data);
    QCOMPARE(written.size(), copies);
    for (const QString& copy : written) {
        const QString path = run.env.data + QLatin1Char('/') + copy;
        QCOMPARE(testsupport::scalarIn(path, tables), 0.0);
        QCOMPARE(linesIn(path), 8);
    }
}

QTEST_GUILESS_MAIN(tst_filedata_e2e)
#include "tst_filedata_e2e.moc"
