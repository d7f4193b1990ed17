#pragma once
// The steps the whole-file writers share (a file whole, a page with its folder of pictures):
// each checked to its end and answering with the system's error. For the writers of the
// platform layer alone.
#include "platform/WholeFile.h"

#include <QByteArray>

#include <sys/stat.h>

#include <optional>

namespace platform::wholefile {

using Step = FileWriteFailure::Step;

// A step that failed, with the system's error; no value when every step went through.
struct Failed {
    Step step;
    int systemError;
};
using Outcome = std::optional<Failed>;

// The folder of a path ("." for a bare name) and its last part.
QByteArray folderOf(const QByteArray& path);
QByteArray nameOf(const QByteArray& path);

// The file a path stands for: a symbolic link (or a chain of them) followed to the file it points
// to, which may not be there yet. The link itself stays.
Outcome followLinks(QByteArray& path);

// The old file at a path, as it is before the write.
struct OldFile {
    bool exists = false;
    struct stat st {};
};
// The old file at path (followed), or why it is not one the process may write: not a file, or
// read-only to it.
Outcome oldFileAt(const QByteArray& path, OldFile& old);

// Writes all of `bytes`, a partial write continued where it stopped: from the file's position,
// or from `at` onwards when it is not negative. 0 or the system's error.
int writeAll(int fd, const QByteArray& bytes, off_t at = -1);
// The whole of an open file, from its start. 0 or the system's error.
int readAll(int fd, QByteArray& into);
int syncFile(int fd);
// A close whose failure is seen (on Linux a close is not made again after EINTR).
int closeFile(int fd);
// Makes the folder's entries, a rename among them, lasting.
void syncFolder(const QByteArray& folder);

// The errors of a folder that takes no new file beside the old one, or a file that cannot take
// another's place there (read-only, no permission, immutable or append-only folder).
bool foldersRefusal(int error);

// Gives the file open at fd what the old file at oldPath (of status old) has beside its bytes:
// owner, group, mode, and its extended attributes, its access list (ACL) among them. A failure
// is Step::Keep; keptInPlace says the old file, written in place, would keep what this one
// cannot be given.
struct Kept {
    Outcome outcome;
    bool keptInPlace = false;
};
Kept keepWhatTheOldHas(int fd, const QByteArray& oldPath, const struct stat& old);

// A new file (or folder) beside `path` that stands for it while it is written, made by this call
// alone and locked while fd is open, so that no other run takes it for a leftover. Its name is
// the target's, cut where it would pass the longest name a folder takes, between dots with a
// random part: ".NAME.<random>.new".
struct Temporary {
    int fd = -1;        // the file open for writing, or the folder open for reading
    QByteArray path;
};
// 0 and the temporary, or the system's error.
int makeTemporaryFile(const QByteArray& path, mode_t mode, Temporary& made);
int makeTemporaryFolder(const QByteArray& path, mode_t mode, Temporary& made);
// A new file beside `path` that holds `bytes` and what the old file has (where it exists), synced
// and closed, still locked for its rename. settle() lets its lock go, and removes it where it
// was not renamed.
struct NewFile {
    Outcome outcome;
    bool keptInPlace = false;   // see Kept
    Temporary temporary;
};
NewFile writeNewFile(const QByteArray& path, const OldFile& old, const QByteArray& bytes);
void settle(NewFile& made, bool renamed);

// Removes the temporaries of earlier runs beside `path` (files or folders) that no live run
// holds: those of a run that was stopped before it could remove them.
void removeLeftovers(const QByteArray& path);
// Removes a folder and the files in it.
void removeFolder(const QByteArray& folder);

} // namespace platform::wholefile
