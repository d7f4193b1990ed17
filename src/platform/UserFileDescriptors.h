#pragma once
// The one owner of every descriptor this process opens on a user's file outside SQLite (the lock
// of FileLock.h and the stamp of FileStamp.h read and lock through it). Closing any descriptor of
// a file drops every POSIX record lock the process holds on that file, SQLite's shared, reserved
// and exclusive locks among them, whichever thread holds them: another run could then write the
// file in the middle of our read or beside our own write. SQLite holds such locks only through a
// connection that has the file open. So the owner knows which files the program uses, by device
// and inode: every connection of this process (Connection.h) counts as a use of its file, and of
// each file attached to it, from before it opens the file until SQLite has closed it (a connection
// closed while a statement or a backup of it lives keeps its files open until the last of them
// ends), and every lock of ours (FileLock.h) counts as a use while it is held.
// - A descriptor that its user is done with goes back to a pool of the process while its file is
//   in use, for the next user of that file; it is never closed then.
// - A descriptor of a file that nothing uses (no connection has it open, no lock of ours holds
//   it) is closed: when it comes back, or, for those in the pool, when the last use of the file
//   ends. No SQLite lock of this process can lie on such a file. The close happens under the
//   pool's mutex, which a use takes to begin: a connection that opens the file on another thread
//   at that moment begins its use before or after the close, and takes its first lock after it.
// So the process keeps no descriptor of a file it no longer works on (a folder of files looked
// at, a file replaced on the disk), and never runs out of them for that. The descriptors are
// closed when the process starts another program too (close-on-exec): a started program gets
// none of them.
#include <QString>

#include <sys/types.h>

namespace platform {

class UserFileDescriptor {
public:
    // A descriptor of the regular file at path, lent from the pool or opened for it: read and
    // write where this user may write the file, else read only. None (fd() -1, the reason in
    // problem(), the system's error number in error()) when the file is missing, is no regular
    // file or cannot be opened.
    explicit UserFileDescriptor(const QString& path);
    // Gives the descriptor back (giveBack).
    ~UserFileDescriptor();
    UserFileDescriptor(UserFileDescriptor&& other) noexcept;
    UserFileDescriptor& operator=(UserFileDescriptor&& other) noexcept;
    UserFileDescriptor(const UserFileDescriptor&) = delete;
    UserFileDescriptor& operator=(const UserFileDescriptor&) = delete;

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Whether the descriptor may write (this user may write the file).
    bool writable() const { return m_writable; }
    QString problem() const { return m_problem; }
    // The system's error number of the failed open or look at the file (0 when it is valid).
    int error() const { return m_error; }
    // No descriptor could be had since the process, or the system, has as many files open as it
    // allows (EMFILE, ENFILE).
    bool descriptorsRanOut() const { return isOutOfDescriptors(m_error); }
    // Gives the descriptor back now (fd() -1 from then on): to the pool while its file is in use,
    // else it is closed.
    void giveBack();

    static bool isOutOfDescriptors(int error);

private:
    int m_fd = -1;
    bool m_writable = false;
    QString m_problem;
    int m_error = 0;
};

// One use of a user's file by the program (a connection that has it open, a lock of ours held
// on it), told to the owner of its descriptors: while it lasts no descriptor of the file is
// closed; when the last use of the file ends, the pooled ones are.
class UserFileUse {
public:
    UserFileUse() = default;
    // A use of the file at path as it is now (its device and inode); none when there is no file.
    explicit UserFileUse(const QString& path);
    // A use of the file of an open descriptor.
    explicit UserFileUse(int fd);
    ~UserFileUse();
    UserFileUse(UserFileUse&& other) noexcept;
    UserFileUse& operator=(UserFileUse&& other) noexcept;
    UserFileUse(const UserFileUse&) = delete;
    UserFileUse& operator=(const UserFileUse&) = delete;

    bool active() const { return m_active; }
    // Ends the use now (the destructor does so too).
    void end();

private:
    void begin(dev_t device, ino_t inode);
    bool m_active = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// what followed by the system's text of the error number, for the trace.
QString systemErrorText(const char* what, int error);

} // namespace platform
