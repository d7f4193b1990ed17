// The statements a caller runs on a connection, and what it asks of the open file's tables.
#include "platform/Connection.h"

#include "platform/ConnectionInternals.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

// Steps to the end, so a statement that returns rows runs in full too. The count is that of the
// connection's latest INSERT, UPDATE or DELETE: after a CREATE or DROP it is still the number of
// an earlier statement.
int Connection::execute(const QString& sql, const QVariantList& params)
{
    detail::Statement st(m_db, sql, params, &m_beforeWrite);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

// Runs several statements in turn and stops at the first that fails. Those before it stay in
// effect unless the caller holds a transaction around the script.
void Connection::executeScript(const QString& sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    char* err = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        // Copied before the next line frees SQLite's buffer.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw DbError(msg, false, rc, detail::failureOf(m_db, rc));
    }
}

QVector<Row> Connection::query(const QString& sql, const QVariantList& params)
{
    detail::Statement st(m_db, sql, params, &m_beforeWrite);
    // Read once, before the first step, and shared by the rows built below.
    const auto names = st.names();
    QVector<Row> rows;
    while (st.step())
        rows.append(st.row(names));
    return rows;
}

std::optional<Row> Connection::queryOne(const QString& sql, const QVariantList& params)
{
    detail::Statement st(m_db, sql, params, &m_beforeWrite);
    if (!st.step())
        return std::nullopt;
    return st.row(st.names());
}

void Connection::forEach(const QString& sql, const QVariantList& params,
                         const std::function<bool(const Row&)>& onRow)
{
    detail::Statement st(m_db, sql, params, &m_beforeWrite);
    const auto names = st.names();
    // One Row serves the whole loop and is refilled at each step, so a reference kept after onRow
    // returns shows later values. Returning false ends the reading early.
    Row row(names, QVector<QVariant>(names->size()));
    while (st.step()) {
        st.fill(row.m_values);
        if (!onRow(row))
            break;
    }
}

void Connection::forEachRow(const QString& sql, const QVariantList& params,
                            const std::function<bool(const StatementRow&)>& onRow)
{
    detail::Statement st(m_db, sql, params, &m_beforeWrite);
    // Reads straight from the live statement, so it is of use only inside onRow: the next step
    // replaces its values and the end of this method ends the statement.
    const StatementRow row(st.handle());
    while (st.step()) {
        row.nextRow();
        if (!onRow(row))
            break;
    }
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    detail::Statement st(m_db, sql, params, &m_beforeWrite);
    // No row, or a statement without result columns, gives an invalid QVariant; tableExists takes
    // that as its "no".
    if (!st.step() || st.columnCount() == 0)
        return QVariant();
    return st.column(0);
}

qint64 Connection::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

WriteMark Connection::writeMark()
{
    if (!m_db)
        return {};
    // Counts the rows this connection has changed. The data version tells of commits by other
    // connections but not of its own, and the schema version of changes such as CREATE TABLE,
    // which alter no counted row; hence all three are in the mark.
    const qint64 rowsChanged = sqlite3_total_changes64(m_db);
    const auto versions =
        queryOne(QStringLiteral("SELECT * FROM pragma_data_version(), pragma_schema_version()"));
    if (!versions)
        return {};
    return {m_opening, rowsChanged, versions->value(0).toLongLong(), versions->value(1).toLongLong()};
}

bool Connection::tableExists(const TableName& table)
{
    // The schema is part of the statement's text, since SQLite binds values and not identifiers;
    // the table's name is bound.
    return scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table','view') "
                                 "AND name = ? COLLATE NOCASE")
                      .arg(quotedIdentifier(table.catalogueSchema())),
                  {table.name()})
        .isValid();
}

namespace {

// The arguments of a table-valued pragma function (pragma_table_info and its kind) that name
// the table, with the values they bind.
std::pair<QString, QVariantList> pragmaArguments(const TableName& table)
{
    if (table.schema().isEmpty())
        return {QStringLiteral("(?)"), {table.name()}};
    return {QStringLiteral("(?, ?)"), {table.name(), table.schema()}};
}

} // namespace

QStringList Connection::columns(const TableName& table)
{
    const auto [of, where] = pragmaArguments(table);
    QStringList out;
    forEach(QStringLiteral("SELECT name FROM pragma_table_info") + of, where, [&](const Row& r) {
        out << r.value(0).toString();
        return true;
    });
    return out;
}

bool Connection::columnExists(const TableName& table, const QString& column)
{
    return columns(table).contains(column, Qt::CaseInsensitive);
}

// Tells whether the column is SQLite's row number under another name. "id INTEGER PRIMARY KEY"
// gives one key, the type INTEGER and no key index: true. "id INT PRIMARY KEY" fails on the type,
// and PRIMARY KEY (a, b) on keys == 2.
bool Connection::isRowNumber(const TableName& table, const QString& column)
{
    const auto [of, where] = pragmaArguments(table);
    int keys = 0;
    bool declared = false;
    forEach(QStringLiteral("SELECT name, type FROM pragma_table_info") + of + QStringLiteral(" WHERE pk > 0"), where,
            [&](const Row& r) {
                ++keys;
                // Overwritten for each key column; that does no harm, as the result counts only
                // when there was exactly one.
                declared = r.value(0).toString().compare(column, Qt::CaseInsensitive) == 0
                           && r.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
                return true;
            });
    // A table without row numbers, and a key declared DESC, keep the key in an index of its own.
    return keys == 1 && declared
           && !scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pragma_index_list") + of
                                 + QStringLiteral(" WHERE origin = 'pk')"),
                      where)
                   .toBool();
}

QString Connection::columnCollation(const TableName& table, const QString& column)
{
    const char* collation = nullptr;
    // SQLite answers for the columns of a real table; a view fails here as a missing column does.
    // The name it returns stays SQLite's memory and is copied before returning.
    if (sqlite3_table_column_metadata(m_db, table.catalogueSchema().toUtf8().constData(),
                                      table.name().toUtf8().constData(), column.toUtf8().constData(), nullptr,
                                      &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation)
        throw DbError(QStringLiteral("No column %1 in %2: %3")
                          .arg(column, table.text(), QString::fromUtf8(sqlite3_errmsg(m_db))));
    return QString::fromUtf8(collation);
}

} // namespace platform
