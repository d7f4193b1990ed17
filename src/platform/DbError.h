#pragma once
// A failure of the database: the error that reaches the caller, and what it is to the user.
#include <QString>

#include <optional>
#include <stdexcept>

namespace platform {

// What a failure of the database is to the user. One place turns SQLite's result codes (and the
// failures the program finds before it asks SQLite) into these, and each into the Hebrew sentence
// that says so.
enum class DbFailure {
    ReadOnly,        // the file or its folder may not be written
    InUse,           // another program holds the file (a lock did not come within the busy time)
    NotADatabase,    // not a database at all (a text file, a file of another kind)
    ForeignDatabase, // a database, but without the lines table: another program's file
    Damaged,         // a database whose pages are damaged
    DoesNotFit,      // the tables lack what the program reads: damaged or of another program
    DiskFull,
    DiskError,       // reading or writing the disk failed
    Unreachable,     // the file cannot be opened: missing, moved, or no permission
    TooManyOpenFiles, // the process, or the system, has as many files open as it allows (EMFILE)
    Moved,           // the open file was renamed, moved or deleted since it was opened
    LineIdsUsedUp,   // the new lines need more ids than the file has left
    LineIdsNotWhole, // a line's id is no whole number: no line can be given an id beside it
    LineIdsTooLarge, // a line's id is a whole number beyond 64 bits (1e19): the same, said so
    LineIdTwice,     // two lines have the same id: a line is not found by its id alone
    RefusedByFile,   // a rule of the file itself (its CHECK constraint) does not allow the value
    CoordinatedElsewhere, // another run of the program holds the file while it coordinates it
    CoordinatedAndOpenElsewhere, // another run coordinated the file and still has it open
    NotWritableByUser, // this user may only read the file: it cannot be held for a coordination
    OpenElsewhere,   // another run of the program has the file open: it cannot be coordinated
    LinesChangedElsewhere, // another program changed the lines while a coordination worked on its copy
    Other,
};
// The message is SQLite's own text with the statement, for the trace; what the user is told
// comes from dbFailureText(failure()).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, bool whileWriting = false, int code = 0);
    // A failure of a write that the program finds itself before it asks SQLite (no code); file,
    // when given, is the one file of several that the failure is of.
    DbError(const QString& message, DbFailure failure, const QString& file = QString());
    // A failure of SQLite's whose code alone does not tell what it is to the user (a file that
    // could not be opened since the process has as many files open as it may).
    DbError(const QString& message, bool whileWriting, int code, DbFailure failure);
    QString message() const { return QString::fromStdString(what()); }
    // True when a statement that writes failed, or the file refused to be written.
    bool whileWriting() const { return m_whileWriting; }
    // SQLite's primary result code (SQLITE_READONLY, SQLITE_BUSY ...); 0 when the failure is not
    // SQLite's (a statement of the program's own that does not fit the file, a closed connection).
    int code() const { return m_code & 0xff; }
    // The same with SQLite's further detail where it gave one (SQLITE_READONLY_DBMOVED ...).
    int extendedCode() const { return m_code; }
    // What the failure is to the user.
    DbFailure failure() const;
    // The file the failure is of, where the work was on several and the program found which.
    QString file() const { return m_file; }

private:
    bool m_whileWriting = false;
    int m_code = 0;
    std::optional<DbFailure> m_failure;
    QString m_file;
};

// Of a primary or an extended result code.
DbFailure dbFailureOf(int code);
// Of a result code and the system's error number of the call that failed (what
// sqlite3_system_errno tells): a file that could not be opened since the process, or the system,
// has as many files open as it allows is told as such, whatever SQLite's code.
DbFailure dbFailureOf(int code, int systemError);
// One Hebrew sentence, without a closing full stop, in the user's terms; never SQLite's text.
QString dbFailureText(DbFailure failure);
inline QString dbFailureText(const DbError& e) { return dbFailureText(e.failure()); }

} // namespace platform
