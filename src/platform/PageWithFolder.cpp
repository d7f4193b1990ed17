#include "platform/PageWithFolder.h"

#include "platform/WholeFileSteps.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

using namespace wholefile;
using Result = std::optional<FileWriteFailure>;

Result failedAt(const Failed& failed, const QByteArray& path)
{
    return FileWriteFailure{failed.step, failed.systemError, QFile::decodeName(path)};
}

// Writes one file of the new folder, made by this call.
Outcome writeNew(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failed{Step::Open, errno};
    Outcome outcome;
    if (const int error = writeAll(fd, bytes))
        outcome = Failed{Step::Write, error};
    else if (const int synced = syncFile(fd))
        outcome = Failed{Step::Sync, synced};
    const int closed = closeFile(fd);
    if (!outcome && closed)
        outcome = Failed{Step::Sync, closed};
    return outcome;
}

// The new folder, made whole beside the old one (of the old one's mode, where there is one).
Result makeNewFolder(const QByteArray& folder, const struct stat* old, const QList<FileInFolder>& files,
                     Temporary& made)
{
    if (const int error = makeTemporaryFolder(folder, 0777, made))
        return failedAt({Step::Open, error}, folder);
    if (old && ::fchmod(made.fd, old->st_mode & 07777) != 0)
        return failedAt({Step::Keep, errno}, folder);
    for (const FileInFolder& file : files) {
        const QByteArray name = QFile::encodeName(file.name);
        if (const Outcome failed = writeNew(made.path + '/' + name, file.bytes))
            return failedAt(*failed, folder + '/' + name);
    }
    if (const int error = syncFile(made.fd))
        return failedAt({Step::Sync, error}, folder);
    return {};
}

bool noExchangeHere(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Puts the new folder (at made) in the folder's place. Where an old folder was there, it is then
// at oldNowAt.
Outcome swapIn(const QByteArray& made, const QByteArray& folder, bool oldExists, QByteArray& oldNowAt)
{
    if (!oldExists) {
        if (::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, folder.constData(), RENAME_NOREPLACE) == 0)
            return {};
        if (!noExchangeHere(errno))
            return Failed{Step::Rename, errno};
        return ::rename(made.constData(), folder.constData()) == 0 ? Outcome() : Outcome(Failed{Step::Rename, errno});
    }
    if (::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, folder.constData(), RENAME_EXCHANGE) == 0) {
        oldNowAt = made;
        return {};
    }
    if (!noExchangeHere(errno))
        return Failed{Step::Rename, errno};
    // A file system that exchanges no folders: the old one goes aside, under a name that no
    // removal of leftovers takes.
    const QByteArray aside = made.left(made.size() - 4) + ".old";
    if (::rename(folder.constData(), aside.constData()) != 0)
        return Failed{Step::Rename, errno};
    if (::rename(made.constData(), folder.constData()) != 0) {
        const int error = errno;
        ::rename(aside.constData(), folder.constData());
        return Failed{Step::Rename, error};
    }
    oldNowAt = aside;
    return {};
}

// Puts the old folder back in its place (or, where there was none, takes the new one away): the
// new one is then at made.
void swapBack(const QByteArray& made, const QByteArray& folder, const QByteArray& oldNowAt)
{
    if (oldNowAt == made) {
        ::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, folder.constData(), RENAME_EXCHANGE);
        return;
    }
    ::rename(folder.constData(), made.constData());
    if (!oldNowAt.isEmpty())
        ::rename(oldNowAt.constData(), folder.constData());
}

// The folder as it is before the write: there or not (*exists), or why it cannot be replaced.
Outcome oldFolderAt(const QByteArray& folder, struct stat& old, bool& exists)
{
    exists = ::lstat(folder.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Failed{Step::Open, errno};
    if (exists && !S_ISDIR(old.st_mode))
        return Failed{Step::Open, ENOTDIR};
    return {};
}

} // namespace

Result writePageWithFolder(const QString& pagePath, const QByteArray& pageBytes, const QString& folderPath,
                           const QList<FileInFolder>& files)
{
    QByteArray page = QFile::encodeName(pagePath);
    const QByteArray folder = QFile::encodeName(folderPath);
    OldFile oldPage;
    struct stat oldFolder {};
    bool folderExists = false;
    if (const Outcome refused = followLinks(page))
        return failedAt(*refused, page);
    if (const Outcome refused = oldFileAt(page, oldPage))
        return failedAt(*refused, page);
    if (const Outcome refused = oldFolderAt(folder, oldFolder, folderExists))
        return failedAt(*refused, folder);
    removeLeftovers(page);
    removeLeftovers(folder);

    Temporary newFolder;
    Result failure = makeNewFolder(folder, folderExists ? &oldFolder : nullptr, files, newFolder);
    NewFile newPage;
    if (!failure) {
        newPage = writeNewFile(page, oldPage, pageBytes);
        if (newPage.outcome)
            failure = failedAt(*newPage.outcome, page);
    }
    // The old folder is locked too while it waits beside the new one under a temporary's name.
    const int oldFolderLock = folderExists ? ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (oldFolderLock >= 0)
        ::flock(oldFolderLock, LOCK_EX | LOCK_NB);
    QByteArray oldNowAt;
    if (!failure) {
        if (const Outcome failed = swapIn(newFolder.path, folder, folderExists, oldNowAt))
            failure = failedAt(*failed, folder);
        else if (::rename(newPage.temporary.path.constData(), page.constData()) != 0) {
            failure = failedAt({Step::Rename, errno}, page);
            swapBack(newFolder.path, folder, oldNowAt);
        }
    }
    settle(newPage, !failure);
    // What is not kept: the new folder after a failure, the old one after the exchange.
    const QByteArray notKept = failure ? newFolder.path : oldNowAt;
    if (!notKept.isEmpty())
        removeFolder(notKept);
    for (const int fd : {newFolder.fd, oldFolderLock})
        if (fd >= 0)
            ::close(fd);
    if (!failure) {
        syncFolder(folderOf(page));
        syncFolder(folderOf(folder));
    }
    return failure;
}

} // namespace platform
