// The repair run of the real program on files it must leave exactly as they were (compared by
// their SHA-256 before and after the run), and the reset-line prompt answered by the test script.
#include "model/ExitStatus.h"
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QVariantList>

namespace {

const QString kSuccess = QStringLiteral("תיקון הקובץ הסתיים בהצלחה");

QString kinds()
{
    return testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"));
}

const char* kSettings = R"SQL(
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays)
VALUES (NULL, 0, 1, 0, '(none)', 30);
)SQL";

// Three lines on three days; `marker` is the zee of the first.
QString lines(const QString& marker)
{
    return QStringLiteral(
               "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
               "relate, IndTzefi) VALUES\n"
               "('+1', '2024-03-01', '1', 'פתיחה', 1000, 0, 1, '%1', 'ללא צבע', 0, 0),\n"
               "('-1', '2024-03-02', '2', 'שכר', 0, 200, 2, ' ', 'ללא צבע', 0, 0),\n"
               "('+1', '2024-03-03', '3', 'מכירה', 50, 0, 1, ' ', 'ללא צבע', 0, 0);\n")
        .arg(marker);
}

const QString kMarked = QStringLiteral("ZZZZZZZZZZ");

QByteArray sha256(const QString& path)
{
    return QCryptographicHash::hash(testsupport::fileBytes(path), QCryptographicHash::Sha256);
}

QStringList repairCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.before-repair-*")}, QDir::Files);
}

// A left-to-right run inside a Hebrew message, between its isolate marks.
QString isolated(const QString& run)
{
    return QChar(0x2066) + run + QChar(0x2069);
}

const QString kRefusalTitle = QStringLiteral("שגיאה");

} // namespace

class TestUntouchedFileE2E : public QObject {
    Q_OBJECT

private slots:
    // Files the run refuses, and sound ones it only reads (empty settings, a file in WAL mode):
    // each ends as it began, byte for byte, without a copy beside it. A damaged file is refused
    // when it is opened, whether or not it has a line to repair and wherever the damage is
    // (FILE in a message stands for the file's path). Every refusal has the same title, and
    // the path or the number with its sign it names is a left-to-right run of its own.
    void fileStaysAsItWas_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("change");   // "damage TABLE" (its root page) or "wal"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // The missing marker and the empty reference would both be repaired, had the file been
        // taken.
        const QString toRepair = QString(lines(QStringLiteral(" "))).replace("'2', 'שכר'", "'', 'שכר'");
        QTest::newRow("ids that are not whole numbers")
            << QString::fromUtf8(kSettings) + kinds() + toRepair
                   + testsupport::rebuiltLinesSql(QStringLiteral("id"),
                                                  {{QStringLiteral("id"), QStringLiteral("'x' || id")}})
            << QString()
            << QStringLiteral("בקובץ יש שורות שהמזהה שלהן אינו מספר שלם. לא ניתן לתקן את הקובץ, "
                              "והוא לא שונה.")
            << kRefusalTitle;
        QTest::newRow("a negative id twice")
            << QString::fromUtf8(kSettings) + kinds() + lines(kMarked)
                   + testsupport::rebuiltLinesSql(QStringLiteral("id INTEGER"))
                   + "INSERT INTO dunmar (id, kind, date, confirm, detail, \"in\", out, TypeNum, zee, "
                     "memo, relate, IndTzefi) VALUES\n"
                     "(-7, '+1', '2024-03-04', '4', 'א', 5, 0, 1, ' ', 'ללא צבע', 0, 0),\n"
                     "(-7, '+1', '2024-03-05', '5', 'ב', 6, 0, 1, ' ', 'ללא צבע', 0, 0);\n"
            << QString()
            << QStringLiteral("בקובץ יש שתי שורות או יותר עם המזהה ") + isolated(QStringLiteral("-7"))
                   + QStringLiteral(". לא ניתן לתקן את הקובץ, והוא לא שונה.")
            << kRefusalTitle;
        QTest::newRow("empty settings")
            << QStringLiteral("INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, "
                              "NDays) VALUES (NULL, NULL, NULL, NULL, NULL, NULL);\n")
                   + kinds() + lines(kMarked)
            << QString() << kSuccess << QStringLiteral("דונמר");
        QString damaged = QString::fromUtf8(kSettings) + kinds()
                          + QString(lines(kMarked)).replace("'2', 'שכר'", "'', 'שכר'")
                          + "CREATE TABLE notes (k INTEGER PRIMARY KEY, t);\n";
        for (int k = 0; k < 300; ++k)
            damaged += QStringLiteral("INSERT INTO notes (t) VALUES ('%1');\n").arg(QString(60, QLatin1Char('n')));
        const QString refused =
            QStringLiteral("לא ניתן לפתוח את הקובץ ") + isolated(QStringLiteral("FILE")) + QStringLiteral("\\nהקובץ פגום.");
        QTest::newRow("damaged page") << damaged << QStringLiteral("damage notes") << refused << kRefusalTitle;
        const QString sound = QString::fromUtf8(kSettings) + kinds() + lines(kMarked);
        QTest::newRow("damaged settings, nothing to repair")
            << sound << QStringLiteral("damage Defaults") << refused << kRefusalTitle;
        QTest::newRow("damaged types") << sound << QStringLiteral("damage Types") << refused << kRefusalTitle;
        // Every page sound, an index out of step with its table: the full check beside the read
        // refuses the file before the repair of the empty reference, or the success, is written.
        QTest::newRow("an index out of step") << sound << QStringLiteral("misindex") << refused << kRefusalTitle;
        QTest::newRow("an index out of step, a line to repair")
            << QString::fromUtf8(kSettings) + kinds() + toRepair << QStringLiteral("misindex") << refused
            << kRefusalTitle;
        // The lines table declares a constraint that some of its lines break: a CHECK, which a
        // connection that only reads does not see, or a NOT NULL. The file also has an income that
        // is no number, for the second copy to fill with 0: it is refused when it is opened, before
        // the copy could write.
        const QString constrained = QString::fromUtf8(kSettings) + kinds() + lines(kMarked)
                                    + "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, "
                                      "memo, relate, IndTzefi) VALUES\n"
                                      "('+1', '2024-03-04', '4', 'החזר', -5, 0, 1, ' ', 'ללא צבע', 0, 0),\n"
                                      "('+1', '2024-03-05', '5', 'מילים', 'abc', 0, 1, ' ', 'ללא צבע', 0, 0);\n"
                                      "PRAGMA writable_schema=ON;\n";
        QTest::newRow("a CHECK its lines break, a line to repair")
            << constrained
                   + "UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || ', CHECK (\"in\" >= 0))' "
                     "WHERE name = 'dunmar';\n"
            << QString() << refused << kRefusalTitle;
        QTest::newRow("a NOT NULL its lines break, a line to repair")
            << constrained
                   + "UPDATE sqlite_master SET sql = replace(sql, 'ConstantLineNum INTEGER', "
                     "'ConstantLineNum INTEGER NOT NULL') WHERE name = 'dunmar';\n"
            << QString() << refused << kRefusalTitle;
        QTest::newRow("a file in WAL mode") << sound << QStringLiteral("wal") << kSuccess << QStringLiteral("דונמר");
    }
    void fileStaysAsItWas()
    {
        QFETCH(QString, sql);
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, title);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildCfxFromSql(run.env.data, sql, QStringLiteral("shop.cfx"));
        if (change.startsWith(QLatin1String("damage ")))
            QVERIFY(testsupport::damageRootPage(cfx, change.section(QLatin1Char(' '), 1)));
        if (change == QLatin1String("misindex"))
            QVERIFY(testsupport::misindexLines(cfx));
        if (change == QLatin1String("wal"))
            testsupport::putInState(cfx, testsupport::SourceState::Wal);
        if (QTest::currentTestFailed())
            return;
        message.replace(QStringLiteral("FILE"), cfx);
        const QByteArray before = sha256(cfx);
        QVERIFY(run.start({QStringLiteral("open ") + cfx}));
        QVERIFY(run.finished());
        // Every refusal here is of the file itself.
        QCOMPARE(run.process.exitCode(), title == kRefusalTitle ? int(model::ExitStatus::Refused) : 0);
        QCOMPARE(run.messageTexts(), QStringList{message});
        QCOMPARE(run.messageTitles(), QStringList{title});
        QCOMPARE(sha256(cfx), before);
        QCOMPARE(repairCopies(run.env.data), QStringList{});
        QVERIFY(!QFile::exists(cfx + QStringLiteral("-wal")));
    }

    // A file of an older program, whose line ids are no key: two lines share the id 6, one of them
    // a sale of 7,300.00, the other one that a repair would find by that id alone (one without a
    // kind, one of an unknown kind, one whose colour keeps the mark of an unsaved line, one
    // without a kind sharing the id with the reset line). The run refuses the file before it
    // writes anything: its lines, their sum and its reset line stay, byte for byte, and no copy
    // is written.
    void idTwiceRefused_data()
    {
        QTest::addColumn<QString>("other");      // the values of the other line with the id 6
        QTest::addColumn<QString>("saleMemo");   // the sale's colour
        QTest::addColumn<int>("markedId");       // the line that holds the reset marker
        QTest::addColumn<QString>("leftover");   // what a killed run left in the file
        QTest::newRow("no kind")
            << QStringLiteral("(6, NULL, '2024-03-04', '4', 'בלי סיווג', 10, 0, 1, ' ', 'ללא צבע', 0, 0)")
            << QStringLiteral("ללא צבע") << 1 << QString();
        QTest::newRow("a working table left behind")
            << QStringLiteral("(6, NULL, '2024-03-04', '4', 'בלי סיווג', 10, 0, 1, ' ', 'ללא צבע', 0, 0)")
            << QStringLiteral("ללא צבע") << 1
            << QStringLiteral("CREATE TABLE tempDunmar AS SELECT * FROM dunmar;\n");
        QTest::newRow("unknown kind")
            << QStringLiteral("(6, '+9', '2024-03-04', '4', 'סיווג לא ידוע', 10, 0, 1, ' ', 'ללא צבע', 0, 0)")
            << QStringLiteral("ללא צבע") << 1 << QString();
        QTest::newRow("memo")
            << QStringLiteral("(6, '+1', '2024-03-04', '4', 'חדשה', 10, 0, 1, ' ', 'newline ללא צבע', 0, 0)")
            << QStringLiteral("IMPORTANT note") << 1 << QString();
        QTest::newRow("marker")
            << QStringLiteral("(6, NULL, '2024-03-04', '4', 'בלי סיווג', 10, 0, 1, ' ', 'ללא צבע', 0, 0)")
            << QStringLiteral("ללא צבע") << 6 << QString();
    }
    void idTwiceRefused()
    {
        QFETCH(QString, other);
        QFETCH(QString, saleMemo);
        QFETCH(int, markedId);
        QFETCH(QString, leftover);
        testsupport::ProgramRun run;
        const QString sql =
            QString::fromUtf8(kSettings) + kinds()
            + "DROP TABLE dunmar;\n"
              "CREATE TABLE dunmar (id INTEGER, kind TEXT, date TEXT, confirm TEXT, detail TEXT, "
              "\"in\" REAL, out REAL, TypeNum INTEGER, zee TEXT, memo TEXT, relate INTEGER, "
              "IndTzefi INTEGER, ConstantLineNum INTEGER);\n"
              "INSERT INTO dunmar (id, kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
              "relate, IndTzefi) VALUES\n"
            + QStringLiteral("(1, '+1', '2024-03-01', '1', 'פתיחה', 1000, 0, 1, '%1', 'ללא צבע', 0, 0),\n"
                             "(2, '-1', '2024-03-02', '2', 'שכר', 0, 200, 2, ' ', 'ללא צבע', 0, 0),\n"
                             "(6, '+1', '2024-03-03', '3', 'מכירה', 7300, 0, 1, '%2', '%3', 0, 0),\n%4;\n")
                  .arg(markedId == 1 ? kMarked : QStringLiteral(" "),
                       markedId == 6 ? kMarked : QStringLiteral(" "), saleMemo, other)
            + leftover;
        const QString cfx = testsupport::buildCfxFromSql(run.env.data, sql, QStringLiteral("shop.cfx"));
        // The number of lines, their sum and the line that holds the reset marker.
        const auto state = [&cfx] {
            platform::Connection c;
            c.open(cfx);
            const platform::Row r = *c.queryOne(
                QStringLiteral("SELECT count(*), total(\"in\" - out), (SELECT group_concat(id || ' ' || detail) "
                               "FROM dunmar WHERE zee = ?) FROM dunmar"),
                {kMarked});
            return QVariantList{r.value(0), r.value(1), r.value(2)};
        };
        const QVariantList before = state();
        QCOMPARE(before.value(0).toInt(), 4);
        QCOMPARE(before.value(1).toDouble(), 1000.0 - 200.0 + 7300.0 + 10.0);
        const QByteArray digest = sha256(cfx);
        QVERIFY(run.start({QStringLiteral("open ") + cfx}));
        QVERIFY(run.finished());
        QCOMPARE(run.process.exitCode(), int(model::ExitStatus::Refused));
        QCOMPARE(run.messageTexts(),
                 QStringList{QStringLiteral("בקובץ יש שתי שורות או יותר עם המזהה ") + isolated(QStringLiteral("6"))
                             + QStringLiteral(". לא ניתן לתקן את הקובץ, והוא לא שונה.")});
        QCOMPARE(state(), before);
        QCOMPARE(sha256(cfx), digest);
        QCOMPARE(repairCopies(run.env.data), QStringList{});
    }

    // A file without a reset marker: the test script answers the reset-line prompt. A date marks
    // the last line on or before it, OK without one the first line; closing the prompt ends the
    // run with the file as it was, as the user's stop.
    void resetLinePrompt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("marked");
        QTest::newRow("a date") << QStringLiteral("answer ok 02/03/2024") << QStringLiteral("שכר");
        QTest::newRow("the first line") << QStringLiteral("answer ok") << QStringLiteral("פתיחה");
        QTest::newRow("closed") << QStringLiteral("answer cancel") << QString();
    }
    void resetLinePrompt()
    {
        QFETCH(QString, answer);
        QFETCH(QString, marked);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildCfxFromSql(
            run.env.data, QString::fromUtf8(kSettings) + kinds() + lines(QStringLiteral(" ")),
            QStringLiteral("shop.cfx"));
        const QByteArray before = sha256(cfx);
        QVERIFY(run.start({answer, QStringLiteral("open ") + cfx}));
        QVERIFY(run.finished());
        QCOMPARE(run.process.exitCode(), int(marked.isEmpty() ? model::ExitStatus::StoppedByUser : model::ExitStatus::Done));
        const QStringList said = run.messageTexts();
        QVERIFY2(!said.isEmpty() && said.first().startsWith(QStringLiteral("מערכת הדונמר לא מצאה שורת איפוס")),
                 qPrintable(run.messages()));
        if (marked.isEmpty()) {
            QCOMPARE(said.size(), 1);
            QCOMPARE(sha256(cfx), before);
            return;
        }
        QCOMPARE(said.last(), kSuccess);
        platform::Connection c;
        c.open(cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(detail) FROM dunmar WHERE zee=?"), {kMarked})
                     .toString(),
                 marked);
        QCOMPARE(repairCopies(run.env.data).size(), 1);
    }
};

QTEST_MAIN(TestUntouchedFileE2E)
#include "tst_untouchedfile_e2e.moc"
