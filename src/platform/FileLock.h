#pragma once
// A lock that one process of this user holds on a file for as long as it keeps the lock object:
// the other processes of the program see that the file is taken, and the lock goes with the
// process however it ends (the system frees it when the process dies, also when it is killed).
//
// The file itself is not locked through a descriptor of ours: closing any descriptor of a file
// drops every record lock the process holds on it, SQLite's own among them. The lock is taken on
// a file of its own in the program's private runtime folder (the mailboxes' folder), named by the
// locked file's device and inode, so every path to one file names one lock. The descriptor is
// closed when the process starts another program (a second copy does not hold its first copy's
// lock).
#include <QString>

namespace platform {

class FileLock {
public:
    enum class State {
        Held,          // this object holds the lock
        HeldElsewhere, // another process holds it (or another lock object of this process)
        Unavailable,   // no lock could be asked for: the file or the private folder is missing
    };
    // Asks for the lock of the file at path, at once, without waiting.
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    // Why the lock is Unavailable, for the trace.
    QString problem() const { return m_problem; }
    // Gives the lock up now (the destructor does so too).
    void release();

private:
    State m_state = State::Unavailable;
    int m_fd = -1;
    QString m_lockPath;
    QString m_problem;
};

} // namespace platform
