// Copies of tables within a file, of a whole database file, and of rows from one file into
// another.
#include "platform/Connection.h"

#include "platform/ConnectionInternals.h"
#include "platform/SqlIdentifier.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace platform {

namespace {

// The CREATE statement of a table with its name replaced by `to`. The column list starts at the
// first parenthesis after the name (which may hold one, quoted): the name is skipped as SQLite
// stored it, plain or quoted.
QString renamedCreate(const QString& createSql, const TableName& to)
{
    // SQLite stores a table's definition with this beginning, whatever case, TEMP or IF NOT EXISTS
    // the statement was written with. A virtual table begins otherwise and is refused.
    static const QString head = QStringLiteral("CREATE TABLE ");
    if (!createSql.startsWith(head, Qt::CaseInsensitive))
        throw DbError(QStringLiteral("Unexpected table definition: %1").arg(createSql));
    qsizetype i = head.size();
    while (i < createSql.size() && createSql.at(i).isSpace())
        ++i;
    // A quoted name ends at its closing quote (a doubled one is part of the name).
    const QChar open = i < createSql.size() ? createSql.at(i) : QChar();
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    // For "a(b)"(x INT), quotes included, i stops at the closing quote, so the search below finds
    // the parenthesis of the column list and not the one in the name. A plain name holds no
    // parenthesis and needs no skipping.
    if (open == QLatin1Char('"') || open == QLatin1Char('\'') || open == QLatin1Char('`') || open == QLatin1Char('[')) {
        for (++i; i < createSql.size(); ++i) {
            if (createSql.at(i) != close)
                continue;
            // Inside brackets SQLite knows no doubled closing sign, so the first ] ends the name.
            if (close != QLatin1Char(']') && i + 1 < createSql.size() && createSql.at(i + 1) == close)
                ++i;
            else
                break;
        }
    }
    const qsizetype paren = createSql.indexOf(QLatin1Char('('), i);
    if (paren < 0)
        throw DbError(QStringLiteral("Unexpected table definition: %1").arg(createSql));
    // Whatever follows the name is kept as it was: columns, constraints and endings such as
    // WITHOUT ROWID.
    return head + to.sql() + QLatin1Char(' ') + createSql.mid(paren);
}

// The base name of an index, without the prefix a former copy gave it.
QString indexBase(const QString& name)
{
    const int cut = name.indexOf(QStringLiteral("__"));
    // "old__byDate" gives cut = 3 and so "byDate". A copy of a copy thus gets one prefix and not a
    // growing row of them.
    return cut >= 0 ? name.mid(cut + 2) : name;
}

} // namespace

// Replaces the table `to` with a copy of `from`: definition, the rows that match, the
// auto-number's count and the indexes, all under one transaction. The condition `where` goes into
// the statement as SQL text; its placeholders take their values from params in order.
void Connection::copyTable(const TableName& from, const TableName& to, const QString& where,
                           const QVariantList& params)
{
    // Without this check the drop below would delete the source before its rows are read. Names
    // are compared without case, as SQLite compares them.
    if (from.catalogueSchema().compare(to.catalogueSchema(), Qt::CaseInsensitive) == 0
        && from.name().compare(to.name(), Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("A table cannot be copied onto itself: %1").arg(from.text()));
    const QString fromCatalogue = quotedIdentifier(from.catalogueSchema()) + QStringLiteral(".sqlite_master");
    const auto def = queryOne(QStringLiteral("SELECT name, sql FROM %1 WHERE type = 'table' "
                                             "AND name = ? COLLATE NOCASE").arg(fromCatalogue),
                              {from.name()});
    if (!def)
        throw DbError(QStringLiteral("No such table: %1").arg(from.text()));
    // Takes the spelling the file stores, not the caller's. The lookups in sqlite_sequence and by
    // tbl_name below compare exactly, so "lines" would miss the entries of a table created as
    // "Lines".
    const TableName source(from.catalogueSchema(), def->text(QStringLiteral("name")));
    const QString createSql = def->text(QStringLiteral("sql"));

    Transaction tx(*this);
    dropTable(to);
    execute(renamedCreate(createSql, to));
    // SELECT * fits because the copy was just created from the same column list, in the same
    // order.
    QString insert = QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(to.sql(), source.sql());
    if (!where.trimmed().isEmpty())
        insert += QStringLiteral(" WHERE ") + where;
    execute(insert, params);

    // An auto-number keeps counting where the source counted, so ids are never handed out twice.
    const QString sequence = quotedIdentifier(to.catalogueSchema()) + QStringLiteral(".sqlite_sequence");
    // SQLite makes sqlite_sequence in a schema only when its first AUTOINCREMENT table is created,
    // so either may be lacking. The copy's own creation above has made the target's where one is
    // needed.
    if (tableExists(TableName(from.catalogueSchema(), QStringLiteral("sqlite_sequence")))
        && tableExists(TableName(to.catalogueSchema(), QStringLiteral("sqlite_sequence")))) {
        const QVariant seq = scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?")
                                        .arg(quotedIdentifier(source.schema())),
                                    {source.name()});
        if (seq.isValid()) {
            // Filling the copy has already set its count to the highest id copied. With a source
            // at 50 and a highest copied id of 30, the update raises 30 to 50 and the next id is
            // 51.
            const int updated = execute(
                QStringLiteral("UPDATE %1 SET seq = ? WHERE name = ? AND seq < ?").arg(sequence),
                {seq, to.name(), seq});
            // No row updated means either that the count is high enough already or that the copy
            // has no entry, as when no row matched. Only the second needs an insert; in the first
            // it would give the table two entries.
            if (updated == 0 && !scalar(QStringLiteral("SELECT 1 FROM %1 WHERE name = ?").arg(sequence),
                                        {to.name()}).isValid())
                execute(QStringLiteral("INSERT INTO %1(name, seq) VALUES (?, ?)").arg(sequence),
                        {to.name(), seq});
        }
    }

    // The source's own indexes, named after the copy, in the copy's schema.
    const auto indexes = query(QStringLiteral("SELECT name, sql FROM %1 WHERE type = 'index' "
                                              "AND tbl_name = ? AND sql IS NOT NULL").arg(fromCatalogue),
                               {source.name()});
    const QString toCatalogue = quotedIdentifier(to.catalogueSchema()) + QStringLiteral(".sqlite_master");
    for (const Row& ix : indexes) {
        // Has text for each index here: the query leaves out those SQLite makes itself for PRIMARY
        // KEY and UNIQUE, which come with the copy's CREATE statement.
        const QString sql = ix.text(QStringLiteral("sql"));
        const QString base = indexBase(ix.text(QStringLiteral("name")));
        const int on = sql.indexOf(QStringLiteral(" ON "), 0, Qt::CaseInsensitive);
        // From this parenthesis on the text is reused as it stands, which keeps sort orders,
        // collations and the WHERE of a partial index.
        const int paren = on < 0 ? -1 : sql.indexOf(QLatin1Char('('), on);
        if (paren < 0)
            continue;
        // Looks only before ON, so the word in a column name or a condition does not count.
        const bool unique = sql.left(on).contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive);
        QString name = to.name() + QStringLiteral("__") + base;
        // Indexes share their names with the tables and other indexes of the schema. If
        // "copy__byDate" is taken, "copy__byDate_2" is tried, then "copy__byDate_3", until one is
        // free.
        for (int n = 2; scalar(QStringLiteral("SELECT 1 FROM %1 WHERE name = ? COLLATE NOCASE").arg(toCatalogue),
                               {name}).isValid(); ++n)
            name = to.name() + QStringLiteral("__") + base + QLatin1Char('_') + QString::number(n);
        // SQLite takes the schema on the index's name and allows none on the table after ON.
        execute(QStringLiteral("CREATE %1INDEX %2 ON %3 ")
                    .arg(unique ? QStringLiteral("UNIQUE ") : QString(), TableName(to.schema(), name).sql(),
                         quotedIdentifier(to.name()))
                + sql.mid(paren));
    }
    tx.commit();
}

// Copies the file page by page through SQLite's backup interface, into a file that must not exist
// yet.
void Connection::copyDatabase(const QString& from, const QString& to)
{
    // Must come first: a failure from the opening of the copy onward removes the file at `to`,
    // which would otherwise cost the user a file that was there before.
    if (QFileInfo::exists(to))
        throw DbError(QStringLiteral("The file already exists: %1").arg(to), true);
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // Reads the message and codes before closing, since they belong to the handle. It closes both
    // connections (a null one is no matter), removes the begun copy when writing is true, and
    // throws, so no call to it returns.
    const auto fail = [&](sqlite3* db, int rc, bool writing) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const DbFailure failure = detail::failureOf(db, rc);
        rc = detail::detailedCode(db, rc);
        sqlite3_close_v2(src);
        sqlite3_close_v2(dst);
        if (writing)
            QFile::remove(to);
        throw DbError(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, msg), writing, rc, failure);
    };
    // The source is in use while its connection lives (UserFileDescriptors.h).
    const UserFileUse sourceUse(from);
    // Opened for reading only, so a missing source is an error and is not created as an empty
    // file. Even a failed opening usually leaves a handle, which fail() reads and closes.
    int rc = sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        fail(src, rc, false);
    // Waits up to 5 seconds for a lock another program holds before giving up.
    sqlite3_busy_timeout(src, 5000);
    rc = sqlite3_open_v2(to.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                         nullptr);
    if (rc != SQLITE_OK)
        fail(dst, rc, true);
    // So is the copy, which SQLite locks while it writes it.
    const UserFileUse copyUse(to);
    // The copy needs no journal: a copy that fails is removed whole. Without one, a failure
    // (a full disk) leaves no journal of the copy behind either.
    rc = sqlite3_exec(dst, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(dst, rc, true);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        fail(dst, SQLITE_ERROR, true);
    // -1 copies all pages in one step, so no other program's write comes between two parts of the
    // copy.
    rc = sqlite3_backup_step(b, -1);
    // Must be finished whatever the result, and before the connections are closed.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        fail(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? src : dst, rc, true);
    sqlite3_close_v2(src);
    // Keeps fail() from closing the source a second time if closing the copy fails.
    src = nullptr;
    // Unlike sqlite3_close_v2, this reports a handle that could not be closed; it is then still
    // open, and fail() closes it.
    if (sqlite3_close(dst) != SQLITE_OK)
        fail(nullptr, SQLITE_IOERR, true);
}

// Reads rows from one connection and writes each through a statement prepared once on this one,
// returning their number. It begins no transaction: without one of the caller's, rows inserted
// before a failure stay.
int Connection::insertRowsFrom(Connection& source, const QString& selectSql,
                               const QVariantList& params, const QString& insertSql)
{
    detail::Statement select(source.m_db, selectSql, params);
    const int columns = select.columnCount();
    sqlite3_stmt* insert = nullptr;
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    const QByteArray utf8 = insertSql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &insert, nullptr); rc != SQLITE_OK)
        throw DbError(QStringLiteral("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), insertSql), true, rc);
    // Takes the message and code before sqlite3_finalize, which frees the statement.
    const auto fail = [&](sqlite3* db) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        const int rc = sqlite3_errcode(db);
        sqlite3_finalize(insert);
        throw DbError(QStringLiteral("%1 [%2]").arg(msg, insertSql), true, rc);
    };
    if (sqlite3_bind_parameter_count(insert) != columns) {
        sqlite3_finalize(insert);
        throw DbError(QStringLiteral("The statement takes %1 values, %2 given: %3")
                          .arg(sqlite3_bind_parameter_count(insert))
                          .arg(columns)
                          .arg(insertSql), true);
    }
    int copied = 0;
    while (select.step()) {
        // Passes SQLite's own value on, so its type and bytes stay as they were. Columns count
        // from 0 and parameters from 1: column 0 goes to the first parameter.
        for (int i = 0; i < columns; ++i)
            if (sqlite3_bind_value(insert, i + 1, select.value(i)) != SQLITE_OK)
                fail(m_db);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail(m_db);
        // Needed before new values can be bound. The old ones remain bound until then, but each is
        // replaced in the next round.
        sqlite3_reset(insert);
        ++copied;
    }
    sqlite3_finalize(insert);
    return copied;
}

// A missing table is no error. SQLite drops the table's indexes and its sqlite_sequence entry with
// it, so copyTable starts without remains of the former copy.
void Connection::dropTable(const TableName& table)
{
    execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table.sql()));
}

} // namespace platform
