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

// The descriptors of users' files that nobody uses now, by device and inode. Never closed.
class Pool {
public:
    static Pool& instance()
    {
        static Pool pool;
        return pool;
    }

    int take(const QString& path, QString& problem)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat atPath {};
        if (::stat(name.constData(), &atPath) != 0) {
            problem = systemErrorText("the file cannot be read: ", errno);
            return -1;
        }
        if (!S_ISREG(atPath.st_mode)) {
            problem = QStringLiteral("not a regular file");
            return -1;
        }
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            auto& free = m_free[{atPath.st_dev, atPath.st_ino}];
            if (!free.empty()) {
                const int fd = free.back();
                free.pop_back();
                return fd;
            }
        }
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            problem = systemErrorText("the file cannot be opened: ", errno);
        return fd;
    }

    void giveBack(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return;   // kept open all the same
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_free[{st.st_dev, st.st_ino}].push_back(fd);
    }

private:
    std::mutex m_mutex;
    std::map<std::pair<dev_t, ino_t>, std::vector<int>> m_free;
};

} // namespace

QString systemErrorText(const char* what, int error)
{
    return QString::fromLatin1(what) + QString::fromLocal8Bit(std::strerror(error));
}

UserFileDescriptor::UserFileDescriptor(const QString& path)
{
    m_fd = Pool::instance().take(path, m_problem);
    if (m_fd >= 0) {
        const int flags = ::fcntl(m_fd, F_GETFL);
        m_writable = flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
    }
}

UserFileDescriptor::~UserFileDescriptor()
{
    giveBack();
}

UserFileDescriptor::UserFileDescriptor(UserFileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_writable(other.m_writable), m_problem(std::move(other.m_problem))
{
}

UserFileDescriptor& UserFileDescriptor::operator=(UserFileDescriptor&& other) noexcept
{
    if (this != &other) {
        giveBack();
        m_fd = std::exchange(other.m_fd, -1);
        m_writable = other.m_writable;
        m_problem = std::move(other.m_problem);
    }
    return *this;
}

void UserFileDescriptor::giveBack()
{
    if (m_fd >= 0)
        Pool::instance().giveBack(std::exchange(m_fd, -1));
}

} // namespace platform
