// The lock on a cash-flow file: every path to one file names one lock; shared holders share it,
// an exclusive holder has it alone, each range on its own; a change that meets another holder
// keeps the lock as it was; the lock goes with its process, however it ends, and never takes
// SQLite's own locks away; nothing of it passes to a program the process starts; and a file
// that cannot be locked says so instead of hanging or failing the work.
#include "platform/FileLock.h"

#include "consolidation/TransferWrite.h"
#include "platform/Connection.h"
#include "platform/FileStamp.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <grp.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileLock;
using Range = FileLock::Range;
using Mode = FileLock::Mode;
using State = FileLock::State;

using Meanwhile = std::function<void(const QString& path)>;

namespace {

QString makeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write("not empty");
    return path;
}

// Whether another process can write the database at path now: sqlite3's BEGIN IMMEDIATE, an
// UPDATE and a COMMIT, without waiting. SQLite's own locks of this process, a read or a write
// under way, keep it out ("database is locked"). (A forked copy of this process would not do:
// SQLite in it takes this process's locks for its own.)
bool anotherProcessMayWrite(const QString& path)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("BEGIN IMMEDIATE; UPDATE dunmar SET id = id + 1; COMMIT;")});
    if (!sqlite.waitForFinished(testsupport::testWaitLimit()))
        return false;
    const QString said = QString::fromLocal8Bit(sqlite.readAllStandardError());
    if (sqlite.exitCode() != 0 && !said.contains(QStringLiteral("database is locked")))
        qWarning("sqlite3: %s", qPrintable(said));
    return sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
}

// Runs work in a child process as a user who may only read the file at path (nobody, where the
// test runs as root; the test's own user, with the file made read only, otherwise); its exit
// code, or -1.
int asReader(const QString& path, const std::function<int()>& work)
{
    if (::geteuid() == 0) {
        for (QString folder = QFileInfo(path).absolutePath(); folder.size() > 1; folder = QFileInfo(folder).absolutePath()) {
            struct stat st {};
            if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
                ::chmod(QFile::encodeName(folder).constData(), (st.st_mode & 07777) | S_IXOTH);
        }
    }
    ::chmod(QFile::encodeName(path).constData(), 0444);
    const pid_t pid = fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(126);
        _exit(work());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class tst_filelock : public QObject {
    Q_OBJECT
private slots:
    void everyPathToTheFileNamesOneLock();
    void holdersMeet_data();
    void holdersMeet();
    void aRefusedChangeKeepsTheLock();
    void sqlitesOwnLocksStay_data();
    void sqlitesOwnLocksStay();
    void aCheckTakesNothing_data();
    void aCheckTakesNothing();
    void aFileThisUserMayOnlyReadSaysSo();
    void goesWithItsProcess();
    void aStartedProgramGetsNothingOfIt();
    void whatCannotBeLockedSaysSo_data();
    void whatCannotBeLockedSaysSo();

private:
    QTemporaryDir m_dir;
};

void tst_filelock::everyPathToTheFileNamesOneLock()
{
    const QString file = makeFile(m_dir, QStringLiteral("shop.cfx"));
    const QString other = makeFile(m_dir, QStringLiteral("other.cfx"));
    const QString hardLink = m_dir.filePath(QStringLiteral("linked.cfx"));
    const QString symLink = m_dir.filePath(QStringLiteral("pointer.cfx"));
    QVERIFY(QFile::link(file, symLink));
    QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()) == 0);
    const QString dotDot = m_dir.path() + QStringLiteral("/../") + m_dir.path().section(QLatin1Char('/'), -1)
                           + QStringLiteral("/shop.cfx");

    auto first = std::make_unique<FileLock>(file, Range::Open, Mode::Exclusive);
    QVERIFY(first->held());
    for (const QString& samePath : {file, hardLink, symLink, dotDot}) {
        const FileLock again(samePath, Range::Open, Mode::Shared);
        QVERIFY2(again.state() == State::HeldElsewhere, qPrintable(samePath));
        QCOMPARE(FileLock::probe(samePath, Range::Open, Mode::Shared), State::HeldElsewhere);
    }
    const FileLock another(other, Range::Open, Mode::Exclusive);
    QVERIFY(another.held());
    first.reset();
    QCOMPARE(FileLock::probe(symLink, Range::Open, Mode::Exclusive), State::Held);
    const FileLock next(hardLink, Range::Open, Mode::Exclusive);
    QVERIFY(next.held());
}

// Two holders of one process meet as two processes would.
void tst_filelock::holdersMeet_data()
{
    QTest::addColumn<Range>("firstRange");
    QTest::addColumn<Mode>("firstMode");
    QTest::addColumn<Range>("secondRange");
    QTest::addColumn<Mode>("secondMode");
    QTest::addColumn<bool>("secondHeld");
    QTest::newRow("two runs open") << Range::Open << Mode::Shared << Range::Open << Mode::Shared << true;
    QTest::newRow("open, then a coordination") << Range::Open << Mode::Shared << Range::Open << Mode::Exclusive << false;
    QTest::newRow("coordinated, then an open") << Range::Open << Mode::Exclusive << Range::Open << Mode::Shared << false;
    QTest::newRow("two coordinations") << Range::Open << Mode::Exclusive << Range::Open << Mode::Exclusive << false;
    QTest::newRow("coordinating, then an open: the ranges apart")
        << Range::Coordinating << Mode::Exclusive << Range::Open << Mode::Shared << true;
    QTest::newRow("coordinating, then asked whether it is")
        << Range::Coordinating << Mode::Exclusive << Range::Coordinating << Mode::Shared << false;
}

void tst_filelock::holdersMeet()
{
    QFETCH(Range, firstRange);
    QFETCH(Mode, firstMode);
    QFETCH(Range, secondRange);
    QFETCH(Mode, secondMode);
    QFETCH(bool, secondHeld);
    const QString file = makeFile(m_dir, QStringLiteral("meet.cfx"));
    const FileLock first(file, firstRange, firstMode);
    QVERIFY(first.held());
    QCOMPARE(FileLock::probe(file, secondRange, secondMode), secondHeld ? State::Held : State::HeldElsewhere);
    {
        const FileLock second(file, secondRange, secondMode);
        QCOMPARE(second.state(), secondHeld ? State::Held : State::HeldElsewhere);
    }
    QVERIFY(first.held());
}

void tst_filelock::aRefusedChangeKeepsTheLock()
{
    const QString file = makeFile(m_dir, QStringLiteral("change.cfx"));
    FileLock run(file, Range::Open, Mode::Shared);
    auto other = std::make_unique<FileLock>(file, Range::Open, Mode::Shared);
    QVERIFY(run.held() && other->held());
    QCOMPARE(run.change(Mode::Exclusive), State::HeldElsewhere);
    QCOMPARE(run.wouldChange(Mode::Exclusive), State::HeldElsewhere);
    QVERIFY(run.held());
    QCOMPARE(run.mode(), Mode::Shared);
    // Still shared: a coordination elsewhere is still kept out.
    QCOMPARE(FileLock(file, Range::Open, Mode::Exclusive).state(), State::HeldElsewhere);
    other.reset();
    QCOMPARE(run.wouldChange(Mode::Exclusive), State::Held);
    QCOMPARE(run.change(Mode::Exclusive), State::Held);
    QCOMPARE(FileLock(file, Range::Open, Mode::Shared).state(), State::HeldElsewhere);
    QCOMPARE(run.change(Mode::Shared), State::Held);
    QVERIFY(FileLock(file, Range::Open, Mode::Shared).held());
}

// Whatever this process does with the file beside SQLite while SQLite reads or writes it (a lock
// taken, refused and given up; the file's stamp; another connection that opens and checks it, or
// attaches and checks it as a transfer does) closes no descriptor of it: SQLite's lock stays, and
// another process still may not write.
void tst_filelock::sqlitesOwnLocksStay_data()
{
    QTest::addColumn<bool>("writing");
    QTest::addColumn<Meanwhile>("meanwhile");
    const Meanwhile locks = [](const QString& path) {
        for (int i = 0; i < 3; ++i) {
            FileLock open(path, Range::Open, Mode::Shared);
            QVERIFY(open.held());
            const FileLock refused(path, Range::Open, Mode::Exclusive);
            QCOMPARE(refused.state(), State::HeldElsewhere);
            QCOMPARE(FileLock::probe(path, Range::Coordinating, Mode::Shared), State::Held);
        }
    };
    const Meanwhile stamp = [](const QString& path) { QVERIFY(platform::fileChangeStamp(path).has_value()); };
    const Meanwhile checkedOpen = [](const QString& path) {
        platform::Connection c;
        c.openUserFile(path, platform::Connection::Access::ReadOnly);
        c.close();
    };
    const Meanwhile attached = [](const QString& path) {
        platform::Connection c;
        c.open(path + QStringLiteral(".other"), true);
        { const consolidation::AttachedFile other(c, path, true); }
        c.close();
    };
    for (const bool writing : {false, true}) {
        const char* under = writing ? "a write under way" : "a read under way";
        QTest::addRow("%s: locks", under) << writing << locks;
        QTest::addRow("%s: the stamp", under) << writing << stamp;
        QTest::addRow("%s: another connection checks it", under) << writing << checkedOpen;
        QTest::addRow("%s: attached elsewhere and checked", under) << writing << attached;
    }
}

void tst_filelock::sqlitesOwnLocksStay()
{
    QFETCH(bool, writing);
    QFETCH(Meanwhile, meanwhile);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(':'), QLatin1Char('-'))
                                        + QStringLiteral(".cfx"));
    // The program's connection (which tells the owner of the file's descriptors that it has the
    // file open), driven through SQLite's own calls.
    platform::Connection connection;
    connection.open(path, true);
    sqlite3* db = connection.handle();
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE dunmar (id INTEGER); INSERT INTO dunmar VALUES (1);", nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(anotherProcessMayWrite(path));
    const char* underWay = writing ? "BEGIN IMMEDIATE; INSERT INTO dunmar VALUES (2);" : "BEGIN; SELECT count(*) FROM dunmar;";
    QCOMPARE(sqlite3_exec(db, underWay, nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(!anotherProcessMayWrite(path));
    meanwhile(path);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!anotherProcessMayWrite(path));
    QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(anotherProcessMayWrite(path));
    connection.close();
}

// A question takes nothing: while this process asks, over and over, whether it could hold the
// file alone, another process's lock is never refused for it (a run's question whether it may
// coordinate, while another run opens the file; a probe, while another process coordinates it).
// The other process locks from before the first question until after the last, however the
// machine runs the two.
void tst_filelock::aCheckTakesNothing_data()
{
    QTest::addColumn<bool>("runHoldsTheFile");
    QTest::newRow("a run's question, another run opening") << true;
    QTest::newRow("a probe, another process coordinating") << false;
}

void tst_filelock::aCheckTakesNothing()
{
    QFETCH(bool, runHoldsTheFile);
    const QString file = makeFile(m_dir, QStringLiteral("asked-%1.cfx").arg(runHoldsTheFile));
    std::optional<FileLock> run;
    if (runHoldsTheFile)
        run.emplace(file, Range::Open, Mode::Shared);
    // started: the other process tells it locks; stop: closed once the questions are over.
    int started[2], stop[2];
    QVERIFY(::pipe2(started, O_CLOEXEC) == 0 && ::pipe2(stop, O_CLOEXEC) == 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(started[0]);
        ::close(stop[1]);
        // A descriptor of its own: one inherited would share this process's locks.
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            _exit(255);
        int refused = 0;
        for (bool told = false;; told = true) {
            struct flock f {};
            f.l_type = runHoldsTheFile ? F_RDLCK : F_WRLCK;
            f.l_whence = SEEK_SET;
            f.l_start = 0x40010000;
            f.l_len = 1;
            if (::fcntl(fd, F_OFD_SETLK, &f) != 0)
                ++refused;
            f.l_type = F_UNLCK;
            ::fcntl(fd, F_OFD_SETLK, &f);
            if (!told && ::write(started[1], "s", 1) != 1)
                _exit(255);
            struct pollfd over {stop[0], POLLIN, 0};
            if (::poll(&over, 1, 0) != 0)
                break;
        }
        _exit(std::min(refused, 254));
    }
    ::close(started[1]);
    ::close(stop[0]);
    char sign = 0;
    const bool locking = ::read(started[0], &sign, 1) == 1;
    ::close(started[0]);
    for (int asked = 0; locking && asked < 3000; ++asked) {
        const State answer = runHoldsTheFile ? run->wouldChange(Mode::Exclusive)
                                             : FileLock::probe(file, Range::Open, Mode::Exclusive);
        if (answer != State::Held && answer != State::HeldElsewhere) {
            ::close(stop[1]);
            waitpid(pid, nullptr, 0);
            QFAIL(qPrintable(QStringLiteral("question %1 answered %2").arg(asked).arg(int(answer))));
        }
    }
    ::close(stop[1]);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY2(locking, "the other process did not lock");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    if (run)
        QCOMPARE(run->mode(), Mode::Shared);
}

// A user who may only read the file holds it shared as any run does; holding it alone, asked
// for, changed to or probed, is refused for that reason, the shared lock kept.
void tst_filelock::aFileThisUserMayOnlyReadSaysSo()
{
    const QString file = makeFile(m_dir, QStringLiteral("readonly.cfx"));
    const int failedStep = asReader(file, [&file] {
        FileLock open(file, Range::Open, Mode::Shared);
        if (!open.held())
            return 1;
        if (open.wouldChange(Mode::Exclusive) != State::NotWritable)
            return 2;
        if (open.change(Mode::Exclusive) != State::NotWritable || !open.held() || open.mode() != Mode::Shared)
            return 3;
        if (FileLock(file, Range::Coordinating, Mode::Exclusive).state() != State::NotWritable)
            return 4;
        if (FileLock::probe(file, Range::Coordinating, Mode::Exclusive) != State::NotWritable)
            return 5;
        if (FileLock::probe(file, Range::Coordinating, Mode::Shared) != State::Held)
            return 6;
        return 0;
    });
    QCOMPARE(failedStep, 0);
}

void tst_filelock::goesWithItsProcess()
{
    const QString file = makeFile(m_dir, QStringLiteral("child.cfx"));
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        const FileLock held(file, Range::Open, Mode::Exclusive);
        const char c = held.held() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(c, 'y');
    QCOMPARE(FileLock(file, Range::Open, Mode::Shared).state(), State::HeldElsewhere);
    QCOMPARE(::kill(pid, SIGKILL), 0);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY(FileLock(file, Range::Open, Mode::Exclusive).held());
}

void tst_filelock::aStartedProgramGetsNothingOfIt()
{
    const QString file = makeFile(m_dir, QStringLiteral("started.cfx"));
    const FileLock held(file, Range::Open, Mode::Exclusive);
    QVERIFY(held.held());
    QProcess ls;
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), QStringLiteral("/proc/self/fd/")});
    QVERIFY(ls.waitForFinished());
    const QString fds = QString::fromLocal8Bit(ls.readAllStandardOutput());
    QVERIFY(!fds.isEmpty());
    QVERIFY2(!fds.contains(QStringLiteral("started.cfx")), qPrintable(fds));
}

void tst_filelock::whatCannotBeLockedSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("gone.cfx");
    QTest::newRow("a folder") << QStringLiteral("folder.cfx");
    QTest::newRow("a FIFO") << QStringLiteral("fifo.cfx");
}

void tst_filelock::whatCannotBeLockedSaysSo()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QDir().mkpath(m_dir.filePath(QStringLiteral("folder.cfx")));
    if (!QFile::exists(m_dir.filePath(QStringLiteral("fifo.cfx"))))
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.cfx"))).constData(), 0600), 0);
    for (Mode mode : {Mode::Shared, Mode::Exclusive}) {
        const FileLock lock(path, Range::Open, mode);
        QCOMPARE(lock.state(), State::Unavailable);
        QVERIFY(!lock.problem().isEmpty());
    }
    QCOMPARE(FileLock::probe(path, Range::Coordinating, Mode::Shared), State::Unavailable);
}

QTEST_GUILESS_MAIN(tst_filelock)
#include "tst_filelock.moc"
