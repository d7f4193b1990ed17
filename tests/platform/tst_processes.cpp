// Starting programs without a shell and noticing when they end.
#include "platform/Processes.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace platform;

// Starts real child processes, mostly /bin/sh, and checks what the platform code reports about
// them. The usual path is startDetached, which gives a process id, then a ProcessWatcher told to
// watch that id, then a wait for its ended signal, counted by a QSignalSpy. The spy is connected
// before watch is called, so no signal can be missed. The last test looks at process identities
// alone, where an id is paired with a start time.
class TestProcesses : public QObject {
    Q_OBJECT
private slots:
    void programPathIsOurOwnFile();
    void argumentsReachTheProgramUnchanged_data();
    void argumentsReachTheProgramUnchanged();
    void missingProgramFails();
    void endedChildIsNoticed_data();
    void endedChildIsNoticed();
    void runningProcessIsNotReported();
    void reusedIdIsNotTheSameProcess();
};

void TestProcesses::programPathIsOurOwnFile()
{
    const QString path = processes::programPath();
    QVERIFY(QFile::exists(path));
    QVERIFY(path.endsWith("/tst_processes"));
}

void TestProcesses::argumentsReachTheProgramUnchanged_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("blanks and quotes") << QStringList{"new3 00001A2B 00000000", "it's \"x\""};
    QTest::newRow("shell characters") << QStringList{"; touch pwned", "$(id)", "`id`", "a|b&c"};
    QTest::newRow("hebrew path") << QStringList{"/tmp/קובץ חדש.cfx"};
    // An empty argument must still arrive as one: the expected output is an empty line followed by
    // "x".
    QTest::newRow("empty argument") << QStringList{"", "x"};
}

void TestProcesses::argumentsReachTheProgramUnchanged()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath("args.txt");
    // printf prints each argument on its own line, NUL-free; a shell would have split or run them.
    QStringList full{"-c", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"", out};
    full += args;
    qint64 pid = 0;
    QVERIFY(processes::startDetached("/bin/sh", full, &pid));
    QVERIFY(pid > 0);
    ProcessWatcher watcher(nullptr, 20);
    QSignalSpy ended(&watcher, &ProcessWatcher::ended);
    watcher.watch(pid);
    // The shell writes the file while it runs, so it is read only after the process has ended.
    QVERIFY(ended.wait(testsupport::testWaitLimit()));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QCOMPARE(text, args.join('\n') + '\n');
    QVERIFY(!QFile::exists(dir.filePath("pwned")));
}

void TestProcesses::missingProgramFails()
{
    // Starts at a value other than zero, to show that a failed start sets the id to 0 instead of
    // leaving it alone.
    qint64 pid = 77;
    QVERIFY(!processes::startDetached("/nonexistent/dunmar-program", {"new3"}, &pid));
    QCOMPARE(pid, qint64(0));
}

void TestProcesses::endedChildIsNoticed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("exits by itself") << "exit";
    QTest::newRow("killed") << "kill";
    QTest::newRow("crashes") << "abort";
}

void TestProcesses::endedChildIsNoticed()
{
    QFETCH(QString, how);
    QStringList args;
    // The short sleep here and in the abort case keeps the child alive while the watcher is set
    // up. In the kill case, exec turns the shell itself into sleep, so the signal sent to pid
    // reaches the sleeping program and leaves no child of a shell behind.
    if (how == "exit")
        args = {"-c", "sleep 0.2; exit 3"};
    else if (how == "abort")
        args = {"-c", "sleep 0.2; kill -ABRT $$"};
    else
        args = {"-c", "exec sleep 60"};
    qint64 pid = 0;
    QVERIFY(processes::startDetached("/bin/sh", args, &pid));
    ProcessWatcher watcher(nullptr, 20);
    QSignalSpy ended(&watcher, &ProcessWatcher::ended);
    watcher.watch(pid);
    QVERIFY(watcher.isWatching(pid));
    if (how == "kill") {
        QVERIFY(processes::isRunning(processes::identify(pid)));
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    }
    QVERIFY(ended.wait(testsupport::testWaitLimit()));
    QCOMPARE(ended.count(), 1);
    // The signal's first argument is the id of the process that ended.
    QCOMPARE(ended.at(0).at(0).toLongLong(), pid);
    QVERIFY(!watcher.isWatching(pid));
    // Told once only.
    watcher.poll();
    QCOMPARE(ended.count(), 1);
}

void TestProcesses::runningProcessIsNotReported()
{
    qint64 pid = 0;
    QVERIFY(processes::startDetached("/bin/sh", {"-c", "exec sleep 60"}, &pid));
    ProcessWatcher watcher(nullptr, 20);
    QSignalSpy ended(&watcher, &ProcessWatcher::ended);
    watcher.watch(pid);
    // Polled by hand, so the check does not depend on the watcher's timer having fired.
    watcher.poll();
    watcher.poll();
    QCOMPARE(ended.count(), 0);
    // Forgotten before it is killed: the poll after the kill must stay silent although the process
    // was watched earlier.
    watcher.forget(pid);
    ::kill(pid_t(pid), SIGKILL);
    watcher.poll();
    QCOMPARE(ended.count(), 0);
}

void TestProcesses::reusedIdIsNotTheSameProcess()
{
    // Our own process stands for "a process with this id": an identity with another start time
    // is a different process that once had the id, and has ended.
    const qint64 self = QCoreApplication::applicationPid();
    const processes::ProcessIdentity me = processes::identify(self);
    QCOMPARE(me.pid, self);
    // A start time that was really read is what makes the comparison with startTime + 1 below
    // meaningful.
    QVERIFY(me.startTime != 0);
    QVERIFY(processes::isRunning(me));
    QVERIFY(!processes::isRunning({self, me.startTime + 1}));
    // A default identity names no process and counts as not running; likewise, identify(0) gives
    // back pid 0.
    QVERIFY(!processes::isRunning({}));
    QCOMPARE(processes::identify(0).pid, qint64(0));
}

QTEST_MAIN(TestProcesses)
#include "tst_processes.moc"
