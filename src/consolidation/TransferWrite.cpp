/*
 * Writes lines into two cash-flow files as one transaction on one connection. AttachedFile brings
 * the second file in as the schema "other", and both write functions follow the same order: hold,
 * attach, begin, check the ids, write, commit. An exception on the way skips the commit, and the
 * locals then unwind in reverse order.
 */
#include "consolidation/TransferWrite.h"

#include "model/LinesTable.h"
#include "platform/Connection.h"
#include "platform/FileLock.h"
#include "platform/DbError.h"
#include "platform/SqlIdentifier.h"

namespace consolidation {

using platform::Connection;
using platform::DbError;

AttachedFile::AttachedFile(Connection& cn, const QString& path, bool readOnly) : m_cn(cn)
{
    cn.treatFilesAsData();
    cn.attach(path, QStringLiteral("other"), readOnly);
    try {
        // Reading the schema tells a database from any other file now, not halfway; a damaged
        // one is refused before anything is written.
        cn.scalar(QStringLiteral("SELECT count(*) FROM other.sqlite_master"));
        cn.checkFile(QStringLiteral("other"));
        // WAL mode is recorded in the file itself, so changing it is a write: a read-only
        // attachment stops before that.
        if (readOnly)
            return;
        const QString mode = cn.scalar(QStringLiteral("PRAGMA other.journal_mode")).toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            cn.scalar(QStringLiteral("PRAGMA other.journal_mode=DELETE"));
    } catch (...) {
        // No destructor runs for an object whose constructor threw, so the attachment is undone
        // here.
        cn.detach(QStringLiteral("other"));
        throw;
    }
}

AttachedFile::~AttachedFile()
{
    try {
        m_cn.detach(QStringLiteral("other"));
    } catch (const DbError&) {
        // the connection is closing or broken: the attachment goes with it
    }
}

namespace {

void insertTransferLine(Connection& cn, const QString& schema, const TransferLine& l)
{
    const platform::TableName table(schema, QStringLiteral("dunmar"));
    model::requireOwnLineIds(cn, table);
    // The column name "in" is an SQL keyword and must stay quoted.
    cn.execute(QStringLiteral("INSERT INTO ") + table.sql()
                   + QStringLiteral(" (id, kind, date, confirm, detail, \"in\", out, TypeNum, "
                                    "zee, memo, IndTzefi) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ' ', ' ', 0)"),
               {model::nextLineId(cn, table), l.kind, l.date.toString(Qt::ISODate), l.confirm, l.detail,
                l.in, l.out, l.typeNum});
}

} // namespace

void writeTransfer(const QString& sourcePath, const TransferLine& source,
                   const QString& targetPath, const TransferLine& target)
{
    const auto sourceHold = platform::holdForWriting(sourcePath);
    const auto targetHold = platform::holdForWriting(targetPath);
    Connection cn;
    cn.openUserFile(sourcePath);
    AttachedFile other(cn, targetPath);
    // Declared after the attachment so that it ends first: SQLite refuses to detach a database
    // while a transaction is open.
    Connection::Transaction t(cn);
    insertTransferLine(cn, QStringLiteral("main"), source);
    insertTransferLine(cn, QStringLiteral("other"), target);
    t.commit();
}

void writeMoveOrCopy(Connection& cn, const platform::TableName& linesTable, const QString& targetPath,
                     const QVector<PlannedMove>& plan, bool isMove)
{
    const auto targetHold = platform::holdForWriting(targetPath);
    AttachedFile other(cn, targetPath);
    Connection::Transaction t(cn);
    // Only the table's name is taken over; the schema is fixed to main, because "other" is
    // attached to the same connection.
    const platform::TableName source(QStringLiteral("main"), linesTable.name());
    const platform::TableName target(QStringLiteral("other"), QStringLiteral("dunmar"));
    const QString insert =
        QStringLiteral("INSERT INTO ") + target.sql()
        + QStringLiteral(" (id, kind, date, confirm, detail, \"in\", out, "
                         "TypeNum, zee, memo, relate, IndTzefi, ConstantLineNum) "
                         "SELECT ?, ?, date, confirm, detail, \"in\", out, ?, ' ', memo, relate, "
                         "IndTzefi, ConstantLineNum FROM ")
        + source.sql() + QStringLiteral(" WHERE id = ?");
    const QString remove = QStringLiteral("DELETE FROM ") + source.sql() + QStringLiteral(" WHERE id = ?");
    model::requireOwnLineIds(cn, target);
    model::NewLineIds ids(cn, target);
    for (const PlannedMove& m : plan) {
        // The SELECT finds no row for an id that is gone, so the count is 0 and the throw abandons
        // the lines already written. In a move, an id planned twice fails the same way on its
        // second round, its row having been deleted on the first.
        if (cn.execute(insert, {ids.next(), m.kind, m.typeNum, m.id}) != 1)
            throw DbError(QStringLiteral("line %1 is no longer in the file").arg(m.id), true);
        if (isMove && cn.execute(remove, {m.id}) != 1)
            throw DbError(QStringLiteral("line %1 could not be deleted").arg(m.id), true);
    }
    t.commit();
}

} // namespace consolidation
