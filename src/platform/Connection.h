#pragma once
// One SQLite database file: the cash-flow file, the parameters database or the bank-data file.
// Every value goes in as a bound parameter; a table goes in by its TableName, quoted.
// Errors of the database are thrown as DbError and reach the caller.
#include "platform/DbError.h"
#include "platform/SqlIdentifier.h"
#include "platform/StoredValues.h"
#include "platform/UserFileDescriptors.h"
#include "platform/Utf8Text.h"

#include <QByteArrayView>
#include <QDate>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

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
    // A number rounds to the nearest whole number, halves away from zero; Null, a text of no
    // number, and a number not finite or beyond the 64 bits read as 0.
    qint64 integer(const QString& field) const;
    int size() const { return m_values.size(); }
    const QStringList& names() const;

private:
    friend class Connection;   // refills one row in place while streaming
    int indexOf(const QString& field) const;
    QSharedPointer<const QStringList> m_names;
    QVector<QVariant> m_values;
};

// The row a statement stands on while forEachRow steps it, read column by column straight from
// the statement, without a QVariant or a copy of a text the caller does not keep. Valid only
// inside the callback. Each reading gives what the same field of a Row would give.
class StatementRow {
public:
    enum class Type { Integer, Float, Text, Blob, Null };
    Type type(int index) const
    {
        const size_t i = size_t(index);
        return i < m_fields.size() && m_fields[i].type >= 0 ? Type(m_fields[i].type) : typeRead(index);
    }
    bool isNull(int index) const { return type(index) == Type::Null; }
    qint64 integer(int index) const;   // an integer field as it is stored
    double real(int index) const;      // a floating-point field as it is stored
    // The bytes of a blob field, valid until the next row.
    QByteArrayView blob(int index) const;
    // The bytes of a text field (UTF-8), valid until the next row; empty for a Null field.
    QByteArrayView utf8(int index) const
    {
        const size_t i = size_t(index);
        return i < m_fields.size() && m_fields[i].textRead ? m_fields[i].text : utf8Read(index);
    }
    // The field as Row::at gives it.
    QVariant value(int index) const;
    // value(index).toString()
    QString text(int index) const;
    // Whether the field is a text whose bytes are t in UTF-8 (text(index) then makes t); false
    // for bytes that are not good UTF-8. No text is made.
    bool textIs(int index, QStringView t) const;
    // value(index).toInt()
    int toInt(int index) const;
    // storedNumber(value(index)) and storedDate(value(index))
    std::optional<double> storedNumber(int index) const;
    QDate storedDate(int index) const;
    // A line's amount in whole agorot, as storedAgorot(value(index)) reads it; nothing for an
    // amount that is no number. isnumeric() gives the same verdict, agorot() the same agorot.
    std::optional<qint64> storedAgorot(int index) const;

private:
    friend class Connection;
    explicit StatementRow(sqlite3_stmt* st);
    // The next row is read: the types of its fields are read again when asked.
    void nextRow() const;
    // type and utf8 of a field not read yet in this row
    Type typeRead(int index) const;
    QByteArrayView utf8Read(int index) const;
    sqlite3_stmt* m_st;
    // What was read of each field of the row: its type as stored, read once (and before any
    // conversion of the field, which would make SQLite's answer meaningless; -1 while not yet
    // asked), and its text, valid until the next row.
    struct Field {
        qint8 type = -1;
        bool textRead = false;
        QByteArrayView text;
    };
    mutable std::vector<Field> m_fields;
};

// Where a database file stands as one connection sees it: which opening of a connection, the
// rows that connection has inserted, changed or deleted since it opened, the commits of other
// connections (of this process or another) it has seen and the schema's version (tables made,
// dropped or altered). Between two equal marks taken outside a transaction, nothing was written
// to the file.
struct WriteMark {
    quint64 opening = 0;        // 0: no connection
    qint64 rowsChanged = 0;
    qint64 dataVersion = 0;
    qint64 schemaVersion = 0;
    bool operator==(const WriteMark&) const = default;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file at this plain path (never parsed as a URI). The file must exist unless
    // create is true. Sets a busy timeout so that two processes can share the file, keeps the
    // rollback journal and registers isdate(), isnumeric(), isodate() (1 for a text
    // "YYYY-MM-DD" naming a real day of the years 1 to 9999) and agorot() (a stored amount in
    // whole agorot, as storedAgorot reads it; Null for an amount that is no number).
    void open(const QString& path, bool create = false);
    // Opens an existing file for reading only: statements that write fail, and the file is
    // never changed (a WAL file is read as it is).
    void openReadOnly(const QString& path);
    // Opens a user's file (a cash-flow file), as open() or openReadOnly() do, as data only: its
    // own triggers and views never run on this connection (nor those of a file attached to it)
    // and the functions its schema names are not trusted; and the file is checked in full
    // (checkFile). A damaged file is refused, unchanged.
    // Check::First checks it before this returns, before anything else is read from it.
    // Check::WhileReading checks it on a connection of its own in a worker thread while the
    // caller reads from this one: every write waits for the check first (and fails as the check
    // failed), and the caller waits for it (awaitCheck) before it says or hands on anything it
    // read.
    enum class Access { ReadWrite, ReadOnly };
    enum class Check { First, WhileReading };
    void openUserFile(const QString& path, Access access = Access::ReadWrite, Check check = Check::First);
    // Waits for the check that openUserFile started to run while the caller reads; throws its
    // DbError when the file failed it (code SQLITE_CORRUPT for a damaged file, SQLITE_INTERRUPT
    // for a check that was stopped), again at every later call while the file stays open.
    // Returns at once when no check runs. While it waits, meanwhile (when given) is called every
    // few milliseconds: a caller whose window must stay alive handles its events there (and must
    // not close this connection from there).
    void awaitCheck(const std::function<void()>& meanwhile = {});
    // Stops the work on users' files for good, for a program that ends while it reads one: from
    // now on every statement on a connection opened by openUserFile, and the full check that
    // runs while it is read, ends within a thousand steps of SQLite's machine with a DbError of
    // code SQLITE_INTERRUPT, also a statement that starts later, and a statement that writes is
    // not run at all. Safe in a signal handler and from any thread.
    static void stopUserFileWork();
    static bool userFileWorkStopped();
    // While one lives, the stop is lifted: for the last statements of a program that ends in
    // order, once the work the stop ended has ended (the working tables it drops). The stop is
    // in force again when it goes, if it was before. Not from a signal handler.
    class StopLifted {
    public:
        StopLifted();
        ~StopLifted();
        StopLifted(const StopLifted&) = delete;
        StopLifted& operator=(const StopLifted&) = delete;

    private:
        bool m_wasStopped;
    };
    // From now on nothing that a file brings runs on this connection: the triggers and views of
    // its files and of any file attached to it are switched off, and the functions their
    // schemas name are not trusted (before a user's file is attached). TEMP triggers and views,
    // which only the program makes, still work.
    void treatFilesAsData();
    // Checks the open database in full (PRAGMA integrity_check: its pages, every index against
    // its table, and every row against the NOT NULL and CHECK constraints of its table) or a file
    // attached to it under this name; throws a DbError of code SQLITE_CORRUPT when the check finds
    // damage (what it found goes into the error's text). The check runs on a connection of its
    // own that may write the file and writes nothing (query_only), so that it sees the CHECK
    // constraints as a writer does, whether this connection reads only or writes: one verdict
    // for the file. A file that this process has checked before and that has not changed since
    // (in the rollback journal: the same file, not another one put at its path, with the same
    // size, times of last change of its contents and of the file, and change counter in its
    // header) is not read again.
    void checkFile(const QString& schema = QStringLiteral("main"));
    // Attaches the file at this plain path (never parsed as a URI) under the schema name, for
    // reading only when readOnly; detach gives it up. Every file the connection has open, its
    // own and those attached, counts as a use of the file (UserFileDescriptors.h) until it is
    // detached or the connection is closed.
    void attach(const QString& path, const QString& schema, bool readOnly);
    void detach(const QString& schema);
    // Closes the connection. A statement or a backup of it that still lives keeps SQLite's
    // connection, its files open, until it ends; so do the uses of its files.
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
    // The same, each row read straight from the statement (StatementRow).
    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<bool(const StatementRow&)>& onRow);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // The row number SQLite gave the row last inserted. It is no line's id: a new line is given
    // its id (model::nextLineId), since a file may declare the id as other than the row number.
    qint64 lastInsertId() const;
    // The file's write mark now (reads the data and schema versions); an empty mark when not open.
    WriteMark writeMark();
    // Whether the table's schema (main without one) has a table or view of this name, in any
    // letter case.
    bool tableExists(const TableName& table);
    bool columnExists(const TableName& table, const QString& column);
    // True when the column is the table's row number under another name (the table's only key,
    // declared INTEGER PRIMARY KEY, in a table with row numbers): every value of it is then a
    // whole number, without reading the table.
    bool isRowNumber(const TableName& table, const QString& column);
    // The name of the collation that orders the texts of the column ("BINARY" by default).
    QString columnCollation(const TableName& table, const QString& column);
    QStringList columns(const TableName& table);

    // A working copy that keeps the source's schema (id stays an auto-number), both tables in
    // the main database: drops `to` when it exists, creates it like `from`, then INSERT … SELECT
    // with the optional WHERE clause (with its bound values).
    void copyTable(const TableName& from, const TableName& to, const QString& where = {},
                   const QVariantList& params = {});
    // Drops a table, ignoring a missing one.
    void dropTable(const TableName& table);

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

    // One statement prepared once, at its first run, and run again and again with new values
    // (the lines of a series, written inside one transaction). The connection must outlive it
    // and stay open.
    class Prepared {
    public:
        Prepared(Connection& c, const QString& sql);
        ~Prepared();
        // Runs the statement with these values bound in order; returns the number of rows changed.
        int execute(const QVariantList& params);
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;

    private:
        struct Impl;
        std::unique_ptr<Impl> m_impl;
        Connection& m_c;
        QString m_sql;
    };

    sqlite3* handle() const { return m_db; }

    // Called once, just before the first statement that writes is run (or the first transaction
    // begins); when it throws, the statement is not run and the call is made again before the
    // next one. Stays set across close() and open(); an empty function clears it.
    // A file that came in WAL mode is read as it is; it goes back to the rollback journal only
    // after this call, just before the first write (the journal that keeps a write over two
    // attached files atomic), so a run that only reads leaves the file as it was.
    void setBeforeFirstWrite(std::function<void()> call) { m_beforeFirstWrite = std::move(call); }

    // Writes a consistent copy of the database file `from` to the new file `to` (which must
    // not exist), reading through a connection of its own, so it works while another
    // connection holds a transaction on `from`. The copy is written without a journal, and a
    // partly written copy is removed: a failure (a full disk) leaves nothing of it behind.
    static void copyDatabase(const QString& from, const QString& to);

    // Runs insertSql on this connection once for each row that selectSql gives on source, the
    // row's columns bound in order to the insert's parameters (as many as the query has
    // columns). Returns the number of rows copied. The source may be read-only.
    int insertRowsFrom(Connection& source, const QString& selectSql, const QVariantList& params,
                       const QString& insertSql);

private:
    // Own: a file of the program's own. UserFile: a user's file, checked before open returns.
    // UserFileCheckedWhileRead: a user's file whose check runs on a worker thread while it is
    // read. CheckOfUserFile: the connection of its own that checks a user's file (opened to
    // write, so that it sees the CHECK constraints, and writing nothing).
    enum class OpenAs { Own, UserFile, UserFileCheckedWhileRead, CheckOfUserFile };
    void openWithFlags(const QString& path, int flags, OpenAs as);
    // PRAGMA integrity_check on this connection; throws as checkFile does.
    void integrityCheck(const QString& schema);
    // The check's connection writes nothing: no statement, nor the log of a WAL file at its close.
    void keepToReading();
    // Starts the full check of the open file on a connection of a worker thread.
    void startCheckWhileReading();
    // Stops the check that runs while the caller reads (interrupted, its verdict dropped).
    void stopCheckWhileReading();
    // Waits at most ms for the check that runs while the caller reads to end; true when it has
    // ended. A check that is to stop is interrupted at each call: an interrupt that comes before
    // its statement starts is lost, the next one is not.
    bool checkWhileReadingEnded(int ms);
    struct CheckWhileReading;   // platform/ConnectionInternals.h
    std::unique_ptr<CheckWhileReading> m_checkWhileReading;
    // The stop of the check this connection runs for another one (ends its statements).
    const std::atomic<bool>* m_checkStop = nullptr;
    std::optional<DbError> m_checkFailure;   // the check run while reading found the file damaged
    // What comes before a statement that writes: the call set by setBeforeFirstWrite, then the
    // switch of a WAL file to the rollback journal (outside a transaction only).
    void beforeWrite();
    sqlite3* m_db = nullptr;
    // The uses of the files the connection has open (UserFileDescriptors.h), by schema name (main
    // and those attached): each begins before SQLite opens its file and ends after SQLite has
    // closed it. SQLite closes a connection's files only when nothing of the connection is left:
    // a connection closed while a statement or a backup of it lives keeps its files open, and its
    // locks on them, until the last of them ends. So once the connection is open, SQLite itself
    // holds the uses (holdUsesInSqlite), as the data of a function of the connection's, which it
    // destroys after it has closed the files; the connection holds them only while it opens (and
    // after an opening that failed, until it is closed).
    using FileUses = std::vector<std::pair<QString, UserFileUse>>;
    FileUses m_openingUses;
    FileUses* m_uses = nullptr;   // held by SQLite; valid while m_db is open
    FileUses& uses() { return m_uses ? *m_uses : m_openingUses; }
    void holdUsesInSqlite();
    // Adds the use of the file SQLite has just opened at path for schema (where it is another
    // file than the one found there before the opening).
    void addUseOfOpenedFile(const QString& schema, const QString& path);
    // Ends the uses of schema's file (it has been closed).
    void endUses(const QString& schema);
    bool m_userFile = false;   // opened by openUserFile (or as the check of one)
    bool m_checksUserFile = false;   // opened as the check of a user's file (CheckOfUserFile)
    // Made and closed on another thread than the one that opens it (the check while reading):
    // an opening that fails leaves it open, for that thread to close.
    bool m_closedByCaller = false;
    QString m_path;
    int m_depth = 0;   // 1 inside a transaction, more inside nested ones (savepoints)
    bool m_walToSwitch = false;   // the file came in WAL mode and may be written
    quint64 m_opening = 0;   // tells this opening from every other one in the process
    std::function<void()> m_beforeFirstWrite;
    std::function<void()> m_beforeWrite = [this] { beforeWrite(); };
};

} // namespace platform
