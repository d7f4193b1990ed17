#pragma once
// The one way the program writes a file of its own outside SQLite (settings, lists, a saved
// report, a PDF, the pages it makes for its windows): whole or not at all.
//
// Every step is checked to its end: the open, each write (a buffered write can report success
// and fail later, so nothing is buffered), the sync and the rename. On any failure the file at
// the path keeps its old bytes (or stays missing) and nothing half-written is left beside it.
// The file's mode, owner and group are kept, and a path that is a symbolic link writes the
// file the link points to. Where a new file cannot stand in the old one's place as it was (its
// owner or group cannot be kept, or the folder takes no new file) the file is written in place,
// its room reserved before the first old byte is overwritten, so that a full disk still leaves
// the old bytes. A file the process may not write (read-only to it) is left as it is.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Why a whole-file write failed: the step and the system's error.
struct FileWriteFailure {
    enum class Step {
        Open,     // the file (or its temporary beside it) could not be made or opened
        Reserve,  // no room could be reserved for a write in place
        Write,    // a write of its bytes
        Sync,     // the flush of its bytes to the disk
        Rename,   // the new file could not take the old one's place
        Keep,     // the old file's owner, group or mode could not be given to the new one
        Read,     // the file as it is could not be read, for a write that keeps part of it
    };
    Step step = Step::Write;
    int systemError = 0;   // errno
    QString path;          // the file that was to be written

    // The system's own words, for the trace: "write dunmar.ini: No space left on device".
    QString forTrace() const;
    // The system's reason in Hebrew, for a message to the user ("אין מקום פנוי בדיסק").
    QString reasonForUser() const;
};

// Writes `bytes` as the whole of the file at `path`. Nothing when it was written; why not
// otherwise, the file at the path then as it was.
std::optional<FileWriteFailure> writeFileWhole(const QString& path, const QByteArray& bytes);

} // namespace platform
