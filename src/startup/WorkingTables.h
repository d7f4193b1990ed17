#pragma once
// The working tables the program keeps in a cash-flow file while it works: the lines of a
// coordination (tempDunmar) and their saved and backed-up states. None outlives a run that ends
// in order; a run that was killed leaves them behind, and the next run takes them away.
#include <QStringList>

namespace platform {
class Connection;
}

namespace startup {

// tempDunmar, bckpDunmar, savedDunmar.
const QStringList& workingTables();

// Drops the working tables the file open on cn holds, all in one transaction (a file without
// any is not written); throws a DbError, having dropped none, when it cannot. Returns the tables
// dropped.
QStringList dropWorkingTables(platform::Connection& cn);

// Drops the working tables that a run which did not end in order left in the file open on cn,
// all in one transaction (a file without any is not written). When they took a large share of
// the file (a quarter or more), the room is given back to the disk (VACUUM, which rewrites only
// what the file keeps); a file that cannot be written, or a disk without room for that, keeps
// it, and the run goes on. Returns the tables dropped.
QStringList dropLeftoverWorkingTables(platform::Connection& cn);

} // namespace startup
