#pragma once
// A lock on a cash-flow file that every process able to open the file sees, whatever its
// environment or user: an open-file-description lock (F_OFD_SETLK) on bytes of the file itself
// far beyond any that SQLite locks (it locks from 0x40000000 to 0x40000201), so it never meets
// SQLite's own locks. It goes with the process however the process ends (the system frees it
// when the process dies, also when it is killed), and nothing but the file itself holds it: no
// runtime folder or lock file to be cleaned away.
//
// Two ranges of bytes, each taken shared or exclusive:
// - Open: held shared by every run that has the file open to write it and by a move, copy or
//   transfer while it writes into the file; held exclusive by a coordination for as long as its
//   working tables live.
// - Coordinating: held exclusive by a coordination only while it is in progress, so that a run
//   refused the file can tell "being coordinated now" from "coordinated, still open".
//
// Each lock object has a descriptor of its own (its own open file description, lent by
// UserFileDescriptors.h), so two objects of one process conflict as two processes would. A held
// lock counts as a use of its file there: no descriptor of the file is closed while it is held.
#include "platform/UserFileDescriptors.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {

class FileLock {
public:
    enum class Range { Open, Coordinating };
    enum class Mode { Shared, Exclusive };
    // The answer to a take, a change or a question: held, or why not.
    enum class State {
        Held,          // this object holds the lock (a question: it could be taken now)
        HeldElsewhere, // another process holds the range (or another lock object of this process)
        NotWritable,   // exclusive on a file this user may only read (it was opened read only)
        NoLocks,       // the file's file system has no such locks: the work goes on unguarded
        Unavailable,   // no lock could be asked for (file missing, no regular file, unreadable)
    };
    // Asks for the lock of the file at path, at once, without waiting.
    FileLock(const QString& path, Range range, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    Mode mode() const { return m_mode; }
    // Why the lock is not held, for the trace.
    QString problem() const { return m_problem; }
    // Unavailable since the process, or the system, has as many files open as it allows: no
    // descriptor of the file could be opened.
    bool descriptorsRanOut() const { return m_state == State::Unavailable && m_descriptorsRanOut; }
    // Changes the held lock to mode at once: Held when it is in that mode now; else why not
    // (HeldElsewhere, NotWritable, NoLocks), the lock kept as it was. Not held: state().
    State change(Mode mode);
    // What change(mode) would answer now, asked without taking anything: another process may
    // take the range meanwhile. Not held: state().
    State wouldChange(Mode mode) const;
    // Gives the lock up now (the destructor does so too).
    void release();

    // Whether a holder (another process, or another lock object of this one) keeps the range of
    // the file at path from being taken in that mode: HeldElsewhere, or Held when none does (it
    // could be taken now); NotWritable, NoLocks or Unavailable when it could not be. Takes
    // nothing (F_OFD_GETLK).
    static State probe(const QString& path, Range range, Mode mode);
    // Whether a lock object of this process holds the range of the file at path.
    static bool heldHere(const QString& path, Range range);

private:
    State m_state = State::Unavailable;
    Range m_range;
    Mode m_mode;
    UserFileDescriptor m_file;
    UserFileUse m_use;   // while held
    QString m_problem;
    bool m_descriptorsRanOut = false;
};

enum class DbFailure;
// Why the file at path, whose Open range another run holds exclusive, is refused: it is being
// coordinated there now (CoordinatedElsewhere), or it was, and that window is still open
// (CoordinatedAndOpenElsewhere).
DbFailure coordinatedElsewhereFailure(const QString& path);
// Why the file at path is refused to this run, by lock, the Open range asked of it: another run
// has coordinated it (coordinatedElsewhereFailure), or no descriptor of it could be opened since
// the process has as many files open as it may (TooManyOpenFiles). None when the run may go on:
// the lock held, or no lock to be had on that file system.
std::optional<DbFailure> openLockRefusal(const FileLock& lock, const QString& path);

// Holds the file at path as open for writing (the Open range, shared) while lines are written
// into it from outside its own run (a move, a copy, a transfer, a line added from a report). A
// file that another run of the program has coordinated (it holds the file exclusive: a commit of
// its working copy would undo these lines) throws a DbError of CoordinatedElsewhere or
// CoordinatedAndOpenElsewhere; nothing is written then. This run's own file, held exclusive since
// its coordination, is written under that hold once the coordination is committed or left. A
// file on which no lock can be had is written all the same (a coordination's commit checks its
// lines); but when no descriptor of it can be opened since the process has as many files open as
// it may, a DbError of TooManyOpenFiles is thrown, nothing written.
std::unique_ptr<FileLock> holdForWriting(const QString& path);

} // namespace platform
