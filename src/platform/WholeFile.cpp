#include "platform/WholeFile.h"

#include "platform/WholeFileSteps.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

using namespace wholefile;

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

// Writes the bytes into a new file beside the old one, then renames it over the old one.
Replacement replaceFile(const QByteArray& path, const OldFile& old, const QByteArray& bytes)
{
    NewFile made = writeNewFile(path, old, bytes);
    Replacement r{made.outcome, made.keptInPlace};
    if (!r.outcome && ::rename(made.temporary.path.constData(), path.constData()) != 0)
        r = {Failed{Step::Rename, errno}, foldersRefusal(errno)};
    settle(made, !r.outcome);
    if (!r.outcome)
        syncFolder(folderOf(path));
    return r;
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
    if (const Outcome refused = oldFileAt(target, old))
        return failure(*refused);
    removeLeftovers(target);
    // A file of more than one name (hard links) is written in place, so that every name has it.
    if (old.exists && old.st.st_nlink > 1) {
        if (const Outcome inPlace = writeInPlace(target, bytes))
            return failure(*inPlace);
        return std::nullopt;
    }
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
