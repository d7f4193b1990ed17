#include "platform/FileLock.h"

#include "platform/DbError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Far above SQLite's lock bytes (0x40000000 .. 0x40000201) and never read or written: a record
// lock is only a claim on the numbers, the file need not be that long.
constexpr off_t kOpenByte = 0x40010000;
constexpr off_t kCoordinatingByte = 0x40010001;

off_t byteOf(FileLock::Range range)
{
    return range == FileLock::Range::Open ? kOpenByte : kCoordinatingByte;
}

QString errorText(const char* what, int error)
{
    return QString::fromLatin1(what) + QString::fromLocal8Bit(std::strerror(error));
}

// The descriptors of the files this process has locked that no lock object uses now, by
// device and inode. Never closed: see FileLock.h.
class DescriptorPool {
public:
    static DescriptorPool& instance()
    {
        static DescriptorPool pool;
        return pool;
    }

    // A descriptor of the file at path, or -1 with the reason in problem.
    int take(const QString& path, QString& problem)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat atPath {};
        if (::stat(name.constData(), &atPath) != 0) {
            problem = errorText("the file cannot be read: ", errno);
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
        // Read and write where the user may (an exclusive lock needs a descriptor that may
        // write), else read only: a shared lock needs no more.
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            problem = errorText("the file cannot be opened: ", errno);
        return fd;
    }

    // Counts the locks of this process on each range of each file.
    void counted(int fd, FileLock::Range range, int change)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return;
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_held[{st.st_dev, st.st_ino, int(range)}] += change;
    }

    bool heldHere(const QString& path, FileLock::Range range)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_held.find({st.st_dev, st.st_ino, int(range)});
        return it != m_held.end() && it->second > 0;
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
    std::map<std::tuple<dev_t, ino_t, int>, int> m_held;
};

struct flock rangeOf(FileLock::Range range, short type)
{
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = byteOf(range);
    f.l_len = 1;
    f.l_pid = 0;   // required by open-file-description locks
    return f;
}

short typeOf(FileLock::Mode mode)
{
    return mode == FileLock::Mode::Exclusive ? F_WRLCK : F_RDLCK;
}

} // namespace

FileLock::FileLock(const QString& path, Range range, Mode mode) : m_range(range), m_mode(mode)
{
    m_fd = DescriptorPool::instance().take(path, m_problem);
    if (m_fd < 0)
        return;
    if (!lockRange(typeOf(mode))) {
        DescriptorPool::instance().giveBack(m_fd);
        m_fd = -1;
    }
}

FileLock::~FileLock()
{
    release();
}

bool FileLock::lockRange(short type)
{
    struct flock f = rangeOf(m_range, type);
    if (::fcntl(m_fd, F_OFD_SETLK, &f) == 0) {
        m_state = State::Held;
        DescriptorPool::instance().counted(m_fd, m_range, 1);
        return true;
    }
    const int error = errno;
    if (error == EAGAIN || error == EACCES) {
        m_state = State::HeldElsewhere;
        return false;
    }
    // ENOLCK, EINVAL (a file system without such locks), EBADF (exclusive on a file this
    // user may only read).
    m_problem = errorText("the lock cannot be taken: ", error);
    m_state = State::Unavailable;
    return false;
}

bool FileLock::change(Mode mode)
{
    if (!held())
        return false;
    if (mode == m_mode)
        return true;
    struct flock f = rangeOf(m_range, typeOf(mode));
    // A change that meets another holder fails before anything changes: the lock stays as held.
    if (::fcntl(m_fd, F_OFD_SETLK, &f) != 0) {
        m_problem = errorText("the lock cannot be changed: ", errno);
        return false;
    }
    m_mode = mode;
    return true;
}

void FileLock::release()
{
    if (m_fd < 0)
        return;
    if (m_state == State::Held) {
        struct flock f = rangeOf(m_range, F_UNLCK);
        ::fcntl(m_fd, F_OFD_SETLK, &f);
        DescriptorPool::instance().counted(m_fd, m_range, -1);
    }
    DescriptorPool::instance().giveBack(m_fd);
    m_fd = -1;
    m_state = State::Unavailable;
}

FileLock::State FileLock::probe(const QString& path, Range range, Mode mode)
{
    QString problem;
    const int fd = DescriptorPool::instance().take(path, problem);
    if (fd < 0)
        return State::Unavailable;
    struct flock f = rangeOf(range, typeOf(mode));
    State state = State::Unavailable;
    if (::fcntl(fd, F_OFD_GETLK, &f) == 0)
        state = f.l_type == F_UNLCK ? State::Held : State::HeldElsewhere;
    DescriptorPool::instance().giveBack(fd);
    return state;
}

bool FileLock::heldHere(const QString& path, Range range)
{
    return DescriptorPool::instance().heldHere(path, range);
}

DbFailure coordinatedElsewhereFailure(const QString& path)
{
    return FileLock::probe(path, FileLock::Range::Coordinating, FileLock::Mode::Shared) == FileLock::State::HeldElsewhere
               ? DbFailure::CoordinatedElsewhere
               : DbFailure::CoordinatedAndOpenElsewhere;
}

std::unique_ptr<FileLock> holdForWriting(const QString& path)
{
    auto lock = std::make_unique<FileLock>(path, FileLock::Range::Open, FileLock::Mode::Shared);
    // This run's own file, which it keeps to itself since it coordinated it: written under that
    // hold once the coordination is committed or left (never while it is under way).
    if (lock->state() == FileLock::State::HeldElsewhere && FileLock::heldHere(path, FileLock::Range::Open)
        && !FileLock::heldHere(path, FileLock::Range::Coordinating))
        return lock;
    if (lock->state() == FileLock::State::HeldElsewhere)
        throw DbError(QStringLiteral("another run has coordinated ") + path, coordinatedElsewhereFailure(path));
    return lock;
}

} // namespace platform
