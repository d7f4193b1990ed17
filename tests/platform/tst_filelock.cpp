// The lock on a cash-flow file: every path to one file names one lock; shared holders share it,
// an exclusive holder has it alone, each range on its own; a change that meets another holder
// keeps the lock as it was; the lock goes with its process, however it ends, and never takes
// SQLite's own locks away; nothing of it passes to a program the process starts; and a file
// that cannot be locked says so instead of hanging or failing the work.
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileLock;
using Range = FileLock::Range;
using Mode = FileLock::Mode;
using State = FileLock::State;

Q_DECLARE_METATYPE(FileLock::Range)
Q_DECLARE_METATYPE(FileLock::Mode)

namespace {

QString makeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write("not empty");
    return path;
}

// Whether another process can begin writing the database at path now (SQLite's own lock).
bool anotherProcessMayWrite(const QString& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            _exit(3);
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        _exit(rc == SQLITE_OK ? 0 : rc == SQLITE_BUSY ? 1 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class tst_filelock : public QObject {
    Q_OBJECT
private slots:
    void everyPathToTheFileNamesOneLock();
    void holdersMeet_data();
    void holdersMeet();
    void aRefusedChangeKeepsTheLock();
    void sqlitesOwnLocksStay();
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
    QVERIFY(!run.change(Mode::Exclusive));
    QVERIFY(run.held());
    QCOMPARE(run.mode(), Mode::Shared);
    // Still shared: a coordination elsewhere is still kept out.
    QCOMPARE(FileLock(file, Range::Open, Mode::Exclusive).state(), State::HeldElsewhere);
    other.reset();
    QVERIFY(run.change(Mode::Exclusive));
    QCOMPARE(FileLock(file, Range::Open, Mode::Shared).state(), State::HeldElsewhere);
    QVERIFY(run.change(Mode::Shared));
    QVERIFY(FileLock(file, Range::Open, Mode::Shared).held());
}

// A lock given up, or refused, closes no descriptor of the file: SQLite's lock of a write under
// way in this process stays, and another process still may not write.
void tst_filelock::sqlitesOwnLocksStay()
{
    const QString path = m_dir.filePath(QStringLiteral("busy.cfx"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE dunmar (id INTEGER); BEGIN IMMEDIATE; INSERT INTO dunmar VALUES (1);",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(!anotherProcessMayWrite(path));
    for (int i = 0; i < 3; ++i) {
        FileLock open(path, Range::Open, Mode::Shared);
        QVERIFY(open.held());
        const FileLock refused(path, Range::Open, Mode::Exclusive);
        QCOMPARE(refused.state(), State::HeldElsewhere);
        QCOMPARE(FileLock::probe(path, Range::Coordinating, Mode::Shared), State::Held);
    }
    QVERIFY(!anotherProcessMayWrite(path));
    QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(anotherProcessMayWrite(path));
    sqlite3_close(db);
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
