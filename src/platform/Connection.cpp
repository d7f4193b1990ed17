// The connection itself: opening a file (its pragmas, the SQL functions it registers, the stop
// of the work on users' files), closing it, and its transactions.
#include "platform/Connection.h"

#include "platform/AgorotSumSql.h"
#include "platform/ConnectionInternals.h"

#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace platform {

namespace {

std::atomic<bool> userFileWorkStop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop is set in a signal handler");

// How many steps of SQLite's machine a statement on a user's file takes between two looks at
// the stop: a look costs a call, and a thousand steps take well under a millisecond.
constexpr int kStepsBetweenStopLooks = 1000;

// The progress handler of a connection to a user's file: non-zero ends the statement
// (SQLITE_INTERRUPT). check is the stop of the check the connection runs, or null.
int stopAsked(void* check)
{
    return userFileWorkStop.load(std::memory_order_relaxed)
           || (check && static_cast<const std::atomic<bool>*>(check)->load(std::memory_order_relaxed));
}

} // namespace

void Connection::stopUserFileWork()
{
    userFileWorkStop.store(true, std::memory_order_relaxed);
}

bool Connection::userFileWorkStopped()
{
    return userFileWorkStop.load(std::memory_order_relaxed);
}

Connection::StopLifted::StopLifted() : m_wasStopped(userFileWorkStop.exchange(false))
{
}

Connection::StopLifted::~StopLifted()
{
    if (m_wasStopped)
        stopUserFileWork();
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::open(const QString& path, bool create)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    openWithFlags(path, flags, OpenAs::Own);
}

void Connection::openReadOnly(const QString& path)
{
    openWithFlags(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, OpenAs::Own);
}

void Connection::openUserFile(const QString& path, Access access, Check check)
{
    openWithFlags(path,
                  (access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                      | SQLITE_OPEN_NOMUTEX,
                  check == Check::WhileReading ? OpenAs::UserFileCheckedWhileRead : OpenAs::UserFile);
}

void Connection::treatFilesAsData()
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    // The program's own statements need neither triggers nor views of a file.
    for (const int option : {SQLITE_DBCONFIG_ENABLE_TRIGGER, SQLITE_DBCONFIG_ENABLE_VIEW,
                             SQLITE_DBCONFIG_TRUSTED_SCHEMA}) {
        if (const int rc = sqlite3_db_config(m_db, option, 0, nullptr); rc != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot keep the file to its data: %1")
                              .arg(QString::fromUtf8(sqlite3_errstr(rc))),
                          false, rc);
    }
}

void Connection::keepToReading()
{
    // No statement writes; and the last connection to a file in WAL mode, closing, does not fold
    // the log into the file, which stays as it lies.
    scalar(QStringLiteral("PRAGMA query_only=ON"));
    if (const int rc = sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot keep the check to reading: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                      false, rc);
}

namespace {
constexpr qint64 kMappedBytes = qint64(1) << 30;
}

void Connection::openWithFlags(const QString& path, int flags, OpenAs as)
{
    close();
    if (path.isEmpty())
        throw DbError(QStringLiteral("No file name given"));
    sqlite3* db = nullptr;
    // URIs are on so that another file can be attached read-only ("file:…?mode=ro"); this plain
    // path is still never read as one.
    const QByteArray file = (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                                 ? QStringLiteral("./") + path : path).toUtf8();
    // The file is in use from before SQLite opens it, and the file SQLite opened from then on
    // (a file made by the opening: from before its first statement, the first that locks it).
    m_openingUses.emplace_back(QStringLiteral("main"), UserFileUse(path));
    const int rc = sqlite3_open_v2(file.constData(), &db, flags | SQLITE_OPEN_URI, nullptr);
    addUseOfOpenedFile(QStringLiteral("main"), path);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db))
                               : QString::fromUtf8(sqlite3_errstr(rc));
        const DbFailure failure = detail::failureOf(db, rc);
        if (m_closedByCaller) {
            m_db = db;   // closed with this connection, and its uses ended, on the caller's thread
        } else {
            sqlite3_close(db);
            m_openingUses.clear();
        }
        throw DbError(QStringLiteral("Cannot open %1: %2").arg(path, msg), false, rc, failure);
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 5000);
    registerAgorotSum(db);
    detail::registerStoredValueFunctions(db);
    // The statements on a user's file (and on the check's connection) end when the work on such
    // files is stopped, also one that starts after the stop.
    if (as != OpenAs::Own)
        sqlite3_progress_handler(db, kStepsBetweenStopLooks, stopAsked,
                                 const_cast<std::atomic<bool>*>(m_checkStop));
    m_db = db;
    m_userFile = as != OpenAs::Own;
    m_checksUserFile = as == OpenAs::CheckOfUserFile;
    m_path = path;
    m_depth = 0;
    m_walToSwitch = false;
    static std::atomic<quint64> openings{0};
    m_opening = ++openings;
    try {
        holdUsesInSqlite();
        if (as != OpenAs::Own)
            treatFilesAsData();
        if (as == OpenAs::CheckOfUserFile)
            keepToReading();
        // Reading the schema tells a database from any other file at once, not at the first query.
        scalar(QStringLiteral("PRAGMA schema_version"));
        // The file stays one file: a file in WAL mode goes back to the rollback journal before
        // it is first written (beforeWrite).
        const QString mode = scalar(QStringLiteral("PRAGMA journal_mode")).toString();
        m_walToSwitch = !(flags & SQLITE_OPEN_READONLY) && mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        // Pages are read from a mapping of the file rather than copied in one by one: a query
        // that runs through every line of a large file costs no system call per page, and the
        // pages are the system's cached copy of the file, not the process's own memory.
        scalar(QStringLiteral("PRAGMA mmap_size=%1").arg(kMappedBytes));
        if (as == OpenAs::UserFile)
            checkFile();
        else if (as == OpenAs::UserFileCheckedWhileRead)
            startCheckWhileReading();
    } catch (const DbError& e) {
        if (!m_closedByCaller)
            close();
        throw DbError(QStringLiteral("Cannot open %1: %2").arg(path, e.message()), e.whileWriting(),
                      e.extendedCode(), e.failure());
    }
}

void Connection::beforeWrite()
{
    // Nothing more is written to a user's file once the work on such files is stopped (a short
    // statement may end before its progress handler looks at the stop).
    if (m_userFile && userFileWorkStopped())
        throw DbError(QStringLiteral("The work on the file was stopped"), true, SQLITE_INTERRUPT);
    // Nothing is written to a file before its check has found it sound.
    awaitCheck();
    if (m_beforeFirstWrite) {
        m_beforeFirstWrite();
        m_beforeFirstWrite = nullptr;
    }
    if (m_walToSwitch && sqlite3_get_autocommit(m_db)) {
        m_walToSwitch = false;   // the switch is no write that comes here again
        try {
            scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
        } catch (const DbError&) {
            m_walToSwitch = true;
            throw;
        }
    }
}

void Connection::close()
{
    stopCheckWhileReading();
    m_checkFailure.reset();
    // The uses SQLite holds end as SQLite frees the connection, after it has closed its files:
    // now, or when the last statement or backup of the connection that still lives ends.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_uses = nullptr;
    m_openingUses.clear();   // after SQLite's close: the file is in use until then
    m_depth = 0;
    m_walToSwitch = false;
}

void Connection::attach(const QString& path, const QString& schema, bool readOnly)
{
    // Read only: a "file:" URI with mode=ro; else the path, with "./" before one that would read
    // as a URI.
    const QString name = readOnly ? QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
                                        + QStringLiteral("?mode=ro")
                         : path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QStringLiteral("./") + path
                                                                                        : path;
    UserFileUse before(path);   // ended here when the attaching fails
    execute(QStringLiteral("ATTACH DATABASE ? AS ") + quotedIdentifier(schema), {name});
    uses().emplace_back(schema, std::move(before));
    addUseOfOpenedFile(schema, path);
}

void Connection::addUseOfOpenedFile(const QString& schema, const QString& path)
{
    // The use begun before SQLite opened the file counts the file found at the path then; the
    // file SQLite opened is the one found there now, unless yet another came meanwhile: a file
    // made by the opening, or one renamed over the path (as tools that sync folders do) has its
    // own use. Both uses last as long as the file stays open.
    UserFileUse opened(path);
    if (opened.active())
        uses().emplace_back(schema, std::move(opened));
}

namespace {
// The function whose data are a connection's uses of its files: it gives Null.
void givesNull(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

void endUsesOfClosedFiles(void* uses)
{
    delete static_cast<std::vector<std::pair<QString, UserFileUse>>*>(uses);
}
} // namespace

void Connection::holdUsesInSqlite()
{
    // SQLite destroys the data when it cannot make the function too: the uses go into them only
    // once it is made.
    auto* held = new FileUses;
    if (const int rc = sqlite3_create_function_v2(m_db, "dunmar_file_uses", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, held,
                                                  givesNull, nullptr, nullptr, endUsesOfClosedFiles);
        rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot keep the uses of the file: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                      false, rc);
    *held = std::move(m_openingUses);
    m_openingUses.clear();
    m_uses = held;
}

void Connection::endUses(const QString& schema)
{
    FileUses& all = uses();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&schema](const auto& use) { return use.first.compare(schema, Qt::CaseInsensitive) == 0; }),
              all.end());
}

void Connection::detach(const QString& schema)
{
    execute(QStringLiteral("DETACH DATABASE ") + quotedIdentifier(schema));
    endUses(schema);
}

void Connection::begin()
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    if (sqlite3_get_autocommit(m_db)) {
        // A transaction is begun to write: what comes before the first write comes before it,
        // while the journal mode may still change.
        beforeWrite();
        // Taking the write lock at once avoids a deadlock between two processes that both read
        // first and then want to write.
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        m_depth = 1;
    } else {
        execute(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
        ++m_depth;
    }
}

void Connection::commit()
{
    if (!m_db || sqlite3_get_autocommit(m_db)) {
        m_depth = 0;
        throw DbError(QStringLiteral("No transaction to commit"));
    }
    if (m_depth > 1) {
        execute(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth - 1));
        --m_depth;
        return;
    }
    try {
        execute(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        // The commit writes what the transaction changed.
        throw DbError(e.message(), true, e.extendedCode(), e.failure());
    }
    m_depth = 0;
}

void Connection::rollback()
{
    if (!m_db || sqlite3_get_autocommit(m_db)) {
        // SQLite may already have rolled back after an error
        m_depth = 0;
        return;
    }
    if (m_depth > 1) {
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth - 1));
        execute(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth - 1));
        --m_depth;
    } else {
        execute(QStringLiteral("ROLLBACK"));
        m_depth = 0;
    }
}

bool Connection::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

struct Connection::Prepared::Impl {
    std::optional<detail::Statement> st;
};

Connection::Prepared::Prepared(Connection& c, const QString& sql)
    : m_impl(std::make_unique<Impl>()), m_c(c), m_sql(sql)
{
}

Connection::Prepared::~Prepared() = default;

int Connection::Prepared::execute(const QVariantList& params)
{
    auto& st = m_impl->st;
    if (st)
        st->reset();
    else
        st.emplace(m_c.m_db, m_sql, nullptr, &m_c.m_beforeWrite);
    st->bindAll(params);
    while (st->step()) {
    }
    return sqlite3_changes(m_c.m_db);
}

Connection::Transaction::Transaction(Connection& c) : m_c(c) { m_c.begin(); }

Connection::Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_c.rollback();
    } catch (...) {
        // a destructor does not throw; the file keeps its state before the transaction
    }
}

void Connection::Transaction::commit()
{
    m_c.commit();
    m_done = true;
}

} // namespace platform
