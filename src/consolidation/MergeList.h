#pragma once
// The list of consolidated files in `merge.ini` (program folder): section "files", keys file1,
// file2, ... each the full path of a cash-flow file; the list ends at the first empty or missing
// value, at most 999 keys. Written whole, with the key behind the last file set empty; the
// file's other sections and lines stay as they are.
#include "platform/WholeFile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace consolidation {

inline constexpr int kMostListedFiles = 999;

QString mergeIniPath();   // program folder + "merge.ini"

QStringList readMergeList(const QString& iniPath);
// Nothing once written; why not when the file was not: it cannot be read (a file that is there
// but cannot be read is never written) or cannot be written (it then keeps its old bytes).
std::optional<platform::FileWriteFailure> writeMergeList(const QString& iniPath, const QStringList& paths);

// The index of the file in paths that is the same file as path, or -1.
int indexOfSameFile(const QStringList& paths, const QString& path);

} // namespace consolidation
