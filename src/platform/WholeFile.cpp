#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

namespace {

using Step = FileWriteFailure::Step;

// A step that failed, with the system's error; no value when every step went through.
struct Failed {
    Step step;
    int systemError;
};
using Outcome = std::optional<Failed>;

// The folder of a path ("." for a bare name) and its last part.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file a path stands for: a symbolic link (or a chain of them) followed to the file it points
// to, which may not be there yet. The link itself stays.
Outcome followLinks(QByteArray& path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT ? Outcome() : Outcome(Failed{Step::Open, errno});
        if (!S_ISLNK(st.st_mode))
            return {};
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n < 0)
            return Failed{Step::Open, errno};
        const QByteArray to(target, n);
        path = to.startsWith('/') ? to : folderOf(path) + '/' + to;
    }
    return Failed{Step::Open, ELOOP};
}

// Writes all of `bytes`, a partial write continued where it stopped: from the file's position,
// or from `at` onwards when it is not negative. 0 or the system's error.
int writeAll(int fd, const QByteArray& bytes, off_t at = -1)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const char* from = bytes.constData() + done;
        const size_t left = size_t(bytes.size() - done);
        const ssize_t n = at < 0 ? ::write(fd, from, left) : ::pwrite(fd, from, left, at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;   // no progress: nothing more would be written
        done += n;
    }
    return 0;
}

// The whole of an open file, from its start. 0 or the system's error.
int readAll(int fd, QByteArray& into)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    into.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(fd, into.data() + done, size_t(into.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;   // the file got shorter meanwhile
        done += n;
    }
    into.truncate(done);
    return 0;
}

int syncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// A close whose failure is seen (on Linux a close is not made again after EINTR).
int closeFile(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

// Makes the folder's entries, a rename among them, lasting. A folder whose file system takes no
// sync of a folder is left as it is: the file's bytes are on the disk and under its name by then.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    syncFile(fd);
    ::close(fd);
}

// The errors of a folder that takes no new file beside the old one, or a file that cannot take
// another's place there (read-only, no permission, immutable or append-only folder).
bool foldersRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// The old file, as it is before the write.
struct OldFile {
    bool exists = false;
    struct stat st {};
};

// Puts the old bytes back into a file whose write in place failed after its first write.
void putBack(const QByteArray& path, const QByteArray& old)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (writeAll(fd, old, 0) == 0 && ::ftruncate(fd, off_t(old.size())) == 0)
        syncFile(fd);
    ::close(fd);
}

// Reserves the blocks a file of `size` bytes needs, its length left as it is, so that writing
// them cannot meet a full disk. A file system that reserves no blocks has them written with zeros
// past the file's end, the file then cut back to its length when that failed. 0 or the error.
int reserveRoom(int fd, off_t size, off_t length)
{
    if (size == 0)
        return 0;
    int error = 0;
    while ((error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno) == EINTR) {
    }
    if (error != EOPNOTSUPP && error != ENOSYS)
        return error;
    while ((error = ::posix_fallocate(fd, 0, size)) == EINTR) {
    }
    if (error && ::ftruncate(fd, length) != 0) {
        // the old bytes are untouched all the same, zeros after them
    }
    return error;
}

// Writes the file in place: its old bytes read first, room for the new ones reserved before the
// first old byte is overwritten (a full disk then fails the reservation, the old bytes untouched),
// the old bytes put back when a later step fails. Its inode, so its owner, group, mode and links,
// stay as they are.
Outcome writeInPlace(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Failed{Step::Open, errno};
    QByteArray old;
    if (const int error = readAll(fd, old)) {
        ::close(fd);
        return Failed{Step::Open, error};
    }
    if (const int error = reserveRoom(fd, off_t(bytes.size()), off_t(old.size()))) {
        ::close(fd);
        return Failed{Step::Reserve, error};
    }
    Failed failed{Step::Write, writeAll(fd, bytes, 0)};
    if (!failed.systemError && bytes.size() < old.size() && ::ftruncate(fd, off_t(bytes.size())) != 0)
        failed.systemError = errno;
    if (!failed.systemError)
        failed = {Step::Sync, syncFile(fd)};
    const int closed = closeFile(fd);
    if (!failed.systemError && closed)
        failed = {Step::Sync, closed};
    if (!failed.systemError)
        return {};
    putBack(path, old);
    return failed;
}

// What came of writing a new file to take the old one's place.
struct Replacement {
    Outcome outcome;
    bool inPlaceInstead = false;   // the folder or the owner refused: the file is to be written in place
};

// A new, empty file beside `path`, made by this call alone; its name in *temporary.
int makeTemporary(const QByteArray& path, mode_t mode, QByteArray* temporary, int* error)
{
    const QByteArray stem = folderOf(path) + "/." + nameOf(path) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        const int fd = ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    *error = errno;
    return -1;
}

// Gives the new file the old one's owner, group and mode.
Replacement keepOwnerAndMode(int fd, const OldFile& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return {Failed{Step::Keep, errno}};
    if ((now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid)
        && ::fchown(fd, old.st.st_uid, old.st.st_gid) != 0)
        return {Failed{Step::Keep, errno}, true};
    // After the owner: a change of owner drops the set-user and set-group bits.
    if (::fchmod(fd, old.st.st_mode & 07777) != 0)
        return {Failed{Step::Keep, errno}};
    return {};
}

// Writes the bytes into a new file beside the old one, then renames it over the old one.
Replacement replaceFile(const QByteArray& path, const OldFile& old, const QByteArray& bytes)
{
    QByteArray temporary;
    int error = 0;
    // A new file gets the mode the process gives new files; one that replaces a file is made
    // for its owner alone until it has the old file's owner and mode.
    const int fd = makeTemporary(path, old.exists ? 0600 : 0666, &temporary, &error);
    if (fd < 0)
        return {Failed{Step::Open, error}, foldersRefusal(error)};
    Replacement r = old.exists ? keepOwnerAndMode(fd, old) : Replacement{};
    if (!r.outcome) {
        if (const int e = writeAll(fd, bytes))
            r.outcome = Failed{Step::Write, e};
        else if (const int s = syncFile(fd))
            r.outcome = Failed{Step::Sync, s};
    }
    const int closed = closeFile(fd);
    if (!r.outcome && closed)
        r.outcome = Failed{Step::Sync, closed};
    if (!r.outcome && ::rename(temporary.constData(), path.constData()) != 0)
        r = {Failed{Step::Rename, errno}, foldersRefusal(errno)};
    if (r.outcome) {
        ::unlink(temporary.constData());
        return r;
    }
    syncFolder(folderOf(path));
    return {};
}

QString systemWords(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

} // namespace

QString FileWriteFailure::forTrace() const
{
    static const char* const stepNames[] = {"open", "reserve room for", "write", "sync", "rename", "keep the owner of", "read"};
    return QString::fromLatin1(stepNames[int(step)]) + QLatin1Char(' ') + QFileInfo(path).fileName()
           + QStringLiteral(": ") + systemWords(systemError);
}

QString FileWriteFailure::reasonForUser() const
{
    if (step == Step::Read)
        return QStringLiteral("לא ניתן לקרוא את הקובץ");
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("אין מקום פנוי בדיסק");
    case EACCES:
    case EPERM:
        return QStringLiteral("אין הרשאה לכתוב בתיקייה או בקובץ");
    case EROFS:
        return QStringLiteral("הדיסק לקריאה בלבד");
    case EIO:
        return QStringLiteral("שגיאת דיסק");
    default:
        return QStringLiteral("שגיאה בכתיבת הקובץ (") + systemWords(systemError) + QLatin1Char(')');
    }
}

std::optional<FileWriteFailure> writeFileWhole(const QString& path, const QByteArray& bytes)
{
    const auto failure = [&path](const Failed& f) {
        return std::optional<FileWriteFailure>(FileWriteFailure{f.step, f.systemError, path});
    };
    QByteArray target = QFile::encodeName(path);
    if (const Outcome followed = followLinks(target))
        return failure(*followed);
    OldFile old;
    if (::stat(target.constData(), &old.st) == 0)
        old.exists = true;
    else if (errno != ENOENT)
        return failure({Step::Open, errno});
    if (old.exists && !S_ISREG(old.st.st_mode))
        return failure({Step::Open, S_ISDIR(old.st.st_mode) ? EISDIR : EINVAL});
    // A file this process may not write (read-only to it, or on a read-only disk) is not
    // replaced by a new one either.
    if (old.exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return failure({Step::Open, errno});

    const Replacement replaced = replaceFile(target, old, bytes);
    if (replaced.inPlaceInstead && old.exists) {
        if (const Outcome inPlace = writeInPlace(target, bytes))
            return failure(*inPlace);
        return std::nullopt;
    }
    if (replaced.outcome)
        return failure(*replaced.outcome);
    return std::nullopt;
}

} // namespace platform
