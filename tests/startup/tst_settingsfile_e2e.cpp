// The settings file dunmar.ini through whole runs of the real program. A file that is there but
// cannot be read (every open of it fails, as with no descriptor left for it, while a file written
// beside it could still be renamed over it) stays byte for byte as it was: the run neither
// writes its defaults over the user's values nor drops the file's other sections, and its trace
// says why. So does a file whose save at the end fails at any step (a full disk, a disk error).
// The opens and the steps fail through libraries preloaded into the program
// (tests/preload/UnreadableFiles.cpp, FailingCalls.cpp), since the tests run as root, whom mode
// bits do not stop.
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {
const QByteArray kUserSettings("[misc]\r\ndebug=0\r\n\r\n[bank sync]\r\nnDigitsForConfirmComparison=5\r\n"
                               "maxDayDiffForMatch=12\r\n\r\n[help]\r\nhost=help.example\r\nuser=u\r\n\r\n"
                               "[merge]\r\nfile1=/data/a.cfx\r\n");
// A run with the user's settings file that opens a file, switches the trace on while it is open
// (which changes the settings file's debug key at the end) and ends through its Close command,
// under the preloaded library; its trace in *trace. The run ends as any run does.
void runToClose(testsupport::ProgramRun& run, const QString& library, const QMap<QString, QString>& variables,
                QString* trace)
{
    QVERIFY(testsupport::writeFileBytes(run.env.ini(), kUserSettings));
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx, QStringLiteral("loaded"),
                       QStringLiteral("menu mnuCreateLogFile"), QStringLiteral("word close")},
                      testsupport::preloading(library, variables)));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    *trace = QString::fromUtf8(testsupport::fileBytes(run.env.log + QStringLiteral("/dunmar-trace.log")));
}

} // namespace

class tst_settingsfile_e2e : public QObject {
    Q_OBJECT
private slots:
    void unreadableFileIsKept();
    void failedSaveKeepsTheFile_data();
    void failedSaveKeepsTheFile();
};

void tst_settingsfile_e2e::unreadableFileIsKept()
{
    testsupport::ProgramRun run;
    QString trace;
    runToClose(run, testsupport::unreadableFilesLibrary(),
               {{QStringLiteral("UNREADABLE_FILES"), run.env.ini() + QLatin1Char('$')}}, &trace);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(testsupport::fileBytes(run.env.ini()) == kUserSettings, testsupport::fileBytes(run.env.ini()).constData());
    QVERIFY2(trace.contains(QStringLiteral("dunmar.ini not written: it could not be read at the start (")), qPrintable(trace));
}

// The run's save at its end fails at one step: the file keeps its bytes, nothing is left beside
// it, and the trace says which step failed and why. The run itself ends as it would.
void tst_settingsfile_e2e::failedSaveKeepsTheFile_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("traced");
    QTest::newRow("full disk at a write") << "write=ENOSPC" << "/.dunmar.ini."
                                          << "dunmar.ini not written: write dunmar.ini: No space left on device";
    QTest::newRow("disk error at the sync") << "fsync=EIO" << "/.dunmar.ini."
                                            << "dunmar.ini not written: sync dunmar.ini: Input/output error";
    QTest::newRow("folder takes no new file, full disk in place")
        << "open=EACCES,fallocate=ENOSPC" << "dunmar.ini"
        << "dunmar.ini not written: reserve room for dunmar.ini: No space left on device";
}

void tst_settingsfile_e2e::failedSaveKeepsTheFile()
{
    QFETCH(QString, calls);
    QFETCH(QString, files);
    QFETCH(QString, traced);
    testsupport::ProgramRun run;
    QString trace;
    runToClose(run, testsupport::failingCallsLibrary(),
               {{QStringLiteral("FAILING_CALLS"), calls}, {QStringLiteral("FAILING_FILES"), files}}, &trace);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(testsupport::fileBytes(run.env.ini()) == kUserSettings, testsupport::fileBytes(run.env.ini()).constData());
    const QStringList beside = QDir(QFileInfo(run.env.ini()).absolutePath())
                                   .entryList(QDir::Files | QDir::Hidden)
                                   .filter(QStringLiteral("dunmar.ini"));
    QCOMPARE(beside, QStringList{QStringLiteral("dunmar.ini")});
    QVERIFY2(trace.contains(traced), qPrintable(trace));
}

QTEST_GUILESS_MAIN(tst_settingsfile_e2e)
#include "tst_settingsfile_e2e.moc"
