// The temporaries of the whole-file writers: their names, the lock a live writer holds on one,
// and the removal of those a stopped run left.
#include "platform/WholeFileSteps.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>

namespace platform::wholefile {

namespace {

// The random part: a number of 32 bits in base 36, of 1 to 7 letters and digits.
constexpr qsizetype kLongestRandom = 7;
const QByteArray kEnd = QByteArrayLiteral(".new");

// The name of the target as its temporaries carry it: cut, at a character's start, where the
// whole would pass NAME_MAX.
QByteArray nameInTemporary(const QByteArray& path)
{
    QByteArray name = nameOf(path);
    const qsizetype room = NAME_MAX - 2 - kLongestRandom - kEnd.size();
    if (name.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)   // a UTF-8 character's later byte
            --cut;
        name.truncate(cut);
    }
    return '.' + name + '.';
}

bool isRandomPart(const QByteArray& part)
{
    if (part.isEmpty() || part.size() > kLongestRandom)
        return false;
    for (const char c : part)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// Takes the lock of a temporary just made, where no other run's removal of leftovers took it
// first: true when it is locked and still under its name.
bool lockedAsMade(int fd, const QByteArray& path)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path);
}

// Makes a temporary beside path with create (the descriptor, or -1 and errno).
int makeTemporary(const QByteArray& path, const std::function<int(const QByteArray&)>& create, Temporary& made)
{
    const QByteArray stem = folderOf(path) + '/' + nameInTemporary(path);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made.path = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36) + kEnd;
        const int fd = create(made.path);
        if (fd < 0) {
            error = errno;
            if (error == EEXIST || error == EINTR || error == ENOENT)
                continue;
            break;
        }
        if (lockedAsMade(fd, made.path)) {
            made.fd = fd;
            return 0;
        }
        ::close(fd);   // taken for a leftover meanwhile: that run removes it
    }
    made = {};
    return error;
}

// Whether a folder holds only files, as a folder the writer made does: a folder with a folder
// in it is not the writer's, whatever its name.
bool holdsOnlyFiles(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    bool onlyFiles = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::lstat((folder + '/' + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            onlyFiles = false;
            break;
        }
    }
    ::closedir(dir);
    return onlyFiles;
}

// Removes one leftover: where no live run holds its lock, and it is still the one looked at.
void removeIfLeft(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return;
    if (S_ISDIR(st.st_mode) && !holdsOnlyFiles(path))
        return;
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0);
    const int fd = ::open(path.constData(), flags);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) {
        if (S_ISDIR(st.st_mode))
            removeFolder(path);
        else
            ::unlink(path.constData());
    }
    ::close(fd);
}

} // namespace

int makeTemporaryFile(const QByteArray& path, mode_t mode, Temporary& made)
{
    return makeTemporary(path, [mode](const QByteArray& name) {
        return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }, made);
}

int makeTemporaryFolder(const QByteArray& path, mode_t mode, Temporary& made)
{
    return makeTemporary(path, [mode](const QByteArray& name) {
        if (::mkdir(name.constData(), mode) != 0)
            return -1;
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            ::rmdir(name.constData());
            errno = error;
        }
        return fd;
    }, made);
}

void removeLeftovers(const QByteArray& path)
{
    const QByteArray folder = folderOf(path);
    const QByteArray start = nameInTemporary(path);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> left;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() > start.size() + kEnd.size() && name.startsWith(start) && name.endsWith(kEnd)
            && isRandomPart(name.mid(start.size(), name.size() - start.size() - kEnd.size())))
            left << folder + '/' + name;
    }
    ::closedir(dir);
    for (const QByteArray& leftover : left)
        removeIfLeft(leftover);
}

void removeFolder(const QByteArray& folder)
{
    QDir(QFile::decodeName(folder)).removeRecursively();
}

} // namespace platform::wholefile
