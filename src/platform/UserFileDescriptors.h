#pragma once
// The one owner of every descriptor this process opens on a user's file outside SQLite (the lock
// of FileLock.h and the stamp of FileStamp.h read and lock through it). Closing any descriptor of
// a file drops every POSIX record lock the process holds on that file, SQLite's shared, reserved
// and exclusive locks among them, whichever thread holds them: another run could then write the
// file in the middle of our read or beside our own write. So a descriptor opened here is never
// closed while the process runs: when its user is done with it, it goes back to a pool of the
// process, keyed by the file's device and inode, for the next user of that file. (SQLite's own
// descriptors are SQLite's: it keeps a descriptor open while any of its connections in the
// process holds a lock on the file.) The descriptors are closed when the process starts another
// program (close-on-exec): a started program gets none of them.
#include <QString>

namespace platform {

class UserFileDescriptor {
public:
    // A descriptor of the regular file at path, lent from the pool or opened for it: read and
    // write where this user may write the file, else read only. None (fd() -1, the reason in
    // problem()) when the file is missing, is no regular file or cannot be opened.
    explicit UserFileDescriptor(const QString& path);
    // Gives the descriptor back to the pool, open.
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
    // Gives the descriptor back to the pool now (fd() -1 from then on).
    void giveBack();

private:

    int m_fd = -1;
    bool m_writable = false;
    QString m_problem;
};

// what followed by the system's text of the error number, for the trace.
QString systemErrorText(const char* what, int error);

} // namespace platform
