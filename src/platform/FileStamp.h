#pragma once
// What tells one state of a database file from another: whether a file has changed since a
// moment, asked by the full check (a file found sound is not read again while it stays as it was)
// and by a run that handed its file to a second copy.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform {

// What tells one file, and one state of it, from another, read from the file as it lies on the
// disk: the file itself (its device and inode), its size, when its contents last changed and when
// the file last changed in any way (its contents, or its times, owner or permissions; both to the
// nanosecond), and its header's journal kind and change counter. A program can set the first of
// the two times back (touch, cp -p); none can set the second, which the system sets to the moment
// of every change. So another file put at the same path (moved or copied over it), or the file
// written behind the database's back, differs at least in its inode or its time of change, even
// with the same size, counter and time of last change of its contents. Every write of this
// program changes it (in the rollback journal every transaction counts the header's counter up,
// and a file in WAL mode goes back to the rollback journal before its first write).
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    QByteArray versions;   // the format's write and read versions: 1 1 in the rollback journal
    QByteArray counter;
    bool operator==(const FileStamp&) const = default;
    // In the rollback journal the header counts every change: the same stamp is then the same
    // contents. (In WAL mode a change may lie in the WAL file alone.)
    bool countsChanges() const { return versions == QByteArray("\x01\x01", 2); }
};
// Nothing when the file cannot be read or is no database (its header is not there). The header
// and the rest are read from one descriptor of the file (UserFileDescriptors.h).
std::optional<FileStamp> fileChangeStamp(const QString& file);

} // namespace platform
