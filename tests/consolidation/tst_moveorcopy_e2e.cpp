// Moving lines in the real program, driven by its test script: three selected lines go to
// another file, a line on that file's reset date stays and is reported, the one kind the target
// lacks is asked once, and both files hold, together, the money they held before; a target with
// a password is neither read nor written before it is given.
#include "model/Formats.h"
#include "platform/Connection.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>

namespace {

const QString moneySql = QStringLiteral("SELECT round(total(\"in\") - total(out), 2) FROM dunmar");

} // namespace

class tst_moveorcopy_e2e : public QObject {
    Q_OBJECT
private slots:
    void moveThroughTheProgram();
    void protectedTargetAsksItsPassword();
    void targetWithIdsNotItsOwnIsRefused_data();
    void targetWithIdsNotItsOwnIsRefused();
};

void tst_moveorcopy_e2e::moveThroughTheProgram()
{
    testsupport::ProgramRun run;
    // In a: the supplier line of 10 March is of kind -4 too. In b: no kind -4, and the reset
    // line on 10 March.
    const QString a = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql"))
            + QStringLiteral("UPDATE dunmar SET kind = '-4' WHERE detail = 'ספק ציוד';"),
        QStringLiteral("a.cfx"));
    const QString b = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql"))
            + QStringLiteral("DELETE FROM category WHERE id = '-4';"
                             "UPDATE dunmar SET zee = ' ';"
                             "UPDATE dunmar SET zee = 'ZZZZZZZZZZ' WHERE detail = 'ספק ציוד';"),
        QStringLiteral("b.cfx"));
    const double moneyBefore = testsupport::scalarIn(a, moneySql) + testsupport::scalarIn(b, moneySql);
    const QString before = run.path(QStringLiteral("before.txt"));
    const QString after = run.path(QStringLiteral("after.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + a,
                       QStringLiteral("window דונמר - a"),
                       QStringLiteral("grid msfgMain ") + before,
                       QStringLiteral("select 5 8"), QStringLiteral("click cmdMove"),
                       QStringLiteral("window frmMoveOrCopy"), QStringLiteral("click cmdBrowse"),
                       QStringLiteral("open ") + b, QStringLiteral("click cmdOK"),
                       QStringLiteral("window dlgKind"), QStringLiteral("focus lstKind_0"),
                       QStringLiteral("key Down"),
                       QStringLiteral("grid msfgMain ") + after},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(after) || run.process.state() != QProcess::Running;
    }) && QFile::exists(after),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    // The grid shows the file as reloaded after the move: the 10 March line stayed.
    const auto rows = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("after.txt")));
    QCOMPARE(rows.size(), 2 + 5);   // widths, headings, five lines
    QVERIFY(rows.last().contains(QStringLiteral("ספק ציוד")));

    QCOMPARE(testsupport::scalarIn(a, QStringLiteral("SELECT count(*) FROM dunmar")), 5.0);
    QCOMPARE(testsupport::scalarIn(b, QStringLiteral("SELECT count(*) FROM dunmar")), 11.0);
    QCOMPARE(testsupport::scalarIn(a, moneySql) + testsupport::scalarIn(b, moneySql), moneyBefore);
    // b's own lines are its first eight. The kind b lacks became the one picked (Down in the
    // expense list from its first entry: -1); the forecast line kept its flag.
    QCOMPARE(testsupport::scalarIn(b, QStringLiteral("SELECT count(*) FROM dunmar WHERE id > 8 AND detail = "
                                        "'מע\"מ' AND kind = '-1' AND out = 2100 AND TypeNum = 4")),
             1.0);
    QCOMPARE(testsupport::scalarIn(b, QStringLiteral("SELECT count(*) FROM dunmar WHERE id > 8 AND detail = "
                                        "'תחזית מכירות' AND IndTzefi = 1 AND relate = 99")),
             1.0);
    const QStringList shown = run.messages().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QStringLiteral("\tדונמר\t3 שורות הועברו")), qPrintable(shown.first()));
    QVERIFY2(shown.first().contains(QStringLiteral("שורה אחת לא הועברה")), qPrintable(shown.first()));
}

// A target with a password: the prompt comes before anything is read or written, a wrong
// password is refused and asked again, a cancel leaves both files as they were; with the right
// one the lines go.
void tst_moveorcopy_e2e::protectedTargetAsksItsPassword()
{
    testsupport::ProgramRun run;
    const QString a = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"), QStringLiteral("a.cfx"));
    const QString b = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql")) + QStringLiteral("UPDATE Defaults SET Password = 'Sod7';"),
        QStringLiteral("b.cfx"));
    const QByteArray aBefore = testsupport::fileBytes(a);
    const QByteArray bBefore = testsupport::fileBytes(b);
    const QString cancelled = run.path(QStringLiteral("cancelled.txt"));
    const QString after = run.path(QStringLiteral("after.txt"));
    const QString go = run.path(QStringLiteral("go"));
    const QStringList toB{QStringLiteral("select 5 8"), QStringLiteral("click cmdMove"),
                          QStringLiteral("window frmMoveOrCopy"), QStringLiteral("click cmdBrowse"),
                          QStringLiteral("open ") + b, QStringLiteral("click cmdOK"),
                          QStringLiteral("window frmPassword"), QStringLiteral("focus txtPassw")};
    QVERIFY(run.start(QStringList{QStringLiteral("stay"), QStringLiteral("open ") + a,
                                  QStringLiteral("window דונמר - a")}
                          + toB
                          + QStringList{QStringLiteral("type sod7"), QStringLiteral("click cmdOK"),
                                        QStringLiteral("window frmPassword"), QStringLiteral("click cmdCancel"),
                                        QStringLiteral("grid msfgMain ") + cancelled,
                                        QStringLiteral("waitfile ") + go}
                          + toB
                          + QStringList{QStringLiteral("type Sod7"), QStringLiteral("click cmdOK"),
                                        QStringLiteral("grid msfgMain ") + after},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    const auto waitFor = [&](const QString& file) {
        return run.waitFor([&] {
            return QFile::exists(file) || run.process.state() != QProcess::Running
                   || run.messages().contains(QStringLiteral("script: cannot"));
        }) && QFile::exists(file);
    };
    QVERIFY2(waitFor(cancelled), qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    // Refused and cancelled: neither file has changed.
    QCOMPARE(testsupport::fileBytes(a), aBefore);
    QCOMPARE(testsupport::fileBytes(b), bBefore);
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY2(waitFor(after), qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    const QStringList shown = run.messages().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), 2);
    // The wrong password (the right one in another case) is refused, and the cancel that follows
    // says nothing: the only other message is the report of the move with the right one.
    QVERIFY2(shown[0].endsWith(QStringLiteral("\tהסיסמה שגויה")), qPrintable(shown[0]));
    QVERIFY2(shown[1].contains(QStringLiteral("\tדונמר\t4 שורות הועברו")), qPrintable(shown[1]));
    QCOMPARE(testsupport::scalarIn(a, QStringLiteral("SELECT count(*) FROM dunmar")), 4.0);
    QCOMPARE(testsupport::scalarIn(b, QStringLiteral("SELECT count(*) FROM dunmar")), 12.0);
}

void tst_moveorcopy_e2e::targetWithIdsNotItsOwnIsRefused_data()
{
    QTest::addColumn<QString>("ids");   // what the target's ids are made, in a plain INTEGER column
    QTest::addColumn<QString>("why");
    const QString notWhole = QStringLiteral("בקובץ יש שורות שהמזהה שלהן אינו מספר שלם");
    QTest::newRow("1, 5 and the text 'x'")
        << QStringLiteral("DELETE FROM dunmar WHERE id NOT IN (1, 4, 5, 8); UPDATE dunmar SET id = 'x' WHERE id = 8;")
        << notWhole;
    // A whole number beyond 64 bits is kept as a real: told as too large, not as no whole number.
    const QString tooLarge = QStringLiteral("בקובץ יש שורות שהמזהה שלהן גדול מדי");
    QTest::newRow("1, 5 and 1e19")
        << QStringLiteral("DELETE FROM dunmar WHERE id NOT IN (1, 4, 5, 8); UPDATE dunmar SET id = 1e19 WHERE id = 8;")
        << tooLarge;
    QTest::newRow("1, 5 and 2^63")
        << QStringLiteral("DELETE FROM dunmar WHERE id NOT IN (1, 4, 5, 8); "
                          "UPDATE dunmar SET id = 9223372036854775808 WHERE id = 8;")
        << tooLarge;
    QTest::newRow("-1e19 and the text 'x'")
        << QStringLiteral("UPDATE dunmar SET id = -1e19 WHERE id = 8; UPDATE dunmar SET id = 'x' WHERE id = 7;")
        << notWhole;
    QTest::newRow("5 twice") << QStringLiteral("UPDATE dunmar SET id = 5 WHERE id = 7;")
                             << QStringLiteral("בקובץ יש שתי שורות או יותר עם אותו מזהה");
}

// A target whose lines are not each found by a whole-number id of its own: the move is refused
// saying why, before a kind is asked for, and neither file changes. (The moved lines would take
// the ids from 1 on, beside the lines that have them.)
void tst_moveorcopy_e2e::targetWithIdsNotItsOwnIsRefused()
{
    QFETCH(QString, ids);
    QFETCH(QString, why);
    testsupport::ProgramRun run;
    const QString a = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"), QStringLiteral("a.cfx"));
    const QString b = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql")) + QLatin1Char('\n')
            + testsupport::rebuiltLinesSql(QStringLiteral("id INTEGER"), {}) + ids
            + QStringLiteral("ALTER TABLE dunmar ADD COLUMN ConstantLineNum INTEGER;\n"),
        QStringLiteral("b.cfx"));
    const QByteArray aBefore = testsupport::fileBytes(a);
    const QByteArray bBefore = testsupport::fileBytes(b);
    const QString after = run.path(QStringLiteral("after.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + a, QStringLiteral("window דונמר - a"),
                       QStringLiteral("select 5 8"), QStringLiteral("click cmdMove"),
                       QStringLiteral("window frmMoveOrCopy"), QStringLiteral("click cmdBrowse"),
                       QStringLiteral("open ") + b, QStringLiteral("click cmdOK"),
                       QStringLiteral("gone frmMoveOrCopy"), QStringLiteral("grid msfgMain ") + after,
                       QStringLiteral("word close")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.finished(), qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QCOMPARE(run.messageTexts(), QStringList{QStringLiteral("לא ניתן להשתמש בקובץ היעד ") + model::ltrText(b)
                                             + QStringLiteral(", ולכן אף קובץ לא שונה: ") + why + QLatin1Char('.')});
    QCOMPARE(testsupport::fileBytes(a), aBefore);
    QCOMPARE(testsupport::fileBytes(b), bBefore);
}

QTEST_GUILESS_MAIN(tst_moveorcopy_e2e)
#include "tst_moveorcopy_e2e.moc"
