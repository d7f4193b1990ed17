#include "platform/FileLock.h"

#include "platform/Mailbox.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// A process that gave the lock up removed its lock file, which another process may have opened
// just before: a lock taken on a file that is no longer at its path is asked for again.
constexpr int kAttempts = 8;
} // namespace

FileLock::FileLock(const QString& path)
{
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0) {
        m_problem = QStringLiteral("the file cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const QString folder = Mailbox::folder();
    if (folder.isEmpty()) {
        m_problem = QStringLiteral("no private runtime folder");
        return;
    }
    m_lockPath = folder + QStringLiteral("/file-%1-%2.lock").arg(quint64(target.st_dev)).arg(quint64(target.st_ino));
    const QByteArray lockPath = QFile::encodeName(m_lockPath);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_problem = QStringLiteral("the lock file cannot be opened: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                m_state = State::HeldElsewhere;
                return;
            }
            m_problem = QStringLiteral("the lock cannot be taken: ") + QString::fromLocal8Bit(std::strerror(error));
            return;
        }
        struct stat held {};
        struct stat atPath {};
        if (::fstat(fd, &held) == 0 && ::lstat(lockPath.constData(), &atPath) == 0 && held.st_dev == atPath.st_dev
            && held.st_ino == atPath.st_ino) {
            m_fd = fd;
            m_state = State::Held;
            return;
        }
        ::close(fd);
    }
    m_problem = QStringLiteral("the lock file kept changing");
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: whoever opened it meanwhile finds it gone and asks again.
    ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
    m_fd = -1;
    m_state = State::Unavailable;
}

} // namespace platform
