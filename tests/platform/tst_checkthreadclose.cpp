// The full check that runs on a worker thread while the caller reads has a connection of its
// own; closing a connection can close a descriptor of the file, which drops the locks the
// caller's connection holds on it. So the check's connection is closed on the caller's thread,
// also when its opening fails after SQLite has opened the file; and a check that cannot open the
// file fails the way its opening did (no descriptor left is told as such). A file system layer
// under SQLite (a VFS over the system's own) fails the check's opening and notes the thread of
// each close.
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

using platform::Connection;
using platform::DbError;

namespace {

struct Watched {
    std::mutex mutex;
    std::string path;                      // the file watched
    int openings = 0;                      // its openings so far
    int failingOpening = 0;                // the opening whose reads fail (0: none)
    int refusedOpening = 0;                // the opening refused for want of descriptors (0: none)
    std::vector<std::thread::id> closers;  // the thread of each close of it
};
Watched watched;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool failReads;      // after the first: the opening itself reads the file's header
    int reads;
    bool watchedFile;
};

bool readFails(sqlite3_file* f)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    return s->failReads && ++s->reads > 1;
}

sqlite3_vfs* realVfs = nullptr;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    if (s->watchedFile) {
        const std::lock_guard lock(watched.mutex);
        watched.closers.push_back(std::this_thread::get_id());
    }
    return s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
}
int shimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at)
{
    if (readFails(f))
        return SQLITE_IOERR_READ;
    return realOf(f)->pMethods->xRead(realOf(f), p, n, at);
}
int shimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xWrite(realOf(f), p, n, at); }
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int shimSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int shimLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) { return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, p); }
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); }
void shimShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int shimFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p)
{
    if (readFails(f))
        return SQLITE_IOERR_READ;
    return realOf(f)->pMethods->xFetch(realOf(f), at, n, p);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), at, p); }

const sqlite3_io_methods shimMethods = {
    3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
    shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics,
    shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    s->failReads = false;
    s->reads = 0;
    s->watchedFile = false;
    if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
        const std::lock_guard lock(watched.mutex);
        if (watched.path == name) {
            s->watchedFile = true;
            s->failReads = ++watched.openings == watched.failingOpening;
            if (watched.openings == watched.refusedOpening) {
                s->base.pMethods = nullptr;
                errno = EMFILE;
                return SQLITE_CANTOPEN;
            }
        }
    }
    const int rc = realVfs->xOpen(realVfs, name, s->real, flags, outFlags);
    s->base.pMethods = rc == SQLITE_OK ? &shimMethods : nullptr;
    return rc;
}

sqlite3_vfs shimVfs;

void installShim()
{
    realVfs = sqlite3_vfs_find(nullptr);
    shimVfs = *realVfs;
    shimVfs.zName = "closing-threads";
    shimVfs.szOsFile = int(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.xOpen = shimOpen;
    sqlite3_vfs_register(&shimVfs, 1);
}

// The failure the check of the file at path meets (none: its verdict of sound) on a connection
// that reads the file and then awaits its check; the openings of the file watched meanwhile, the
// failing or refused one among them.
std::optional<DbError> checkedWhileReading(const QString& path, int failingOpening, int refusedOpening)
{
    {
        const std::lock_guard lock(watched.mutex);
        watched.path = path.toStdString();
        watched.openings = 0;
        watched.failingOpening = failingOpening;
        watched.refusedOpening = refusedOpening;
        watched.closers.clear();
    }
    std::optional<DbError> failure;
    {
        Connection c;
        c.openUserFile(path, Connection::Access::ReadWrite, Connection::Check::WhileReading);
        c.scalar(QStringLiteral("SELECT count(*) FROM dunmar"));
        try {
            c.awaitCheck();
        } catch (const DbError& e) {
            failure = e;
        }
    }
    const std::lock_guard lock(watched.mutex);
    watched.path.clear();
    return failure;
}

} // namespace

class tst_checkthreadclose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installShim(); }

    // The caller's opening reads; the check's opening (the second) opens the file, then fails at
    // its first read of a page.
    void failedCheckOpeningClosedOnCallersThread()
    {
        QTemporaryDir dir;
        const QString path = testsupport::buildFixture(dir.path(), QStringLiteral("basic.sql"));
        QVERIFY(!path.isEmpty());
        QVERIFY2(checkedWhileReading(path, 2, 0), "the check's failed opening gives the check no verdict of sound");
        const std::lock_guard lock(watched.mutex);
        QCOMPARE(watched.openings, 2);
        QCOMPARE(int(watched.closers.size()), 2);
        for (size_t i = 0; i < watched.closers.size(); ++i)
            QVERIFY2(watched.closers[i] == std::this_thread::get_id(), qPrintable(QStringLiteral("close %1 of %2").arg(i + 1).arg(watched.closers.size())));
    }

    // The check's opening finds no descriptor left: the caller is told that, not that the file
    // may have gone.
    void checkOutOfDescriptorsToldSo()
    {
        QTemporaryDir dir;
        const QString path = testsupport::buildFixture(dir.path(), QStringLiteral("basic.sql"));
        QVERIFY(!path.isEmpty());
        const std::optional<DbError> failure = checkedWhileReading(path, 0, 2);
        QVERIFY(failure && failure->failure() == platform::DbFailure::TooManyOpenFiles);
        const std::lock_guard lock(watched.mutex);
        QCOMPARE(watched.openings, 2);
    }
};

QTEST_GUILESS_MAIN(tst_checkthreadclose)
#include "tst_checkthreadclose.moc"
