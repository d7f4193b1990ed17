// The open dialog leaves the file alone while it loads, on the desktops whose theme gives each
// file the icon of its type (GNOME, KDE): the real run on a virtual X server with openbox, told
// it runs on such a desktop, opens a large file through its open dialog, and the test holds the
// load in the middle of its read while the file's folder changes again and again (new files, a
// database beside it written, its own journal made and removed by the writes refused). Another
// process's write of the file is refused throughout, and no descriptor of a .cfx file is closed
// outside SQLite while SQLite has it open, nor any under a lock of the process (the preloaded
// tests/preload/KeptLocks.cpp notes each). A dialog still alive, whose theme read each file's
// first bytes to tell its icon, closed such a descriptor at the first change, and the write went
// through.
#include "model/Progress.h"
#include "platform/Connection.h"
#include "shell/StatusLabel.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/PlainDesktop.h"
#include "support/ProgramRun.h"
#include "support/SampleFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>

namespace {

constexpr int kAdded = 60000;
constexpr int kChanges = 6;

// Whether another process can write the database at path now: sqlite3's BEGIN IMMEDIATE, an
// UPDATE and a COMMIT, without waiting (its journal comes and goes in the folder either way).
bool anotherProcessMayWrite(const QString& path)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {path, QStringLiteral("BEGIN IMMEDIATE; UPDATE dunmar SET detail = 'other' WHERE id = 1; COMMIT;")});
    return sqlite.waitForFinished(testsupport::testWaitLimit()) && sqlite.exitStatus() == QProcess::NormalExit
           && sqlite.exitCode() == 0;
}

} // namespace

class tst_folderchange_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void loadKeepsItsLocks_data();
    void loadKeepsItsLocks();
};

void tst_folderchange_desktop_e2e::loadKeepsItsLocks_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("kdeSession");   // KDE_SESSION_VERSION: Qt takes KDE's theme by it
    QTest::newRow("GNOME") << QStringLiteral("GNOME") << QString();
    QTest::newRow("KDE") << QStringLiteral("KDE") << QStringLiteral("5");
}

void tst_folderchange_desktop_e2e::loadKeepsItsLocks()
{
    QFETCH(QString, desktop);
    QFETCH(QString, kdeSession);
    START_PLAIN_DESKTOP(screen, testsupport::PlainDesktop::testScreens().constFirst());

    testsupport::ProgramRun run;
    // In the home folder, where the open dialog starts.
    const QString cfx = testsupport::buildCfxFromSql(run.env.home, testsupport::mendedSampleSql(), QStringLiteral("sample.cfx"));
    int lines = 0;
    {
        platform::Connection c;
        c.open(cfx);
        c.execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                 "SELECT (SELECT kind FROM dunmar WHERE kind LIKE '-%' LIMIT 1), "
                                 "date('2031-01-01', '+' || (i / 7) || ' days'), CAST(i AS TEXT), 'line ' || i, 0, "
                                 "1 + (i % 13) * 0.25, (SELECT TypeNum FROM dunmar WHERE kind LIKE '-%' LIMIT 1), ' ', "
                                 "(SELECT memo FROM dunmar LIMIT 1), 0, 0 FROM n"),
                  {kAdded});
        lines = c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt();
    }
    const QString neighbour = testsupport::buildFixture(run.env.home, QStringLiteral("basic.sql"), QStringLiteral("neighbour.cfx"));

    // Held at the first share of the lines the read shows; then, at each change of the folder,
    // the run says it has handled its events since.
    const QString held = shell::status::readingLinesDone(model::Progress::percentOf(50000, lines));
    QStringList script{QStringLiteral("hold lines"), QStringLiteral("open ") + cfx, QStringLiteral("window דונמר - sample"),
                       QStringLiteral("property lblStatus text ") + held,
                       QStringLiteral("text lblStatus ") + run.path(QStringLiteral("held.txt"))};
    for (int i = 1; i <= kChanges; ++i)
        script << QStringLiteral("waitfile ") + run.path(QStringLiteral("changed%1").arg(i))
               << QStringLiteral("text lblStatus ") + run.path(QStringLiteral("seen%1.txt").arg(i));
    script << QStringLiteral("waitfile ") + run.path(QStringLiteral("letgo")) << QStringLiteral("release lines");
    const QString closes = run.path(QStringLiteral("closes.txt"));
    QMap<QString, QString> environment{{QStringLiteral("KEPT_LOCKS_FILES"), QStringLiteral(".cfx")},
                                       {QStringLiteral("KEPT_LOCKS_LOG"), closes},
                                       {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                       {QStringLiteral("DISPLAY"), screen.display()},
                                       {QStringLiteral("XDG_RUNTIME_DIR"), run.path(QStringLiteral("run"))},
                                       {QStringLiteral("XDG_CURRENT_DESKTOP"), desktop}};
    if (kdeSession.isEmpty())
        run.unsetVariables << QStringLiteral("KDE_SESSION_VERSION");
    else
        environment.insert(QStringLiteral("KDE_SESSION_VERSION"), kdeSession);
    QVERIFY(run.start(script, testsupport::preloading(testsupport::keptLocksLibrary(), environment)));
    QVERIFY2(run.waitFor([&] { return QFile::exists(run.path(QStringLiteral("held.txt"))) || run.process.state() != QProcess::Running; })
                 && QFile::exists(run.path(QStringLiteral("held.txt"))),
             qPrintable(run.messages()));
    QVERIFY(!anotherProcessMayWrite(cfx));

    for (int i = 1; i <= kChanges; ++i) {
        // The folder changes: a new file, a database beside the file written (its journal comes
        // and goes), and a write of the file itself tried.
        QVERIFY(testsupport::writeFileBytes(run.env.home + QStringLiteral("/new%1.cfx").arg(i), testsupport::fileBytes(neighbour)));
        QVERIFY(anotherProcessMayWrite(neighbour));
        QVERIFY2(!anotherProcessMayWrite(cfx), qPrintable(QStringLiteral("change %1: %2").arg(i).arg(run.read(QStringLiteral("closes.txt")))));
        QVERIFY(testsupport::writeFileBytes(run.path(QStringLiteral("changed%1").arg(i)), "changed"));
        QVERIFY2(run.waitFor([&] {
            return QFile::exists(run.path(QStringLiteral("seen%1.txt").arg(i))) || run.process.state() != QProcess::Running;
        }) && QFile::exists(run.path(QStringLiteral("seen%1.txt").arg(i))),
                 qPrintable(run.messages()));
        QVERIFY2(!anotherProcessMayWrite(cfx), qPrintable(QStringLiteral("change %1: %2").arg(i).arg(run.read(QStringLiteral("closes.txt")))));
        QVERIFY2(!QFile::exists(closes), qPrintable(run.read(QStringLiteral("closes.txt"))));
    }

    // Let go, the load ends as it does on any desktop.
    QVERIFY(testsupport::writeFileBytes(run.path(QStringLiteral("letgo")), "go"));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QVERIFY2(run.messages().contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY2(!QFile::exists(closes), qPrintable(run.read(QStringLiteral("closes.txt"))));
}

QTEST_MAIN(tst_folderchange_desktop_e2e)
#include "tst_folderchange_desktop_e2e.moc"
