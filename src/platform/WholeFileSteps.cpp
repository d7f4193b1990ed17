#include "platform/WholeFileSteps.h"

#include <QList>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::wholefile {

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

Outcome oldFileAt(const QByteArray& path, OldFile& old)
{
    if (::stat(path.constData(), &old.st) == 0)
        old.exists = true;
    else if (errno != ENOENT)
        return Failed{Step::Open, errno};
    if (old.exists && !S_ISREG(old.st.st_mode))
        return Failed{Step::Open, S_ISDIR(old.st.st_mode) ? EISDIR : EINVAL};
    // A file this process may not write (read-only to it, or on a read-only disk) is not
    // replaced by a new one either.
    if (old.exists && ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return Failed{Step::Open, errno};
    return {};
}

int writeAll(int fd, const QByteArray& bytes, off_t at)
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

int closeFile(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

// A folder whose file system takes no sync of a folder is left as it is: the file's bytes are on
// the disk and under its name by then.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    syncFile(fd);
    ::close(fd);
}

bool foldersRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

namespace {

// The value of one extended attribute, of the file at path or (path empty) of the open file fd.
// 0 or the system's error (ENODATA where it has none of that name).
int attributeOf(const QByteArray& path, int fd, const char* name, QByteArray& value)
{
    for (;;) {
        const ssize_t size = path.isEmpty() ? ::fgetxattr(fd, name, nullptr, 0) : ::getxattr(path.constData(), name, nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(qsizetype(size));
        const ssize_t n = path.isEmpty() ? ::fgetxattr(fd, name, value.data(), size_t(size))
                                         : ::getxattr(path.constData(), name, value.data(), size_t(size));
        if (n >= 0) {
            value.truncate(n);
            return 0;
        }
        if (errno != ERANGE)   // grew meanwhile: asked again
            return errno;
    }
}

// Gives the open file every extended attribute of the file at oldPath that it has not already
// (a security label the system gives each new file, say). 0 or the system's error.
int copyAttributes(int fd, const QByteArray& oldPath)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = ::listxattr(oldPath.constData(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        names.resize(qsizetype(size));
        const ssize_t n = ::listxattr(oldPath.constData(), names.data(), size_t(size));
        if (n >= 0) {
            names.truncate(n);
            break;
        }
        if (errno != ERANGE)
            return errno;
    }
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value, present;
        if (const int error = attributeOf(oldPath, -1, name.constData(), value))
            return error == ENODATA ? 0 : error;   // removed meanwhile
        if (attributeOf({}, fd, name.constData(), present) == 0 && present == value)
            continue;
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return errno;
    }
    return 0;
}

} // namespace

Kept keepWhatTheOldHas(int fd, const QByteArray& oldPath, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return {Failed{Step::Keep, errno}};
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return {Failed{Step::Keep, errno}, true};
    // After the owner: a change of owner drops the set-user and set-group bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return {Failed{Step::Keep, errno}};
    if (const int error = copyAttributes(fd, oldPath))
        return {Failed{Step::Keep, error}, true};
    // An access list sets the mode's group bits from its mask, as the old file has them, and may
    // drop the set-group bit: the old mode is given again where it differs.
    if (::fstat(fd, &now) != 0)
        return {Failed{Step::Keep, errno}};
    if ((now.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(fd, old.st_mode & 07777) != 0)
        return {Failed{Step::Keep, errno}};
    return {};
}

NewFile writeNewFile(const QByteArray& path, const OldFile& old, const QByteArray& bytes)
{
    NewFile made;
    // A new file gets the mode the process gives new files; one that replaces a file is made
    // for its owner alone until it has the old file's owner and mode.
    if (const int error = makeTemporaryFile(path, old.exists ? 0600 : 0666, made.temporary)) {
        made.outcome = Failed{Step::Open, error};
        made.keptInPlace = foldersRefusal(error);
        return made;
    }
    if (old.exists) {
        const Kept kept = keepWhatTheOldHas(made.temporary.fd, path, old.st);
        made.outcome = kept.outcome;
        made.keptInPlace = kept.keptInPlace;
    }
    if (!made.outcome) {
        if (const int e = writeAll(made.temporary.fd, bytes))
            made.outcome = Failed{Step::Write, e};
        else if (const int s = syncFile(made.temporary.fd))
            made.outcome = Failed{Step::Sync, s};
    }
    // The lock stays with a second descriptor past the close (whose failure is the flush's), so
    // that no other run takes the temporary for a leftover before its rename.
    const int written = made.temporary.fd;
    made.temporary.fd = ::fcntl(written, F_DUPFD_CLOEXEC, 0);
    const int closed = closeFile(written);
    if (!made.outcome && closed)
        made.outcome = Failed{Step::Sync, closed};
    return made;
}

void settle(NewFile& made, bool renamed)
{
    if (made.temporary.path.isEmpty())
        return;
    if (!renamed)
        ::unlink(made.temporary.path.constData());
    if (made.temporary.fd >= 0)
        ::close(made.temporary.fd);
    made.temporary = {};
}

} // namespace platform::wholefile
