// The owner of the descriptors of users' files keeps one only while the program uses its file: a
// descriptor given back for a file that no connection has open and no lock of ours holds is
// closed at once; one given back while a connection has the file open (its own or attached) or
// a lock of ours holds it stays open, keeping SQLite's locks, until that use ends; so does one of
// a file renamed over the path while SQLite opened it. A process that
// has as many files open as it may is told so, for our own opens and for SQLite's.
#include "platform/Connection.h"
#include "platform/FileLock.h"
#include "platform/UserFileDescriptors.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

using platform::Connection;
using platform::DbError;
using platform::DbFailure;
using platform::FileLock;
using platform::UserFileDescriptor;

namespace {

QString makeDatabase(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    Connection c;
    c.open(path, true);
    c.executeScript(QStringLiteral("CREATE TABLE dunmar (id INTEGER PRIMARY KEY, detail TEXT);"
                                   "INSERT INTO dunmar (detail) VALUES ('x');"));
    return path;
}

// How many descriptors of this process are open on the file at path, whoever opened them.
int descriptorsOf(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    int n = 0;
    for (const QFileInfo& link : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        n += link.symLinkTarget() == file;
    return n;
}

// Whether another process can write the database now, without waiting.
bool anotherProcessMayWrite(const QString& path)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("BEGIN IMMEDIATE; UPDATE dunmar SET detail = 'y'; COMMIT;")});
    return sqlite.waitForFinished(testsupport::testWaitLimit()) && sqlite.exitStatus() == QProcess::NormalExit
           && sqlite.exitCode() == 0;
}

// Every descriptor the process may still open taken (copies of one of /dev/null) while it lives,
// the limit lowered for that; all given back after.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        struct rlimit lower = m_limit;
        lower.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files).size() + 16);
        ::setrlimit(RLIMIT_NOFILE, &lower);
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::fcntl(m_taken.front(), F_DUPFD_CLOEXEC, 0))
            m_taken.push_back(fd);
    }
    ~DescriptorsUsedUp()
    {
        for (const int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }

private:
    struct rlimit m_limit {};
    std::vector<int> m_taken;
};

// SQLite's own opening of a file: where renameOver is set, the file at renameFrom is renamed over
// it first, as a tool that syncs folders replaces a file (after the program has looked at the
// path, before SQLite opens it).
QByteArray renameFrom, renameOver;
sqlite3_syscall_ptr systemOpen = nullptr;

int openAfterRename(const char* file, int flags, int mode)
{
    if (!renameOver.isEmpty() && renameOver == file) {
        ::rename(renameFrom.constData(), file);
        renameOver.clear();
    }
    return reinterpret_cast<int (*)(const char*, int, int)>(systemOpen)(file, flags, mode);
}

} // namespace

class tst_userfiledescriptors : public QObject {
    Q_OBJECT
private slots:
    void keptOnlyWhileInUse_data();
    void keptOnlyWhileInUse();
    void inUseUntilSqliteHasClosedIt_data();
    void inUseUntilSqliteHasClosedIt();
    void outOfDescriptorsToldSo();
};

void tst_userfiledescriptors::keptOnlyWhileInUse_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("nothing uses the file") << QStringLiteral("none");
    QTest::newRow("a connection has it open, writing") << QStringLiteral("connection");
    QTest::newRow("a connection has it attached") << QStringLiteral("attached");
    QTest::newRow("a lock of ours holds it") << QStringLiteral("lock");
    QTest::newRow("a connection has open a file renamed over its path as it opened") << QStringLiteral("replaced");
}

void tst_userfiledescriptors::keptOnlyWhileInUse()
{
    QFETCH(QString, use);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeDatabase(dir, QStringLiteral("a.cfx"));
    const QString other = makeDatabase(dir, QStringLiteral("b.cfx"));
    Connection c;
    std::unique_ptr<FileLock> lock;
    if (use == QLatin1String("replaced")) {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        QVERIFY(vfs && vfs->xGetSystemCall && vfs->xSetSystemCall);
        systemOpen = vfs->xGetSystemCall(vfs, "open");
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(openAfterRename));
        renameFrom = QFile::encodeName(other);
        renameOver = QFile::encodeName(path);
        c.open(path);
        vfs->xSetSystemCall(vfs, "open", nullptr);   // the system's own again
        QVERIFY2(renameOver.isEmpty(), "the file was renamed as SQLite opened it");
        c.begin();
        c.execute(QStringLiteral("UPDATE dunmar SET detail = 'z'"));
    } else if (use == QLatin1String("connection")) {
        c.open(path);
        c.begin();
        c.execute(QStringLiteral("UPDATE dunmar SET detail = 'z'"));
    } else if (use == QLatin1String("attached")) {
        c.open(other);
        c.attach(path, QStringLiteral("other"), false);
        c.begin();
        c.execute(QStringLiteral("UPDATE other.dunmar SET detail = 'z'"));
    } else if (use == QLatin1String("lock")) {
        lock = std::make_unique<FileLock>(path, FileLock::Range::Open, FileLock::Mode::Shared);
        QVERIFY(lock->held());
    }
    const bool used = use != QLatin1String("none");
    const int before = descriptorsOf(path);
    {
        const UserFileDescriptor borrowed(path);
        QVERIFY2(borrowed.valid(), qPrintable(borrowed.problem()));
        QCOMPARE(descriptorsOf(path), before + 1);
    }
    // Given back: kept for the next user while the file is in use, else closed.
    QCOMPARE(descriptorsOf(path), before + (used ? 1 : 0));
    if (c.inTransaction()) {
        // Nothing was closed under SQLite: its lock keeps another process out.
        QVERIFY(!anotherProcessMayWrite(path));
        c.commit();
    }
    // The use ends: nothing of the file is left open.
    if (use == QLatin1String("attached")) {
        c.detach(QStringLiteral("other"));
        QCOMPARE(descriptorsOf(path), 0);
    }
    c.close();
    if (lock)
        lock->release();
    QCOMPARE(descriptorsOf(path), 0);
    QCOMPARE(descriptorsOf(other), 0);
    QVERIFY(anotherProcessMayWrite(path));
}

void tst_userfiledescriptors::inUseUntilSqliteHasClosedIt_data()
{
    QTest::addColumn<QString>("left");
    QTest::newRow("a statement in the middle of its rows") << QStringLiteral("statement");
    QTest::newRow("a backup of the file, begun") << QStringLiteral("backup");
}

// A connection closed while a statement or a backup of it lives: SQLite keeps the file open (and
// the statement its lock on it) until that ends, and so the file stays in use until then: a
// descriptor of it given back meanwhile is kept, not closed under SQLite's lock.
void tst_userfiledescriptors::inUseUntilSqliteHasClosedIt()
{
    QFETCH(QString, left);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeDatabase(dir, QStringLiteral("a.cfx"));
    for (int i = 0; i < 200; ++i) {   // more pages than one step of the backup copies
        Connection c;
        c.open(path);
        c.execute(QStringLiteral("INSERT INTO dunmar (detail) VALUES (?)"), {QString(500, QLatin1Char('x'))});
    }
    Connection c;
    c.open(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3* copy = nullptr;
    sqlite3_backup* backup = nullptr;
    if (left == QLatin1String("statement")) {
        QCOMPARE(sqlite3_prepare_v2(c.handle(), "SELECT detail FROM dunmar", -1, &statement, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
    } else {
        QCOMPARE(sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("copy.db"))).constData(), &copy), SQLITE_OK);
        backup = sqlite3_backup_init(copy, "main", c.handle(), "main");
        QVERIFY(backup);
        QCOMPARE(sqlite3_backup_step(backup, 1), SQLITE_OK);
    }
    c.close();
    QVERIFY(!c.isOpen());
    const int sqlites = descriptorsOf(path);
    QCOMPARE(sqlites, 1);   // SQLite's own: the file is still open
    UserFileDescriptor(path).giveBack();
    QCOMPARE(descriptorsOf(path), sqlites + 1);
    if (statement) {
        // The statement still reads: its lock keeps another process from writing.
        QVERIFY(!anotherProcessMayWrite(path));
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        sqlite3_finalize(statement);
    } else {
        QCOMPARE(sqlite3_backup_step(backup, -1), SQLITE_DONE);
        QCOMPARE(sqlite3_backup_finish(backup), SQLITE_OK);
        QCOMPARE(sqlite3_close(copy), SQLITE_OK);
    }
    // SQLite has closed the file: the use has ended, the descriptor kept for it is closed.
    QCOMPARE(descriptorsOf(path), 0);
    QVERIFY(anotherProcessMayWrite(path));
}

// Our own open, and SQLite's, of a file that the process cannot open since it has as many files
// open as it may: each says so (not that the file is missing, moved or unreadable), the lock that
// a write would take among them.
void tst_userfiledescriptors::outOfDescriptorsToldSo()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers look at memory through a pipe of their own, which a process out of
    // descriptors cannot make: each check of an object's type would report it.
    QSKIP("a sanitized process needs descriptors of its own for its checks");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeDatabase(dir, QStringLiteral("a.cfx"));
    std::optional<DbFailure> opened, held;
    QString heldFile;
    bool ownOpenRanOut = false, lockRanOut = false;
    {
        const DescriptorsUsedUp usedUp;
        ownOpenRanOut = UserFileDescriptor(path).descriptorsRanOut();
        lockRanOut = FileLock(path, FileLock::Range::Open, FileLock::Mode::Shared).descriptorsRanOut();
        try {
            Connection c;
            c.openUserFile(path);
        } catch (const DbError& e) {
            opened = e.failure();
        }
        try {
            platform::holdForWriting(path);
        } catch (const DbError& e) {
            held = e.failure();
            heldFile = e.file();
        }
    }
    QVERIFY(ownOpenRanOut);
    QVERIFY(lockRanOut);
    QVERIFY(opened == DbFailure::TooManyOpenFiles);
    QVERIFY(held == DbFailure::TooManyOpenFiles);
    QCOMPARE(heldFile, path);
    QCOMPARE(platform::dbFailureText(DbFailure::TooManyOpenFiles),
             QStringLiteral("התוכנה הגיעה למספר הקבצים הפתוחים המרבי שהמערכת מתירה"));
    // With descriptors to spare the same file opens.
    Connection c;
    c.openUserFile(path);
    QVERIFY(c.isOpen());
}

QTEST_GUILESS_MAIN(tst_userfiledescriptors)
#include "tst_userfiledescriptors.moc"
