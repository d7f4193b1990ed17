#pragma once
// What the sources of the database connection (Connection.cpp and its neighbours: the queries,
// the rows, the stored values and their SQL functions, the full check, the copying) share among
// themselves; no caller outside them includes this.
#include "platform/Connection.h"

#include <QByteArray>
#include <QDate>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

// The check that runs on a worker thread while the caller reads: the worker thread's own
// connection, published while it checks so that closing the file can interrupt it, whether it is
// to stop (read by the connection's progress handler, so a stop is not lost before the check's
// statement starts), and the check's verdict once it has ended.
struct Connection::CheckWhileReading {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    sqlite3* db = nullptr;
    std::atomic<bool> stopped{false};
    bool done = false;
    std::optional<DbError> failure;
    // The worker's connection, made and closed on the caller's thread: SQLite closes a
    // descriptor of the file at once when no connection of this process holds a lock on it, and
    // a lock the caller's connection takes on another thread in that moment would be dropped by
    // the close. On the caller's own thread the close and the caller's locks never meet.
    std::unique_ptr<Connection> checker = std::make_unique<Connection>();
};

namespace detail {

// ---------------------------------------------------------------------------------------------
// Statements (SqlStatement.cpp)

// The extended result code of the last failure on db when it is the failure rc says.
int detailedCode(sqlite3* db, int rc);

// What the failure rc on db is to the user, with the system's error number of the call that
// failed (a file that could not be opened since the process has as many files open as it may).
DbFailure failureOf(sqlite3* db, int rc);

// A field of the statement's current row as Row::at gives it.
QVariant columnValue(sqlite3_stmt* st, int i);

class Statement {
public:
    // Prepares the statement and binds the values; with no values, binds nothing (bindAll
    // before the first step).
    Statement(sqlite3* db, const QString& sql, const QVariantList* params,
              const std::function<void()>* beforeWrite);
    Statement(sqlite3* db, const QString& sql, const QVariantList& params,
              const std::function<void()>* beforeWrite = nullptr)
        : Statement(db, sql, &params, beforeWrite)
    {
    }

    // Binds the values in order to the statement's parameters; throws when their number differs.
    void bindAll(const QVariantList& params);

    // Makes the statement ready to run again with new values.
    void reset() { sqlite3_reset(m_st); }
    ~Statement()
    {
        if (m_st)
            sqlite3_finalize(m_st);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // true when a row is ready
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(rc);
    }

    int columnCount() const { return sqlite3_column_count(m_st); }
    sqlite3_stmt* handle() const { return m_st; }
    sqlite3_value* value(int i) const { return sqlite3_column_value(m_st, i); }

    QSharedPointer<const QStringList> names() const;

    QVariant column(int i) const { return columnValue(m_st, i); }

    Row row(const QSharedPointer<const QStringList>& names) const;

    void fill(QVector<QVariant>& values) const;

private:
    [[noreturn]] void fail(int rc);

    void bind(int i, const QVariant& v);

    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
    std::vector<QByteArray> m_texts;   // the bound texts, read in place by SQLite
};

// ---------------------------------------------------------------------------------------------
// The texts of stored dates and amounts (StoredValues.cpp)

// "YYYY-MM-DD" naming a real day, optionally followed by a time of day (" " or "T", hours and
// minutes, optional seconds and fraction). Only this form sorts and compares as text in date
// order, which the line order and the reset-line queries rely on.
QDate storedDateText(const QString& s);

// A text of a number (storedNumber's forms) as a number; nothing for a text of no number or of
// one that is not finite.
std::optional<double> storedNumberText(const QString& raw);

// A stored text amount in agorot, rounded from the digits it is written in.
std::optional<qint64> storedTextAgorot(const QString& raw);

// A stored whole number in agorot: nothing beyond the largest amount kept.
std::optional<qint64> wholeAgorot(qint64 shekels);

// Whether the text is "YYYY-MM-DD" naming a real day of the years 1 to 9999, the form the file
// stores its dates in (what the SQL function isodate() tests, without date arithmetic).
// The day of such a text is left in *date when it is one.
bool plainIsoDate(const unsigned char* t, int n, QDate* date = nullptr);

// ---------------------------------------------------------------------------------------------
// The SQL functions of every connection (StoredValueSql.cpp)

// Registers isdate(), isnumeric(), isodate() and agorot() on the connection.
void registerStoredValueFunctions(sqlite3* db);

} // namespace detail
} // namespace platform
