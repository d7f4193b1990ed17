// A file may set rules of its own for its lines (a CHECK constraint of its lines table, such as
// `out <= 20000`). A value typed into the real program's main grid that such a rule refuses is
// told as the file's own rule, not as a file that does not fit; the file keeps its value, the
// cell shows it again, and SQLite's text goes to the trace only.
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

namespace {

const QString kDoesNotFit = platform::dbFailureText(platform::DbFailure::DoesNotFit);
const QString kFilesOwnRule = QStringLiteral("הקובץ עצמו אינו מתיר ערך זה בשדה זה (כלל שנקבע בקובץ אוסר אותו)");

// basic.sql's lines table again, with a rule of its own over its lines.
QString linesWithRule(const QString& rule)
{
    return testsupport::fixtureText(QStringLiteral("basic.sql"))
           + QStringLiteral("\nALTER TABLE dunmar RENAME TO plain;\n"
                            "CREATE TABLE dunmar (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT, date TEXT, "
                            "confirm TEXT, detail TEXT, \"in\" REAL, out REAL, TypeNum INTEGER, zee TEXT, "
                            "memo TEXT, relate INTEGER, IndTzefi INTEGER, ConstantLineNum INTEGER, CHECK (%1));\n"
                            "INSERT INTO dunmar SELECT * FROM plain;\n"
                            "DROP TABLE plain;\n")
                 .arg(rule);
}

} // namespace

class tst_filerule_e2e : public QObject {
    Q_OBJECT
private slots:
    void refusedValueIsTheFilesOwnRule_data();
    void refusedValueIsTheFilesOwnRule();
};

void tst_filerule_e2e::refusedValueIsTheFilesOwnRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("told");        // what the message says before the reason
    QTest::addColumn<QString>("field");       // the file's field typed into
    QTest::addColumn<QString>("detail");      // the line typed into: its detail, as the file keeps it
    QTest::addColumn<QString>("shown");       // its cell as shown after the refusal
    QTest::addColumn<QString>("stored");      // and as the file keeps it
    const QString changeNotSaved = QStringLiteral("השינוי לא נשמר בקובץ: ");
    // The lines after the reset date (05/03), so that no question comes first.
    QTest::newRow("an expense above the file's limit")
        << QStringLiteral("out <= 20000")
        << QStringList{QStringLiteral("cell out 5"), QStringLiteral("type 25000"), QStringLiteral("key Return")}
        << changeNotSaved << QStringLiteral("out") << QStringLiteral("ספק ציוד") << QStringLiteral("1,250.50")
        << QStringLiteral("1250.5");
    QTest::newRow("an income turned into an expense above the limit")
        << QStringLiteral("out <= 20000")
        << QStringList{QStringLiteral("cell out 6"), QStringLiteral("type 25000"), QStringLiteral("key Return")}
        << changeNotSaved << QStringLiteral("out") << QStringLiteral("מכירה ללקוח ב") << QStringLiteral("0.00")
        << QStringLiteral("0");
    QTest::newRow("a detail longer than the file allows")
        << QStringLiteral("length(detail) <= 15")
        << QStringList{QStringLiteral("cell detail 7"), QStringLiteral("type מע\"מ של חודש פברואר"),
                       QStringLiteral("key Return")}
        << changeNotSaved << QStringLiteral("detail") << QStringLiteral("מע\"מ") << QStringLiteral("מע\"מ")
        << QStringLiteral("מע\"מ");
    QTest::newRow("a new line above the limit")
        << QStringLiteral("out <= 20000")
        << QStringList{QStringLiteral("click cmdAdd"), QStringLiteral("cell date 9"), QStringLiteral("type 14/3/2024"),
                       QStringLiteral("key Return"), QStringLiteral("cell out 9"), QStringLiteral("type 25000"),
                       QStringLiteral("key Return"), QStringLiteral("cell kind 1"), QStringLiteral("key Esc")}
        << QStringLiteral("השורה החדשה לא נשמרה בקובץ: ") << QString() << QString() << QString() << QString();
}

void tst_filerule_e2e::refusedValueIsTheFilesOwnRule()
{
    QFETCH(QString, rule);
    QFETCH(QStringList, actions);
    QFETCH(QString, told);
    QFETCH(QString, field);
    QFETCH(QString, detail);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(run.env.data, linesWithRule(rule), QStringLiteral("rule.cfx"));
    const QByteArray before = testsupport::fileBytes(cfx);
    QVERIFY(testsupport::writeFileBytes(run.env.ini(), "[misc]\ndebug=1\n"));   // the trace
    const QString grid = run.path(QStringLiteral("grid.txt"));
    QVERIFY(run.start(QStringList{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                                  QStringLiteral("window דונמר - rule"), QStringLiteral("loaded")}
                          + actions
                          + QStringList{QStringLiteral("grid msfgMain ") + grid, QStringLiteral("word close")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    // One message: the file's own rule, in the user's words, and nothing of SQLite's.
    const QStringList texts = run.messageTexts();
    QVERIFY2(texts == QStringList{told + kFilesOwnRule}, qPrintable(texts.join(QLatin1Char('\n'))));
    QVERIFY(!texts.first().contains(kDoesNotFit));
    QVERIFY(!texts.first().contains(QStringLiteral("CHECK"), Qt::CaseInsensitive));
    // SQLite's own text is the trace's.
    QFile trace(run.env.log + QStringLiteral("/dunmar-trace.log"));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(trace.readAll()).contains(QStringLiteral("CHECK constraint failed: ") + rule));
    {
        platform::Connection c;
        c.open(cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt(), 8);
        if (field.isEmpty())
            return;   // typing a new line's date moves the reset marker in the file, to where it was
        QCOMPARE(c.scalar(QStringLiteral("SELECT %1 FROM dunmar WHERE detail = ?").arg(field), {detail}).toString(),
                 stored);
    }
    // The file is as it was: the value refused was never written.
    QCOMPARE(testsupport::fileBytes(cfx), before);
    // The cell shows the file's value again.
    const auto rows = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("grid.txt")));
    bool seen = false;
    for (const QStringList& row : rows) {
        if (!row.contains(detail) || row.size() < 8)
            continue;
        seen = true;
        QVERIFY2(row.contains(shown), qPrintable(row.join(QLatin1Char('|'))));
    }
    QVERIFY(seen);
}

QTEST_MAIN(tst_filerule_e2e)
#include "tst_filerule_e2e.moc"
