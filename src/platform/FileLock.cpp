#include "platform/FileLock.h"

#include "platform/DbError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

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

// The locks of this process on each range of each file, counted by device and inode.
class HeldHere {
public:
    static HeldHere& instance()
    {
        static HeldHere held;
        return held;
    }

    void count(int fd, FileLock::Range range, int change)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return;
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_held[{st.st_dev, st.st_ino, int(range)}] += change;
    }

    bool held(const QString& path, FileLock::Range range)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_held.find({st.st_dev, st.st_ino, int(range)});
        return it != m_held.end() && it->second > 0;
    }

private:
    std::mutex m_mutex;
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

// Why a lock was refused, by the error of F_OFD_SETLK or F_OFD_GETLK.
FileLock::State refusal(int error)
{
    switch (error) {
    case EAGAIN:
    case EACCES:
        return FileLock::State::HeldElsewhere;
    case EBADF:   // exclusive on a descriptor that may only read
        return FileLock::State::NotWritable;
    default:      // ENOLCK, EINVAL, EOPNOTSUPP: a file system without such locks
        return FileLock::State::NoLocks;
    }
}

// Whether the range could be had in mode on the descriptor now, asked without taking it. The
// descriptor's own locks are in nobody's way.
FileLock::State ask(const UserFileDescriptor& file, FileLock::Range range, FileLock::Mode mode)
{
    if (!file.valid())
        return FileLock::State::Unavailable;
    if (mode == FileLock::Mode::Exclusive && !file.writable())
        return FileLock::State::NotWritable;
    struct flock f = rangeOf(range, typeOf(mode));
    if (::fcntl(file.fd(), F_OFD_GETLK, &f) != 0)
        return refusal(errno);
    return f.l_type == F_UNLCK ? FileLock::State::Held : FileLock::State::HeldElsewhere;
}

} // namespace

FileLock::FileLock(const QString& path, Range range, Mode mode) : m_range(range), m_mode(mode), m_file(path)
{
    if (!m_file.valid()) {
        m_problem = m_file.problem();
        m_descriptorsRanOut = m_file.descriptorsRanOut();
        return;
    }
    struct flock f = rangeOf(m_range, typeOf(mode));
    // The file is in use from before the lock is taken: no descriptor of it is closed meanwhile.
    m_use = UserFileUse(m_file.fd());
    if (::fcntl(m_file.fd(), F_OFD_SETLK, &f) == 0) {
        m_state = State::Held;
        HeldHere::instance().count(m_file.fd(), m_range, 1);
        return;
    }
    const int error = errno;
    m_state = refusal(error);
    m_problem = systemErrorText("the lock cannot be taken: ", error);
    m_file.giveBack();
    m_use.end();
}

FileLock::~FileLock()
{
    release();
}

FileLock::State FileLock::change(Mode mode)
{
    if (!held())
        return m_state;
    if (mode == m_mode)
        return State::Held;
    struct flock f = rangeOf(m_range, typeOf(mode));
    // A change that meets another holder fails before anything changes: the lock stays as held.
    if (::fcntl(m_file.fd(), F_OFD_SETLK, &f) != 0) {
        const int error = errno;
        m_problem = systemErrorText("the lock cannot be changed: ", error);
        return refusal(error);
    }
    m_mode = mode;
    return State::Held;
}

FileLock::State FileLock::wouldChange(Mode mode) const
{
    if (!held())
        return m_state;
    if (mode == m_mode)
        return State::Held;
    return ask(m_file, m_range, mode);
}

void FileLock::release()
{
    if (m_state == State::Held) {
        struct flock f = rangeOf(m_range, F_UNLCK);
        ::fcntl(m_file.fd(), F_OFD_SETLK, &f);
        HeldHere::instance().count(m_file.fd(), m_range, -1);
    }
    m_file.giveBack();
    m_use.end();
    m_state = State::Unavailable;
}

FileLock::State FileLock::probe(const QString& path, Range range, Mode mode)
{
    return ask(UserFileDescriptor(path), range, mode);
}

bool FileLock::heldHere(const QString& path, Range range)
{
    return HeldHere::instance().held(path, range);
}

DbFailure coordinatedElsewhereFailure(const QString& path)
{
    return FileLock::probe(path, FileLock::Range::Coordinating, FileLock::Mode::Shared) == FileLock::State::HeldElsewhere
               ? DbFailure::CoordinatedElsewhere
               : DbFailure::CoordinatedAndOpenElsewhere;
}

std::optional<DbFailure> openLockRefusal(const FileLock& lock, const QString& path)
{
    if (lock.state() == FileLock::State::HeldElsewhere)
        return coordinatedElsewhereFailure(path);
    if (lock.descriptorsRanOut())
        return DbFailure::TooManyOpenFiles;
    return std::nullopt;
}

std::unique_ptr<FileLock> holdForWriting(const QString& path)
{
    auto lock = std::make_unique<FileLock>(path, FileLock::Range::Open, FileLock::Mode::Shared);
    // This run's own file, which it keeps to itself since it coordinated it: written under that
    // hold once the coordination is committed or left (never while it is under way).
    if (lock->state() == FileLock::State::HeldElsewhere && FileLock::heldHere(path, FileLock::Range::Open)
        && !FileLock::heldHere(path, FileLock::Range::Coordinating))
        return lock;
    if (const auto refusal = openLockRefusal(*lock, path))
        throw DbError(QStringLiteral("no lock of ") + path + QStringLiteral(": ") + lock->problem(), *refusal, path);
    return lock;
}

} // namespace platform
