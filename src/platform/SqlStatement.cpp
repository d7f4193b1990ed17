// The statement that every query and write of a connection runs through: prepared, its values
// bound, stepped; and the names the program puts into a statement's text.
#include "platform/ConnectionInternals.h"
#include "platform/SqlIdentifier.h"

#include <QDateTime>
#include <QMetaType>

namespace platform::detail {

// The connection keeps the code of its latest failure, which need not be the one rc tells of. The
// low byte of an extended code is its primary code: 2067 (a unique constraint) is taken for an rc
// of 19, as 2067 & 0xff is 19, while a code of another family leaves rc as it is.
int detailedCode(sqlite3* db, int rc)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    return (extended & 0xff) == (rc & 0xff) ? extended : rc;
}

DbFailure failureOf(sqlite3* db, int rc)
{
    return dbFailureOf(detailedCode(db, rc), db ? sqlite3_system_errno(db) : 0);
}

// Text and blob bytes are copied, so the QVariant outlives the next step of the statement. NULL
// becomes an invalid QVariant, which bind turns back into NULL.
QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(textOfUtf8(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                  sqlite3_column_bytes(st, i))));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                   sqlite3_column_bytes(st, i)));
    default:
        return QVariant();
    }
}

// An exception leaving a constructor keeps the destructor from running, so the failures after a
// successful prepare finalize m_st themselves. A failed prepare leaves m_st null, with nothing to
// free.
Statement::Statement(sqlite3* db, const QString& sql, const QVariantList* params,
                     const std::function<void()>* beforeWrite)
    : m_db(db), m_sql(sql)
{
    if (!db)
        throw DbError(QStringLiteral("The database is not open"));
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_st, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    // Text made only of blanks or comments prepares without an error but yields no statement.
    if (!m_st)
        throw DbError(QStringLiteral("Empty statement: %1").arg(sql));
    // Only one statement per call: anything but blanks and semicolons after it is refused.
    if (tail) {
        for (const char* p = tail; *p; ++p) {
            if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
                sqlite3_finalize(m_st);
                m_st = nullptr;
                throw DbError(QStringLiteral("One statement expected: %1").arg(sql));
            }
        }
    }
    // The callback runs before a value is bound, and its exception drops the statement unrun.
    // SQLite counts a plain BEGIN or a COMMIT as read-only, so these do not call it.
    if (beforeWrite && !sqlite3_stmt_readonly(m_st)) {
        try {
            (*beforeWrite)();
        } catch (...) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
            throw;
        }
    }
    if (params) {
        try {
            bindAll(*params);
        } catch (...) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
            throw;
        }
    }
}

void Statement::bindAll(const QVariantList& params)
{
    const int expected = sqlite3_bind_parameter_count(m_st);
    // SQLite reads a parameter left unbound as NULL without an error; comparing the counts turns a
    // forgotten value into an exception.
    if (expected != params.size())
        throw DbError(QStringLiteral("The statement takes %1 values, %2 given: %3")
                          .arg(expected)
                          .arg(params.size())
                          .arg(m_sql));
    // The bindings go before the texts, because text is bound in place and would otherwise point
    // to freed bytes. A statement already stepped has to be reset before this, as SQLite refuses
    // new values for a running one.
    sqlite3_clear_bindings(m_st);
    m_texts.clear();
    m_texts.reserve(size_t(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params.at(i));
}

QSharedPointer<const QStringList> Statement::names() const
{
    QStringList n;
    const int c = columnCount();
    n.reserve(c);
    for (int i = 0; i < c; ++i)
        n << QString::fromUtf8(sqlite3_column_name(m_st, i));
    return QSharedPointer<const QStringList>::create(std::move(n));
}

// The column count is taken from names, so that the row has one value for each name, at the same
// index. Rows made with the same pointer share one list.
Row Statement::row(const QSharedPointer<const QStringList>& names) const
{
    const int c = names->size();
    QVector<QVariant> values;
    values.reserve(c);
    for (int i = 0; i < c; ++i)
        values.append(column(i));
    return Row(names, std::move(values));
}

// Overwrites the elements already there and adds none, so the caller sizes the vector beforehand
// and can reuse it from row to row.
void Statement::fill(QVector<QVariant>& values) const
{
    QVariant* v = values.data();   // detaches when the caller kept a copy of the row
    for (int i = 0; i < values.size(); ++i)
        v[i] = column(i);
}

// Does not return. It has to run before another call on the connection replaces the error message
// and code, and before m_st is finalized, since it asks whether the statement writes.
void Statement::fail(int rc)
{
    QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (msg.isEmpty())
        msg = QString::fromUtf8(sqlite3_errstr(rc));
    // A full disk is met only while writing, also at the commit of a transaction.
    const bool writing = rc == SQLITE_READONLY || rc == SQLITE_FULL
                         || (m_st && !sqlite3_stmt_readonly(m_st));
    throw DbError(QStringLiteral("%1 [%2]").arg(msg, m_sql), writing, detailedCode(m_db, rc), failureOf(m_db, rc));
}

void Statement::bind(int i, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_st, i);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_st, i, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_st, i, v.toLongLong());
            break;
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_st, i, qint64(v.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_st, i, v.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (!d.isValid()) {
                rc = sqlite3_bind_null(m_st, i);
            } else if (d.year() >= 1 && d.year() <= 9999) {
                // "yyyy-MM-dd" without a format to parse: a series binds a date per line
                int parts[3] = {d.year(), d.month(), d.day()};
                char t[10];
                // Fills the year from its last digit: 2024 puts 4, 2, 0, 2 into t[3] down to t[0].
                // Year 7 becomes "0007", and the fixed width makes the texts sort by date.
                for (int k = 3; k >= 0; --k, parts[0] /= 10)
                    t[k] = char('0' + parts[0] % 10);
                t[4] = t[7] = '-';
                t[5] = char('0' + parts[1] / 10);
                t[6] = char('0' + parts[1] % 10);
                t[8] = char('0' + parts[2] / 10);
                t[9] = char('0' + parts[2] % 10);
                // t has no terminating zero and ends with this block, hence the explicit length
                // and the copy that SQLITE_TRANSIENT asks for.
                rc = sqlite3_bind_text(m_st, i, t, 10, SQLITE_TRANSIENT);
            } else {
                const QByteArray t = d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                rc = sqlite3_bind_text(m_st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime d = v.toDateTime();
            if (!d.isValid()) {
                rc = sqlite3_bind_null(m_st, i);
            } else {
                // Milliseconds and the time zone are not written: the text is the value's own
                // clock time in whole seconds.
                const QByteArray t =
                    d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                rc = sqlite3_bind_text(m_st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // The bytes stay with the statement until its values are bound again: SQLite
            // reads them in place.
            m_texts.push_back(v.toString().toUtf8());
            const QByteArray& t = m_texts.back();
            rc = sqlite3_bind_text(m_st, i, t.constData(), int(t.size()), SQLITE_STATIC);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

} // namespace platform::detail

namespace platform {

// The name a"b becomes "a""b"; left single, the inner quote would end the identifier and the rest
// would be read as SQL.
QString quotedIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Schema and name are quoted apart, since quoting them joined would make one identifier with a dot
// in it: other and a.b give "other"."a.b".
QString TableName::sql() const
{
    return m_schema.isEmpty() ? quotedIdentifier(m_name) : quotedIdentifier(m_schema) + QLatin1Char('.') + quotedIdentifier(m_name);
}

} // namespace platform
