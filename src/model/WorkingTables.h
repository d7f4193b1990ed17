#pragma once
// The working tables the program keeps in a cash-flow file while it works: the lines of a
// coordination (tempDunmar) and their saved and backed-up states. None outlives a run that ends
// in order; a run that was killed leaves them behind, and the next run takes them away.
//
// A table counts as a working table only when it is a working copy: a table (not a view) of one
// of these names, in any letter case (SQLite's names are), with the lines table's columns. A
// table or view of such a name that is anything else is the user's own: it is never dropped, and
// a coordination, which needs the name, does not start beside it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class Connection;
}

namespace model {

// The working tables' names, as the program makes them.
inline const QString kWorkingLines = QStringLiteral("tempDunmar");  // the coordination's copy of the lines
inline const QString kBackupLines = QStringLiteral("bckpDunmar");   // the lines as they were before its commit
inline const QString kSavedLines = QStringLiteral("savedDunmar");   // the lines a second copy is handed
// kWorkingLines, kBackupLines, kSavedLines.
const QStringList& workingTables();

// The working copies the file open on cn holds, by the names the file gives them.
QStringList workingCopies(platform::Connection& cn);

// A table or view of the file that holds a working table's name and is no working copy.
struct ForeignWorkingName {
    QString name;   // as the file writes it
    bool view = false;
};
// The first such object, of the given working names (all of them by default).
std::optional<ForeignWorkingName> foreignWorkingName(platform::Connection& cn,
                                                     const QStringList& names = workingTables());
// Throws a DbError (DoesNotFit, while writing) when such an object holds the working name, so
// that a working copy is never made over it (making one drops what holds its name).
void requireWorkingName(platform::Connection& cn, const QString& name);
// What a coordination says of such an object ("the file holds a table of that name of its own").
QString foreignWorkingNameText(const ForeignWorkingName& object);
// What a coordination says when its working copy of the lines is no longer in the file.
QString workingCopyGoneText();

// Drops the working copies the file open on cn holds, all in one transaction (a file without
// any is not written); throws a DbError, having dropped none, when it cannot. Anything else of a
// working table's name is left as it is. Returns the tables dropped.
QStringList dropWorkingTables(platform::Connection& cn);

// Drops the working copies that a run which did not end in order left in the file open on cn,
// all in one transaction (a file without any is not written). The caller makes sure that no
// live run holds them (FileLock). When they took a large share of the file (a quarter or more),
// the room is given back to the disk (VACUUM, which rewrites only what the file keeps); a file
// that cannot be written, or a disk without room for that, keeps it, and the run goes on.
// Returns the tables dropped.
QStringList dropLeftoverWorkingTables(platform::Connection& cn);

// A fingerprint of every row of the lines table (every column, as stored, in any order of
// rows): equal fingerprints, the same lines. Taken when a coordination's working copy is made,
// and again in its commit's transaction, so that lines another program wrote meanwhile are
// never replaced by the copy.
QByteArray linesFingerprint(platform::Connection& cn);

} // namespace model
