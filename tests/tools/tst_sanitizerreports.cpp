// A sanitizer's report in a child process of a test fails the sanitized test run, however the
// test treats the child's error output: a test that reads it and drops it, or leaves it unread,
// fails; one that lets it join its own fails, and the report is in its output, where the run
// finds it (scripts/sanitizer-reports). The child is this program in another role, which
// overflows a signed integer once after its first line (undefined behaviour that
// UndefinedBehaviorSanitizer reports, to its error output, and halts on).
//
// Roles of this program: none, the test; "--probe HOW CHILD", a test that starts a child and
// treats its error output HOW ("read", "unread", "joined"); "--child overflow|quiet", the child.
#include "support/BuildPaths.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The sanitizers' options as the sanitized test run gives them (scripts/test), AddressSanitizer's
// reports in a folder of this test's own.
QProcessEnvironment sanitizedRunEnvironment(const QString& reportFolder)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("ASAN_OPTIONS"),
             QStringLiteral("detect_leaks=0:new_delete_type_mismatch=0:exitcode=86:log_path=") + reportFolder
                 + QStringLiteral("/asan"));
    e.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1:halt_on_error=1:exitcode=86"));
    return e;
}

int runChild(const char* what)
{
    std::printf("first line\n");
    std::fflush(stdout);
    volatile int largest = INT_MAX;
    volatile int sum = largest;
    if (std::strcmp(what, "overflow") == 0)
        sum = largest + 1;
    std::printf("%d\n", int(sum));
    return 0;
}

struct ProbeRole {
    QString how;
    QString child;
};
ProbeRole probeRole;

} // namespace

// The probe: a test that starts the child and treats its error output as its role says, then
// passes, as a test that expects nothing of the child's error output does.
class ChildErrorsProbe : public QObject {
    Q_OBJECT
private slots:
    void childRuns()
    {
        testsupport::ChildProcess child;
        child.setTestReadsErrors(probeRole.how != QLatin1String("joined"));
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), probeRole.child});
        QVERIFY(child.waitForStarted(testsupport::testWaitLimit()));
        QVERIFY(child.waitForReadyRead(testsupport::testWaitLimit()));
        QVERIFY(child.readLine().startsWith("first line"));
        QVERIFY(child.waitForFinished(testsupport::testWaitLimit()));
        if (probeRole.how == QLatin1String("read"))
            child.readErrors();
    }
};

class tst_sanitizerreports : public QObject {
    Q_OBJECT

    struct Outcome {
        int exitCode = -1;
        QByteArray output;
    };

    // Runs the probe with its error output joined to its output (read here, never passed on: the
    // report in it is meant to be there).
    static Outcome runProbe(const QString& how, const QString& child, const QString& reportFolder)
    {
        QProcess probe;
        probe.setProcessEnvironment(sanitizedRunEnvironment(reportFolder));
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), how, child});
        Outcome o;
        if (!probe.waitForFinished(testsupport::wholeRunLimit()))
            return o;
        o.output = probe.readAll();
        o.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        return o;
    }

    // What the sanitized test run's search says of a run whose output was this: its exit code.
    static int searchOf(const QByteArray& output, const QString& reportFolder, const QTemporaryDir& dir)
    {
        const QString log = dir.filePath(QStringLiteral("LastTest.log"));
        if (!testsupport::writeFileBytes(log, output))
            return -1;
        QProcess search;
        search.setProcessChannelMode(QProcess::MergedChannels);
        search.start(testsupport::sourcePath(QStringLiteral("scripts/sanitizer-reports")), {reportFolder, log});
        if (!search.waitForFinished(testsupport::testWaitLimit()))
            return -1;
        return search.exitStatus() == QProcess::NormalExit ? search.exitCode() : -1;
    }

private slots:
    void childReportFailsTheRun_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("child");
        QTest::addColumn<bool>("reported");
        for (const char* how : {"read", "unread", "joined"}) {
            QTest::addRow("error output %s, child overflows", how) << QString::fromLatin1(how) << QStringLiteral("overflow") << true;
            QTest::addRow("error output %s, child sound", how) << QString::fromLatin1(how) << QStringLiteral("quiet") << false;
        }
    }
    void childReportFailsTheRun()
    {
        QFETCH(QString, how);
        QFETCH(QString, child);
        QFETCH(bool, reported);
#ifndef __SANITIZE_ADDRESS__
        if (reported)
            QSKIP("a build without the sanitizers: nothing reports the overflow");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString reportFolder = dir.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(reportFolder));
        const Outcome probe = runProbe(how, child, reportFolder);
        // The probe's own verdict, and what the run's search finds in its output and the folder.
        QVERIFY2(probe.exitCode >= 0, probe.output.constData());
        QCOMPARE(probe.exitCode != 0, reported);
        QCOMPARE(probe.output.contains("runtime error: signed integer overflow"), reported);
        QCOMPARE(searchOf(probe.output, reportFolder, dir), reported ? 1 : 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2]);
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--probe") == 0) {
        probeRole = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
        ChildErrorsProbe probe;
        return QTest::qExec(&probe, 1, argv);
    }
    tst_sanitizerreports test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sanitizerreports.moc"
