// Esc in the dialogs whose pages take every key for themselves, in the running program: the
// open-invoice kinds dialog right after it opens and after the focus went into one of its pages,
// and the forecast pick list after a click in its list. Esc is their Cancel: the dialog goes, the
// main window takes commands again, and the file is as it was. The matches window closes on Esc
// at once while its page loads (held back): its first page, while the wait window stands over the
// main window, and a refreshed one; nothing is coordinated. Esc while the search reads the file
// again (the read held) cancels it once the file is read: the search goes no further.
#include "model/Progress.h"
#include "platform/Connection.h"
#include "shell/StatusLabel.h"
#include "support/CoordRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

namespace {

// A forecast and an actual line after the reset date (2024-03-05) of basic.sql.
const QString extraLines = QStringLiteral(
    "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES "
    "('-3', '2024-03-25', ' ', 'תחזית ספק', 0, 1000, 2, ' ', 'ללא צבע', 0, 1),"
    "('-3', '2024-03-12', ' ', 'תשלום לספק', 0, 300, 2, ' ', 'ללא צבע', 0, 0);");

// Two bank rows after the reset line up to the target date; with the fixture's own row of
// 2024-03-08 they pair with the three lines of match-lines.sql.
const QString matchBankRows = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES "
    "('12-345', '2024-03-06', 0, 8, '4321-A', 'ספק חשבונית', 0, 640, 560),"
    "('12-345', '2024-03-07', 0, 9, NULL, 'העברה', 2000, 0, 2560);\n");

QByteArray digest(const QString& path)
{
    return QCryptographicHash::hash(testsupport::fileBytes(path), QCryptographicHash::Sha256);
}

} // namespace

class tst_escape_e2e : public QObject {
    Q_OBJECT
private slots:
    void escapeCancels_data()
    {
        QTest::addColumn<QStringList>("toDialog");   // from the loaded window to the Esc
        QTest::newRow("invoice kinds, at once")
            << QStringList{QStringLiteral("menu mnuInvoiceKinds"), QStringLiteral("window frmInvoiceKinds")};
        QTest::newRow("invoice kinds, in its page")
            << QStringList{QStringLiteral("menu mnuInvoiceKinds"), QStringLiteral("window frmInvoiceKinds"),
                           QStringLiteral("waitpage wbKinds1 knd"), QStringLiteral("js wbKinds1 document.body.click()"),
                           QStringLiteral("focus wbKinds1")};
        QTest::newRow("forecast pick list, in its list")
            << QStringList{QStringLiteral("cell detail תשלום לספק"), QStringLiteral("click cmdSubtractFromTzefi"),
                           QStringLiteral("window frmSubtractFromTzefi"),
                           // waits until the list is shown: placed and its clicks reach the window
                           QStringLiteral("js wb document.getElementById('t1').rows[0].click()"),
                           QStringLiteral("focus wb")};
    }
    void escapeCancels()
    {
        QFETCH(QStringList, toDialog);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        {
            platform::Connection cn;
            cn.open(cfx);
            cn.execute(extraLines);
        }
        QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                            QStringLiteral("window דונמר - basic"),
                            // the file as loaded, before the dialog
                            QStringLiteral("dump ") + run.path(QStringLiteral("before.txt")),
                            // the file's digest is taken before anything goes on
                            QStringLiteral("waitfile ") + run.path(QStringLiteral("go"))};
        actions << toDialog << QStringLiteral("key Esc")
                // acts only once no modal dialog is left
                << QStringLiteral("focus msfgMain") << QStringLiteral("dump ") + run.path(QStringLiteral("after.txt"))
                << QStringLiteral("word close");
        QByteArray before;
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-20")}}));
        QVERIFY2(run.waitFor([&] { return QFile::exists(run.path(QStringLiteral("before.txt"))); }),
                 qPrintable(run.messages()));
        before = digest(cfx);
        QFile go(run.path(QStringLiteral("go")));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
        QVERIFY(QFile::exists(run.path(QStringLiteral("after.txt"))));
        QCOMPARE(digest(cfx), before);
    }

    void escapeClosesTheMatchesWindowWhileItsPageLoads_data()
    {
        QTest::addColumn<QStringList>("toLoad");   // from the floating button to the page held
        const QStringList search{QStringLiteral("click cmdGo"), QStringLiteral("window frmMatches")};
        QTest::newRow("first page") << QStringList{QStringLiteral("hold matchpage")} + search;
        QTest::newRow("refreshed page")
            << search + QStringList{QStringLiteral("gone frmWaitMessage"), QStringLiteral("focus cmdRefreshMatches"),
                                    QStringLiteral("js wb acceptClicked(1)"),
                                    QStringLiteral("property frmMatches decisions aoo"),
                                    QStringLiteral("hold matchpage"), QStringLiteral("click cmdRefreshMatches")};
    }
    void escapeClosesTheMatchesWindowWhileItsPageLoads()
    {
        QFETCH(QStringList, toLoad);
        testsupport::CoordRun run(matchBankRows, testsupport::fixtureText(QStringLiteral("match-lines.sql")));
        // The window goes while its page is still held back; the main window takes commands again.
        run.start(QStringList{QStringLiteral("click cmdBankCoordination")} + toLoad
                  + QStringList{QStringLiteral("key Esc"), QStringLiteral("gone frmMatches"),
                                QStringLiteral("gone frmWaitMessage"), QStringLiteral("release matchpage"),
                                QStringLiteral("focus msfgMain")}
                  + testsupport::dumpGrids(run, 1));
        QVERIFY(run.finished());
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
        const QList<QStringList> lines = run.grid(QStringLiteral("main1.txt"));
        QVERIFY(!lines.isEmpty());
        for (const QString& line : {QStringLiteral("ספק א"), QStringLiteral("לקוח ג"), QStringLiteral("עמלות")})
            QVERIFY2(!testsupport::coordinated(lines, line), qPrintable(line));
    }

    // The match search reads the file again before its passes: Esc then (the read held at its
    // first share shown, past 50,000 lines) is the search's Cancel, which acts once the file is
    // read. The passes, held too, are never reached: the wait window goes, and the run goes on
    // to its "close" word with nothing coordinated.
    void escapeWhileTheSearchReadsTheFileCancelsIt()
    {
        const QString manyLines = QStringLiteral(
            "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
            "SELECT '-3', date('2031-01-01', '+' || (i / 7) || ' days'), CAST(i AS TEXT), 'large line ' || i, "
            "0, 1 + (i % 13), 2, ' ', 'ללא צבע', 0, 0 FROM n;");
        testsupport::CoordRun run(matchBankRows, testsupport::fixtureText(QStringLiteral("match-lines.sql")) + manyLines);
        int lines = 0;
        {
            platform::Connection c;
            c.open(run.cfx);
            lines = c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt();
        }
        const QString held = shell::status::readingLinesDone(model::Progress::percentOf(50000, lines));
        // (the coordination screen reads the file too: the read is held once it is open)
        run.start(QStringList{QStringLiteral("click cmdBankCoordination"),
                              QStringLiteral("property cmdGo text מצא התאמות"), QStringLiteral("loaded"),
                              QStringLiteral("hold lines"),
                   QStringLiteral("hold matches"), QStringLiteral("click cmdGo"),
                   QStringLiteral("property lblStatus text ") + held, QStringLiteral("key Esc"),
                   // read once the key has been handled: the read still held, the run on
                   QStringLiteral("text lblStatus ") + run.path(QStringLiteral("pressed.txt")),
                   QStringLiteral("release lines"), QStringLiteral("gone frmWaitMessage"),
                   QStringLiteral("focus msfgMain")}
                  + testsupport::dumpGrids(run, 1));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QCOMPARE(run.process.exitCode(), 0);
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
        QCOMPARE(run.read(QStringLiteral("pressed.txt")), held);
        const QList<QStringList> main = run.grid(QStringLiteral("main1.txt"));
        QVERIFY(!main.isEmpty());
        for (const QString& line : {QStringLiteral("ספק א"), QStringLiteral("לקוח ג"), QStringLiteral("עמלות")})
            QVERIFY2(!testsupport::coordinated(main, line), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(tst_escape_e2e)
#include "tst_escape_e2e.moc"
