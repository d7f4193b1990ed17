// References and details keep the user's text: an apostrophe typed into a detail is stored and
// shown as typed, and a backtick stored by an older version is shown as stored and left alone.
#include "platform/Connection.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

class tst_texts_e2e : public QObject {
    Q_OBJECT
private slots:
    void apostrophesStayAsTyped();
};

void tst_texts_e2e::apostrophesStayAsTyped()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql"))
            + QStringLiteral("\nUPDATE dunmar SET confirm = '55`01', detail = 'צ`ק שכירות' WHERE detail = 'שכירות משרד';\n"),
        QStringLiteral("texts.cfx"));
    const QString before = run.path(QStringLiteral("before.txt"));
    const QString after = run.path(QStringLiteral("after.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - texts"),
                       QStringLiteral("grid msfgMain ") + before,
                       QStringLiteral("cell detail ספק ציוד"), QStringLiteral("type O'Neil's"),
                       QStringLiteral("key Return"),
                       QStringLiteral("grid msfgMain ") + after, QStringLiteral("word close")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.process.waitForFinished(testsupport::wholeRunLimit()), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    // The file: the typed detail with its apostrophes; the older line untouched.
    platform::Connection c;
    c.open(cfx);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE detail = ?"), {QStringLiteral("O'Neil's")}).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE detail LIKE '%`%'")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT confirm FROM dunmar WHERE detail = ?"), {QStringLiteral("צ`ק שכירות")}).toString(),
             QStringLiteral("55`01"));

    // The grid: both as stored, before and after the edit.
    auto rowWith = [&](const QString& dump, const QString& text) {
        for (const QStringList& r : testsupport::ProgramRun::dumpLines(run.read(dump)))
            if (r.contains(text))
                return r;
        return QStringList{};
    };
    QVERIFY(rowWith(QStringLiteral("before.txt"), QStringLiteral("צ`ק שכירות")).contains(QStringLiteral("55`01")));
    QVERIFY(!rowWith(QStringLiteral("after.txt"), QStringLiteral("O'Neil's")).isEmpty());
    QVERIFY(rowWith(QStringLiteral("after.txt"), QStringLiteral("O`Neil`s")).isEmpty());
}

QTEST_MAIN(tst_texts_e2e)
#include "tst_texts_e2e.moc"
