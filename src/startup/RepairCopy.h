#pragma once
// The copy of a cash-flow file that a load writes beside it before its first repair, so that
// what the repairs change (lines deleted for an unknown kind among them) can be taken back.
#include "platform/Connection.h"

#include <QDateTime>
#include <QString>

namespace startup {

// The copy could not be written; the load stops before its first write.
class RepairCopyError : public platform::DbError {
public:
    using platform::DbError::DbError;
};

// "<name>.before-repair-<yyyyMMdd-HHmmss>.<extension>" in the file's folder; a further
// "-2", "-3" … before the extension when that name is taken.
QString repairCopyPath(const QString& filePath, const QDateTime& when);

// Writes the copy of the file as it is now and returns its path; throws RepairCopyError.
QString writeRepairCopy(const QString& filePath);

// What kept the file from being written: the file or its folder refuses it, or what the
// database said.
QString writeFailureReason(const QString& filePath, const QString& message);

// What a run does before its first change to the file (which was checked when it was opened):
// refuses a file that cannot be written (DbError) and writes the copy (RepairCopyError).
// Returns the copy's path.
QString prepareFirstRepair(const QString& filePath);

} // namespace startup
