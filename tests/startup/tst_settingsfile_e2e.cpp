// The settings file dunmar.ini through whole runs of the real program. A file that is there but
// cannot be read (every open of it fails, as with no descriptor left for it, while a file written
// beside it could still be renamed over it) stays byte for byte as it was: the run neither
// writes its defaults over the user's values nor drops the file's other sections, and its trace
// says why. The opens fail through a library preloaded into the program
// (tests/preload/UnreadableFiles.cpp), since the tests run as root, whom mode bits do not stop.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
const QByteArray kUserSettings("[misc]\r\ndebug=0\r\n\r\n[bank sync]\r\nnDigitsForConfirmComparison=5\r\n"
                               "maxDayDiffForMatch=12\r\n\r\n[help]\r\nhost=help.example\r\nuser=u\r\n\r\n"
                               "[merge]\r\nfile1=/data/a.cfx\r\n");
} // namespace

class tst_settingsfile_e2e : public QObject {
    Q_OBJECT
private slots:
    void unreadableFileIsKept();
};

void tst_settingsfile_e2e::unreadableFileIsKept()
{
    testsupport::ProgramRun run;
    QVERIFY(testsupport::writeFileBytes(run.env.ini(), kUserSettings));
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    // The trace is switched on while the file is open (the file that would switch it on cannot
    // be read); the run then ends through its Close command.
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx, QStringLiteral("loaded"),
                       QStringLiteral("menu mnuCreateLogFile"), QStringLiteral("word close")},
                      testsupport::preloading(QStringLiteral(DUNMAR_UNREADABLE_FILES_LIBRARY),
                                              {{QStringLiteral("UNREADABLE_FILES"), run.env.ini() + QLatin1Char('$')}})));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY2(testsupport::fileBytes(run.env.ini()) == kUserSettings, testsupport::fileBytes(run.env.ini()).constData());
    const QString trace = QString::fromUtf8(testsupport::fileBytes(run.env.log + QStringLiteral("/dunmar-trace.log")));
    QVERIFY2(trace.contains(QStringLiteral("dunmar.ini not written: it could not be read at the start (")), qPrintable(trace));
}

QTEST_GUILESS_MAIN(tst_settingsfile_e2e)
#include "tst_settingsfile_e2e.moc"
