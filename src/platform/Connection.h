#pragma once
// One SQLite database file: the cash-flow file, the parameters database or the bank-data file.
// Every value goes in as a bound parameter; table names come only from fixed lists in the code.
// Errors of the database are thrown as DbError and reach the caller.
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <stdexcept>

struct sqlite3;

namespace platform {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const { return QString::fromStdString(what()); }
};

// One row of a result. Fields are found by name, case-insensitively. A Null field is an
// invalid QVariant (isNull() true); an empty text is a valid, empty QString.
class Row {
public:
    Row() = default;
    Row(QSharedPointer<const QStringList> names, QVector<QVariant> values);

    QVariant value(const QString& field) const;   // throws DbError for an unknown field
    QVariant value(int index) const { return m_values.value(index); }
    // The field at an index below size(), without a copy.
    const QVariant& at(int index) const { return m_values.at(index); }
    bool isNull(const QString& field) const;
    bool has(const QString& field) const;
    QString text(const QString& field) const;    // Null reads as ""
    double number(const QString& field) const;   // Null or non-numeric reads as 0
    qint64 integer(const QString& field) const;  // Null or non-numeric reads as 0
    int size() const { return m_values.size(); }
    const QStringList& names() const;

private:
    friend class Connection;   // refills one row in place while streaming
    int indexOf(const QString& field) const;
    QSharedPointer<const QStringList> m_names;
    QVector<QVariant> m_values;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file at this plain path (never parsed as a URI). The file must exist unless
    // create is true. Sets a busy timeout so that two processes can share the file, keeps the
    // rollback journal and registers isdate(), isnumeric() and isodate() (1 for a text
    // "YYYY-MM-DD" naming a real day of the years 1 to 9999).
    void open(const QString& path, bool create = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // Runs one statement; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs a script of several statements without parameters (schema files, fixtures).
    void executeScript(const QString& sql);
    QVector<Row> query(const QString& sql, const QVariantList& params = {});
    std::optional<Row> queryOne(const QString& sql, const QVariantList& params = {});
    // Calls back for each row without collecting them; the callback returns false to stop.
    void forEach(const QString& sql, const QVariantList& params,
                 const std::function<bool(const Row&)>& onRow);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    qint64 lastInsertId() const;
    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    QStringList columns(const QString& table);

    // A working copy that keeps the source's schema (id stays an auto-number):
    // drops `to` when it exists, creates it like `from`, then INSERT … SELECT with the
    // optional WHERE clause (with its bound values).
    void copyTable(const QString& from, const QString& to, const QString& where = {},
                   const QVariantList& params = {});
    // Drops a table, ignoring a missing one.
    void dropTable(const QString& table);

    // A transaction; begin() inside one opens a nested one (a savepoint), so a procedure that
    // runs its own transaction can be called inside a caller's.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Commits at commit(); rolls back when it leaves scope without one.
    class Transaction {
    public:
        explicit Transaction(Connection& c);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Connection& m_c;
        bool m_done = false;
    };

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    QString m_path;
    int m_depth = 0;   // 1 inside a transaction, more inside nested ones (savepoints)
};

// The loose tests of the original: text that parses as a date (ISO yyyy-mm-dd or d/m/yyyy)
// or a number counts. Exposed for the code that reads fields outside SQL.
bool looseIsDate(const QVariant& v);
bool looseIsNumeric(const QVariant& v);

} // namespace platform
