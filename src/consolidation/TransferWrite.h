#pragma once
// Writing into two cash-flow files at once: the two lines of a transfer, and the lines moved or
// copied into another file. One connection attaches the second file and runs every statement in
// one transaction (BEGIN IMMEDIATE … COMMIT): both files keep SQLite's rollback journal, so the
// commit is atomic across them, and any failure rolls both back. Money is never created, doubled
// or lost, whatever fails or when the process dies. Every value is bound.
#include "platform/SqlIdentifier.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

namespace platform {
class Connection;
}

namespace consolidation {

// The second file, attached to a connection as the schema "other" for the life of this object.
// Written to, a file left in WAL mode is put back into the rollback journal (a transaction over
// WAL files is not atomic across them). Only read (readOnly), the file is attached read-only and
// stays as it is: a transaction on cn then writes the main file alone and only reads this one.
// A user's file is data: from the attachment on, cn runs no trigger or view of a file (see
// platform::Connection::treatFilesAsData), and a damaged file is refused before anything is
// written. Throws platform::DbError when the file cannot be attached.
class AttachedFile {
public:
    AttachedFile(platform::Connection& cn, const QString& path, bool readOnly = false);
    ~AttachedFile();
    AttachedFile(const AttachedFile&) = delete;
    AttachedFile& operator=(const AttachedFile&) = delete;

private:
    platform::Connection& m_cn;
};

// One line of a transfer, as it goes into its file's `dunmar`.
struct TransferLine {
    QString kind;     // stored form, sign first
    QDate date;
    QString confirm;  // as typed
    QString detail;   // as typed
    double in = 0;
    double out = 0;
    int typeNum = 0;
};

// Writes the source line into sourcePath and the target line into targetPath in one
// transaction, each file held for writing meanwhile (platform::holdForWriting). A file whose lines cannot each be found by an id of its own (an id that is no
// whole number, or one that two lines have) takes no line: both are refused. Throws
// platform::DbError; then neither file has changed.
void writeTransfer(const QString& sourcePath, const TransferLine& source,
                   const QString& targetPath, const TransferLine& target);

// One line of the open file to move or copy: its id and its kind and type in the target file.
struct PlannedMove {
    qint64 id = 0;
    QString kind;     // the target's kind, stored form
    int typeNum = 0;  // the target's type number
};

// Copies each planned line of linesTable (on cn, the open file's connection, in its main
// database) into targetPath's `dunmar` with the plan's kind and type; date, reference, detail,
// amounts, colour, forecast flag, `relate` and `ConstantLineNum` go as stored, `zee` becomes
// one blank, the target held for writing meanwhile (platform::holdForWriting). Moving also deletes each
// line from linesTable. A planned line that is no longer
// there, or that a deletion misses, stops the whole write, and so does a target whose lines
// cannot each be found by an id of its own. Throws platform::DbError; then neither file has
// changed.
void writeMoveOrCopy(platform::Connection& cn, const platform::TableName& linesTable,
                     const QString& targetPath, const QVector<PlannedMove>& plan, bool isMove);

} // namespace consolidation
