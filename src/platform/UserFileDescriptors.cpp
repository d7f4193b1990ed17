/*
 * Lends out descriptors of users' files and puts off closing them while the file is in use.
 * UserFileDescriptor borrows from the one Pool and gives back to it; UserFileUse raises and lowers
 * the count of uses that decides whether a returned descriptor is kept or closed. Both find the
 * file by device and inode, and the pool's mutex guards the counts and the free lists. A use must
 * therefore begin before a descriptor comes back, or that descriptor is closed at once.
 */
#include "platform/UserFileDescriptors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The files of users by device and inode: how many uses each has now, and the descriptors of it
// that nobody borrows. A file with neither has no entry.
class Pool {
public:
    static Pool& instance()
    {
        static Pool pool;
        return pool;
    }

    // Returns a descriptor, or -1 with the reason in problem. A file that is not regular leaves
    // error untouched, since no system call failed.
    int take(const QString& path, QString& problem, int& error)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat atPath {};
        if (::stat(name.constData(), &atPath) != 0) {
            error = errno;
            problem = systemErrorText("the file cannot be read: ", error);
            return -1;
        }
        if (!S_ISREG(atPath.st_mode)) {
            problem = QStringLiteral("not a regular file");
            return -1;
        }
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            // A lent descriptor leaves the free list, so two borrowers never hold the same one.
            // Looking up with find makes no entry for a file nobody uses.
            if (const auto it = m_files.find({atPath.st_dev, atPath.st_ino}); it != m_files.end() && !it->second.free.empty()) {
                const int fd = it->second.free.back();
                it->second.free.pop_back();
                return fd;
            }
        }
        // Writing is tried first because an exclusive record lock needs a descriptor open for
        // writing. Only a refusal of permission leads to the read-only try. O_NONBLOCK keeps the
        // open from waiting if a pipe has taken the path since the stat.
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            error = errno;
            problem = systemErrorText("the file cannot be opened: ", error);
        }
        return fd;
    }

    void giveBack(int fd)
    {
        // The file is told from the descriptor itself, as its path may name another file by now.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return;   // no file to tell: kept open all the same
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_files.find({st.st_dev, st.st_ino});
        if (it != m_files.end() && it->second.uses > 0)
            it->second.free.push_back(fd);
        else
            ::close(fd);   // nothing uses the file: no lock of this process lies on it
    }

    void begin(dev_t device, ino_t inode)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        // The first use creates the entry with a count of 0, then raises it to 1.
        ++m_files[{device, inode}].uses;
    }

    void end(dev_t device, ino_t inode)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_files.find({device, inode});
        // With two uses the count drops to 1 and the pool stays; the last use goes on to close the
        // free descriptors. One still lent out then finds no entry when it comes back, and is
        // closed there unless a new use has begun.
        if (it == m_files.end() || --it->second.uses > 0)
            return;
        for (const int fd : it->second.free)
            ::close(fd);
        m_files.erase(it);
    }

private:
    struct File {
        int uses = 0;
        std::vector<int> free;
    };
    std::mutex m_mutex;
    std::map<std::pair<dev_t, ino_t>, File> m_files;
};

} // namespace

QString systemErrorText(const char* what, int error)
{
    return QString::fromLatin1(what) + QString::fromLocal8Bit(std::strerror(error));
}

bool UserFileDescriptor::isOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

UserFileDescriptor::UserFileDescriptor(const QString& path)
{
    m_fd = Pool::instance().take(path, m_problem, m_error);
    if (m_fd >= 0) {
        // Asked of the descriptor, since one from the pool was opened for an earlier borrower and
        // its mode is not known here.
        const int flags = ::fcntl(m_fd, F_GETFL);
        m_writable = flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
    }
}

UserFileDescriptor::~UserFileDescriptor()
{
    giveBack();
}

UserFileDescriptor::UserFileDescriptor(UserFileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_writable(other.m_writable), m_problem(std::move(other.m_problem)),
      m_error(other.m_error)
{
}

UserFileDescriptor& UserFileDescriptor::operator=(UserFileDescriptor&& other) noexcept
{
    // Our own descriptor goes back first, or it would be lost; on self-assignment that would give
    // away the one to be kept.
    if (this != &other) {
        giveBack();
        m_fd = std::exchange(other.m_fd, -1);
        m_writable = other.m_writable;
        m_problem = std::move(other.m_problem);
        m_error = other.m_error;
    }
    return *this;
}

void UserFileDescriptor::giveBack()
{
    // m_fd is -1 before the pool is called, so a second call or the destructor does nothing more.
    if (m_fd >= 0)
        Pool::instance().giveBack(std::exchange(m_fd, -1));
}

UserFileUse::UserFileUse(const QString& path)
{
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0)
        begin(st.st_dev, st.st_ino);
}

UserFileUse::UserFileUse(int fd)
{
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0)
        begin(st.st_dev, st.st_ino);
}

UserFileUse::~UserFileUse()
{
    end();
}

UserFileUse::UserFileUse(UserFileUse&& other) noexcept
    : m_active(std::exchange(other.m_active, false)), m_device(other.m_device), m_inode(other.m_inode)
{
}

UserFileUse& UserFileUse::operator=(UserFileUse&& other) noexcept
{
    if (this != &other) {
        // If both objects count the same file, its count goes from 2 to 1 here, so its pool
        // survives the move.
        end();
        m_active = std::exchange(other.m_active, false);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

void UserFileUse::begin(dev_t device, ino_t inode)
{
    Pool::instance().begin(device, inode);
    // Set only once the pool has counted the use, so end never lowers a count that was not raised.
    m_active = true;
    m_device = device;
    m_inode = inode;
}

void UserFileUse::end()
{
    if (m_active) {
        // Cleared first, so ending twice lowers the count once.
        m_active = false;
        Pool::instance().end(m_device, m_inode);
    }
}

} // namespace platform
