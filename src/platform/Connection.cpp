#include "platform/Connection.h"

#include "platform/AgorotSumSql.h"

#include "platform/StoredAmount.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace platform {

DbError::DbError(const QString& message, bool whileWriting, int code)
    : std::runtime_error(message.toStdString()), m_whileWriting(whileWriting), m_code(code)
{
}

DbFailure dbFailureOf(int code)
{
    // SQLite refuses to write a file that is no longer under the name it was opened by: its
    // journal would be lost in a crash.
    if (code == SQLITE_READONLY_DBMOVED)
        return DbFailure::Moved;
    switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbFailure::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailure::InUse;
    case SQLITE_NOTADB:
        return DbFailure::NotADatabase;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return DbFailure::Damaged;
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return DbFailure::DoesNotFit;
    case SQLITE_FULL:
        return DbFailure::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_NOLFS:
        return DbFailure::DiskError;
    case SQLITE_CANTOPEN:
        return DbFailure::Unreachable;
    default:
        return DbFailure::Other;
    }
}

QString dbFailureText(DbFailure failure)
{
    switch (failure) {
    case DbFailure::ReadOnly:
        return QStringLiteral("הקובץ מוגן מפני כתיבה (קובץ לקריאה בלבד, או שאין הרשאה לכתוב בתיקייה שלו)");
    case DbFailure::InUse:
        return QStringLiteral("תוכנה אחרת משתמשת כעת בקובץ; נסו שוב כשתסיים");
    case DbFailure::NotADatabase:
        return QStringLiteral("הקובץ אינו קובץ נתונים (למשל קובץ טקסט ששמו מסתיים ב-cfx)");
    case DbFailure::ForeignDatabase:
        return QStringLiteral("הקובץ הוא קובץ נתונים של תוכנה אחרת: אין בו טבלת תנועות");
    case DbFailure::Damaged:
        return QStringLiteral("הקובץ פגום");
    case DbFailure::DoesNotFit:
        return QStringLiteral("מבנה הקובץ אינו כמצופה: הקובץ פגום או שנוצר בתוכנה אחרת");
    case DbFailure::DiskFull:
        return QStringLiteral("הדיסק מלא");
    case DbFailure::DiskError:
        return QStringLiteral("הקריאה מהדיסק או הכתיבה אליו נכשלה");
    case DbFailure::Unreachable:
        return QStringLiteral("לא ניתן לגשת לקובץ: ייתכן שהוא נמחק או הועבר, או שאין הרשאה לקרוא אותו");
    case DbFailure::Moved:
        return QStringLiteral("הקובץ כבר אינו במקום שבו היה כשנפתח: הוא הועבר, שמו שונה או שהוא נמחק");
    case DbFailure::Other:
        break;
    }
    return QStringLiteral("אירעה תקלה בגישה לקובץ");
}

QByteArray fileChangeStamp(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = f.read(100);
    if (header.size() < 28)
        return {};
    // The write and read versions (1: rollback journal, 2: WAL) and the change counter.
    return QByteArray::number(f.size()) + ':' + header.mid(18, 2).toHex() + ':' + header.mid(24, 4).toHex();
}

// ---------------------------------------------------------------------------------------------
// Row

Row::Row(QSharedPointer<const QStringList> names, QVector<QVariant> values)
    : m_names(std::move(names)), m_values(std::move(values))
{
}

const QStringList& Row::names() const
{
    static const QStringList empty;
    return m_names ? *m_names : empty;
}

int Row::indexOf(const QString& field) const
{
    if (!m_names)
        return -1;
    const QStringList& n = *m_names;
    const qsizetype len = field.size();
    // exact spelling first (the usual case), then any case; names of another length never match
    for (int i = 0; i < n.size(); ++i) {
        if (n.at(i).size() == len && n.at(i) == field)
            return i;
    }
    for (int i = 0; i < n.size(); ++i) {
        if (n.at(i).size() == len && n.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Row::value(const QString& field) const
{
    const int i = indexOf(field);
    if (i < 0)
        throw DbError(QStringLiteral("Unknown field: %1").arg(field), false, SQLITE_ERROR);
    return m_values.value(i);
}

bool Row::isNull(const QString& field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

bool Row::has(const QString& field) const { return indexOf(field) >= 0; }

QString Row::text(const QString& field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        // Whole amounts read back as "12", not "12.0"
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

double Row::number(const QString& field) const
{
    return storedNumber(value(field)).value_or(0);
}

namespace {

// A number read as a whole number, halves away from zero; 0 for one that is not finite or whose
// whole number lies beyond the 64 bits, as for any field that holds no whole number.
qint64 roundedInteger(double d)
{
    const double whole = std::round(d);
    if (!(whole >= -0x1p63 && whole < 0x1p63))
        return 0;
    return static_cast<qint64>(whole);
}

} // namespace

qint64 Row::integer(const QString& field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    if (v.typeId() == QMetaType::Double)
        return roundedInteger(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        return ok ? roundedInteger(d) : 0;
    }
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

// ---------------------------------------------------------------------------------------------
// Stored dates and amounts

namespace {

// "YYYY-MM-DD" naming a real day, optionally followed by a time of day (" " or "T", hours and
// minutes, optional seconds and fraction). Only this form sorts and compares as text in date
// order, which the line order and the reset-line queries rely on.
QDate storedDateText(const QString& s)
{
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = iso.match(s);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid() || d.year() < 1)
        return {};
    if (!m.captured(4).isEmpty()) {
        const int seconds = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
        if (m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59 || seconds > 59)
            return {};
    }
    return d;
}

// Optional sign, digits with optional groups of three after commas, optional fraction, optional
// exponent; at least one digit before the exponent. The commas are dropped when it is read.
// A negative amount may also carry its minus at the end, as the program shows it ("1,234.50-"):
// then there is no sign in front and no exponent.
// The number in plain decimal, its minus in front ("-1234.50"); nothing for a text of no number.
std::optional<QByteArray> plainNumberText(const QString& raw)
{
    QString s = raw.trimmed();
    bool trailingMinus = false;
    if (s.size() > 1 && s.endsWith(QLatin1Char('-'))) {
        s.chop(1);
        if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))
            || s.contains(QLatin1Char('e'), Qt::CaseInsensitive) || s != s.trimmed())
            return std::nullopt;
        trailingMinus = true;
    }
    static const QRegularExpression num(QStringLiteral(
        "^[+-]?(?:\\d{1,3}(?:,\\d{3})+|\\d+)?(?:\\.\\d*)?(?:[eE][+-]?\\d+)?$"));
    if (s.isEmpty() || !num.match(s).hasMatch())
        return std::nullopt;
    const QString mantissa = s.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    if (std::none_of(mantissa.begin(), mantissa.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    QByteArray plain = s.remove(QLatin1Char(',')).toLatin1();
    if (trailingMinus)
        plain.prepend('-');
    return plain;
}

std::optional<double> storedNumberText(const QString& raw)
{
    const std::optional<QByteArray> plain = plainNumberText(raw);
    if (!plain)
        return std::nullopt;
    bool ok = false;
    const double v = plain->toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A stored text amount in agorot, rounded from the digits it is written in.
std::optional<qint64> storedTextAgorot(const QString& raw)
{
    const std::optional<QByteArray> plain = plainNumberText(raw);
    return plain ? decimalAgorot(std::string_view(plain->constData(), size_t(plain->size())))
                 : std::nullopt;
}

// A stored whole number in agorot: nothing beyond the largest amount kept.
std::optional<qint64> wholeAgorot(qint64 shekels)
{
    const qint64 most = kMaxAmountAgorot / 100;
    return shekels >= -most && shekels <= most ? std::optional<qint64>(shekels * 100) : std::nullopt;
}

} // namespace

QDate storedDate(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        return storedDateText(v.toString());
    default:
        return {};
    }
}

std::optional<double> storedNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toDouble();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case QMetaType::QString:
        return storedNumberText(v.toString());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> storedAgorot(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return wholeAgorot(v.toLongLong());
    case QMetaType::ULongLong:
        return v.toULongLong() <= quint64(kMaxAmountAgorot) ? wholeAgorot(v.toLongLong()) : std::nullopt;
    case QMetaType::Double:
    case QMetaType::Float:
        return amountAgorot(v.toDouble());
    case QMetaType::QString:
        return storedTextAgorot(v.toString());
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Statement helper

namespace {

// The extended result code of the last failure on db when it is the failure rc says.
int detailedCode(sqlite3* db, int rc)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    return (extended & 0xff) == (rc & 0xff) ? extended : rc;
}

QString sqliteText(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

void sqlIsDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const bool yes = argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT
                     && storedDateText(sqliteText(argv[0])).isValid();
    sqlite3_result_int(ctx, yes ? 1 : 0);
}

// The stored amount in agorot as StatementRow::storedAgorot reads it.
std::optional<qint64> sqliteAgorot(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return wholeAgorot(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return amountAgorot(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return storedTextAgorot(sqliteText(v));
    default:
        return std::nullopt;
    }
}

void sqlIsNumeric(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const bool yes = argc == 1 && sqliteAgorot(argv[0]).has_value();
    sqlite3_result_int(ctx, yes ? 1 : 0);
}

// agorot(x): the stored amount in whole agorot (storedAgorot), Null for one that is no number.
void sqlAgorot(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const std::optional<qint64> agorot = argc == 1 ? sqliteAgorot(argv[0]) : std::nullopt;
    if (agorot)
        sqlite3_result_int64(ctx, *agorot);
    else
        sqlite3_result_null(ctx);
}

// isodate(x): 1 when x is a text "YYYY-MM-DD" naming a real day of the years 1 to 9999, the form
// the file stores its dates in; 0 for anything else. A quick test that needs no date arithmetic:
// every text it accepts comes back unchanged from date(x, '+0 days').
// The day of such a text is left in *date when it is one.
bool plainIsoDate(const unsigned char* t, int n, QDate* date = nullptr)
{
    if (!t || n != 10 || t[4] != '-' || t[7] != '-')
        return false;
    int v[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < len[k]; ++j) {
            const unsigned char c = t[from[k] + j];
            if (c < '0' || c > '9')
                return false;
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    const int year = v[0], month = v[1], day = v[2];
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > (month == 2 && leap ? 29 : days[month - 1]))
        return false;
    if (date)
        *date = QDate(year, month, day);
    return true;
}

void sqlIsIsoDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const bool yes = argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT
                     && plainIsoDate(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    sqlite3_result_int(ctx, yes ? 1 : 0);
}

bool validIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

void requireIdentifier(const QString& name)
{
    if (!validIdentifier(name))
        throw DbError(QStringLiteral("Not a plain table name: %1").arg(name));
}

QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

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

class Statement {
public:
    // Prepares the statement and binds the values; with no values, binds nothing (bindAll
    // before the first step).
    Statement(sqlite3* db, const QString& sql, const QVariantList* params,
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
    Statement(sqlite3* db, const QString& sql, const QVariantList& params,
              const std::function<void()>* beforeWrite = nullptr)
        : Statement(db, sql, &params, beforeWrite)
    {
    }

    // Binds the values in order to the statement's parameters; throws when their number differs.
    void bindAll(const QVariantList& params)
    {
        const int expected = sqlite3_bind_parameter_count(m_st);
        if (expected != params.size())
            throw DbError(QStringLiteral("The statement takes %1 values, %2 given: %3")
                              .arg(expected)
                              .arg(params.size())
                              .arg(m_sql));
        sqlite3_clear_bindings(m_st);
        m_texts.clear();
        m_texts.reserve(size_t(params.size()));
        for (int i = 0; i < params.size(); ++i)
            bind(i + 1, params.at(i));
    }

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

    QSharedPointer<const QStringList> names() const
    {
        QStringList n;
        const int c = columnCount();
        n.reserve(c);
        for (int i = 0; i < c; ++i)
            n << QString::fromUtf8(sqlite3_column_name(m_st, i));
        return QSharedPointer<const QStringList>::create(std::move(n));
    }

    QVariant column(int i) const { return columnValue(m_st, i); }

    Row row(const QSharedPointer<const QStringList>& names) const
    {
        const int c = names->size();
        QVector<QVariant> values;
        values.reserve(c);
        for (int i = 0; i < c; ++i)
            values.append(column(i));
        return Row(names, std::move(values));
    }

    void fill(QVector<QVariant>& values) const
    {
        QVariant* v = values.data();   // detaches when the caller kept a copy of the row
        for (int i = 0; i < values.size(); ++i)
            v[i] = column(i);
    }

private:
    [[noreturn]] void fail(int rc)
    {
        QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (msg.isEmpty())
            msg = QString::fromUtf8(sqlite3_errstr(rc));
        // A full disk is met only while writing, also at the commit of a transaction.
        const bool writing = rc == SQLITE_READONLY || rc == SQLITE_FULL
                             || (m_st && !sqlite3_stmt_readonly(m_st));
        throw DbError(QStringLiteral("%1 [%2]").arg(msg, m_sql), writing, detailedCode(m_db, rc));
    }

    void bind(int i, const QVariant& v)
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
                    for (int k = 3; k >= 0; --k, parts[0] /= 10)
                        t[k] = char('0' + parts[0] % 10);
                    t[4] = t[7] = '-';
                    t[5] = char('0' + parts[1] / 10);
                    t[6] = char('0' + parts[1] % 10);
                    t[8] = char('0' + parts[2] / 10);
                    t[9] = char('0' + parts[2] % 10);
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

    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
    std::vector<QByteArray> m_texts;   // the bound texts, read in place by SQLite
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection

// The check that runs beside the reads: the worker thread's own connection, published while it
// checks so that closing the file can interrupt it, whether it is to stop (read by the
// connection's progress handler, so a stop is not lost before the check's statement starts),
// and the check's verdict once it has ended.
struct Connection::BesideCheck {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    sqlite3* db = nullptr;
    std::atomic<bool> stopped{false};
    bool done = false;
    std::optional<DbError> failure;
};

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
                  check == Check::Beside ? OpenAs::UserFileCheckedBeside : OpenAs::UserFile);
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

namespace {

// What tells one file, and one state of it in the rollback journal, from another: the file
// itself (its device and inode), its size, when its contents last changed (to the nanosecond)
// and the change counter of its header, which every transaction that changes the file counts
// up. Another file put at the same path (moved or copied over it) differs at least in its inode
// or its time of change, even with the same size and counter.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    QByteArray counter;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp; none for a file in WAL mode (whose header does not count its changes) or
// one that cannot be read. The header and the rest are read from one opening of the file.
std::optional<FileStamp> stampOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = f.read(100);
    // The file format's write and read versions: 1 in the rollback journal, 2 in WAL mode.
    if (header.size() < 100 || header.at(18) != 1 || header.at(19) != 1)
        return std::nullopt;
    struct stat st {};
    if (::fstat(f.handle(), &st) != 0)
        return std::nullopt;
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim),
                     header.mid(24, 4)};
}

// The files this process found sound, each with its stamp at that check.
std::mutex checkedFilesMutex;
QHash<QString, FileStamp> checkedFiles;

} // namespace

void Connection::checkFile(const QString& schema)
{
    requireIdentifier(schema);
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    const char* name = sqlite3_db_filename(m_db, schema.toUtf8().constData());
    const QString file = name && *name ? QFileInfo(QString::fromUtf8(name)).canonicalFilePath() : QString();
    // The stamp is taken before the check: a change made meanwhile leaves another stamp, and
    // the file is checked again at its next opening.
    const std::optional<FileStamp> stamp = file.isEmpty() ? std::nullopt : stampOf(file);
    if (stamp) {
        const std::lock_guard lock(checkedFilesMutex);
        if (const auto it = checkedFiles.constFind(file); it != checkedFiles.cend() && *it == *stamp)
            return;
    }
    // A stopped check ends before its statement starts (the page walk that opens it does not
    // call the progress handler).
    if (m_userFile && (userFileWorkStopped() || (m_checkStop && *m_checkStop)))
        throw DbError(QStringLiteral("The check was stopped"), false, SQLITE_INTERRUPT);
    QStringList found;
    forEach(QStringLiteral("PRAGMA %1.integrity_check").arg(quoted(schema)), {}, [&](const Row& r) {
        found << r.value(0).toString();
        return true;
    });
    if (found != QStringList{QStringLiteral("ok")})
        throw DbError(QStringLiteral("The file failed its check: ") + found.join(QLatin1String("; ")),
                      false, SQLITE_CORRUPT);
    if (stamp) {
        const std::lock_guard lock(checkedFilesMutex);
        checkedFiles.insert(file, *stamp);
    }
}

void Connection::startCheckBeside()
{
    m_besideCheck = std::make_unique<BesideCheck>();
    BesideCheck* check = m_besideCheck.get();
    check->thread = std::thread([check, path = m_path] {
        {
            Connection checker;
            checker.m_checkStop = &check->stopped;
            try {
                checker.openWithFlags(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, OpenAs::Checker);
                {
                    const std::lock_guard lock(check->mutex);
                    check->db = checker.m_db;
                }
                checker.checkFile();
            } catch (const DbError& e) {
                check->failure = e;
            } catch (const std::exception& e) {
                check->failure = DbError(QString::fromUtf8(e.what()), false, SQLITE_NOMEM);
            }
            const std::lock_guard lock(check->mutex);
            check->db = nullptr;
        }
        const std::lock_guard lock(check->mutex);
        check->done = true;
        check->ended.notify_all();
    });
}

bool Connection::checkBesideEnded(int ms)
{
    BesideCheck& check = *m_besideCheck;
    std::unique_lock lock(check.mutex);
    if (!check.done && check.db && (check.stopped || userFileWorkStopped()))
        sqlite3_interrupt(check.db);
    return check.ended.wait_for(lock, std::chrono::milliseconds(ms), [&check] { return check.done; });
}

void Connection::stopCheckBeside()
{
    if (!m_besideCheck)
        return;
    m_besideCheck->stopped = true;
    while (!checkBesideEnded(20)) {
    }
    m_besideCheck->thread.join();
    m_besideCheck.reset();
}

void Connection::awaitCheck(const std::function<void()>& meanwhile)
{
    // meanwhile may end the check (the file closed from there): it is looked for again each time.
    while (m_besideCheck && !checkBesideEnded(20)) {
        if (meanwhile)
            meanwhile();
    }
    if (m_besideCheck) {
        m_besideCheck->thread.join();
        const std::optional<DbError> failure = std::move(m_besideCheck->failure);
        m_besideCheck.reset();
        if (failure)
            m_checkFailure = DbError(QStringLiteral("Cannot open %1: %2").arg(m_path, failure->message()),
                                     false, failure->extendedCode());
    }
    if (m_checkFailure)
        throw *m_checkFailure;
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
    const int rc = sqlite3_open_v2(file.constData(), &db, flags | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db))
                               : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DbError(QStringLiteral("Cannot open %1: %2").arg(path, msg), false, rc);
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 5000);
    registerAgorotSum(db);
    sqlite3_create_function_v2(db, "isdate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlIsDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "isnumeric", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlIsNumeric, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "isodate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlIsIsoDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "agorot", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlAgorot, nullptr, nullptr, nullptr);
    // The statements on a user's file (and on the check's connection) end when the work on such
    // files is stopped, also one that starts after the stop.
    if (as != OpenAs::Own)
        sqlite3_progress_handler(db, kStepsBetweenStopLooks, stopAsked,
                                 const_cast<std::atomic<bool>*>(m_checkStop));
    m_db = db;
    m_userFile = as != OpenAs::Own;
    m_path = path;
    m_depth = 0;
    m_walToSwitch = false;
    static std::atomic<quint64> openings{0};
    m_opening = ++openings;
    try {
        if (as != OpenAs::Own)
            treatFilesAsData();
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
        else if (as == OpenAs::UserFileCheckedBeside)
            startCheckBeside();
    } catch (const DbError& e) {
        close();
        throw DbError(QStringLiteral("Cannot open %1: %2").arg(path, e.message()), e.whileWriting(),
                      e.extendedCode());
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
    stopCheckBeside();
    m_checkFailure.reset();
    if (!m_db)
        return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
    m_walToSwitch = false;
}

int Connection::execute(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql, params, &m_beforeWrite);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

void Connection::executeScript(const QString& sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    char* err = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw DbError(msg, false, rc);
    }
}

QVector<Row> Connection::query(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql, params, &m_beforeWrite);
    const auto names = st.names();
    QVector<Row> rows;
    while (st.step())
        rows.append(st.row(names));
    return rows;
}

std::optional<Row> Connection::queryOne(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql, params, &m_beforeWrite);
    if (!st.step())
        return std::nullopt;
    return st.row(st.names());
}

void Connection::forEach(const QString& sql, const QVariantList& params,
                         const std::function<bool(const Row&)>& onRow)
{
    Statement st(m_db, sql, params, &m_beforeWrite);
    const auto names = st.names();
    Row row(names, QVector<QVariant>(names->size()));
    while (st.step()) {
        st.fill(row.m_values);
        if (!onRow(row))
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Texts

namespace {

// Decodes bytes that are good UTF-8 into out, which has room for bytes.size() units (UTF-16
// never needs more units than UTF-8 has bytes), and leaves the number of units in *units. False at
// the first byte that is not part of good UTF-8, and at what QString::fromUtf8 may treat apart (a
// byte order mark first, a noncharacter): such texts are left to it.
bool decodeGoodUtf8(QByteArrayView bytes, char16_t* out, qsizetype* units)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    char16_t* o = out;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            *o++ = c;
            ++p;
            continue;
        }
        // Two bytes from C2 on (Hebrew among them) are always a character of their own.
        if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        char32_t cp = 0;
        char32_t least = 0;
        int follow = 0;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            follow = 1;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            follow = 2;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            follow = 3;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - p <= follow)
            return false;
        for (int k = 1; k <= follow; ++k) {
            const uchar d = p[k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)
            || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE || (cp == 0xFEFF && o == out))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = char16_t(0xD800 + (cp >> 10));
            *o++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = char16_t(cp);
        }
        p += follow + 1;
    }
    *units = o - out;
    return true;
}

} // namespace

QString textOfUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString::fromUtf8(bytes);
    QVarLengthArray<char16_t, 256> buffer(bytes.size());
    qsizetype units = 0;
    if (decodeGoodUtf8(bytes, buffer.data(), &units))
        return QString(reinterpret_cast<const QChar*>(buffer.constData()), units);
    QString t = QString::fromUtf8(bytes);
    if (t.capacity() > t.size())
        t.squeeze();
    return t;
}

// ---------------------------------------------------------------------------------------------
// StatementRow

StatementRow::StatementRow(sqlite3_stmt* st)
    : m_st(st), m_fields(size_t(std::max(sqlite3_column_count(st), 0)))
{
}

void StatementRow::nextRow() const
{
    for (Field& f : m_fields) {
        f.type = -1;
        f.textRead = false;
    }
}

StatementRow::Type StatementRow::typeRead(int i) const
{
    const bool cached = i >= 0 && size_t(i) < m_fields.size();
    Type t = Type::Null;
    switch (sqlite3_column_type(m_st, i)) {
    case SQLITE_INTEGER:
        t = Type::Integer;
        break;
    case SQLITE_FLOAT:
        t = Type::Float;
        break;
    case SQLITE_TEXT:
        t = Type::Text;
        break;
    case SQLITE_BLOB:
        t = Type::Blob;
        break;
    default:
        break;
    }
    if (cached)
        m_fields[size_t(i)].type = qint8(t);
    return t;
}

qint64 StatementRow::integer(int i) const
{
    return sqlite3_column_int64(m_st, i);
}

double StatementRow::real(int i) const
{
    return sqlite3_column_double(m_st, i);
}

QByteArrayView StatementRow::blob(int i) const
{
    const auto* b = static_cast<const char*>(sqlite3_column_blob(m_st, i));
    return b ? QByteArrayView(b, sqlite3_column_bytes(m_st, i)) : QByteArrayView();
}

QByteArrayView StatementRow::utf8Read(int i) const
{
    const bool cached = i >= 0 && size_t(i) < m_fields.size();
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
    const QByteArrayView text = t ? QByteArrayView(t, sqlite3_column_bytes(m_st, i)) : QByteArrayView();
    if (cached) {
        m_fields[size_t(i)].text = text;
        m_fields[size_t(i)].textRead = true;
    }
    return text;
}

QVariant StatementRow::value(int i) const
{
    return columnValue(m_st, i);
}

QString StatementRow::text(int i) const
{
    switch (type(i)) {
    case Type::Text: {
        // Texts kept by the thousand (a file's details) take no more room than they need.
        return textOfUtf8(utf8(i));
    }
    case Type::Integer:
        return QString::number(integer(i));
    case Type::Null:
        return QString();
    default:
        return value(i).toString();
    }
}

bool StatementRow::textIs(int i, QStringView t) const
{
    if (type(i) != Type::Text)
        return false;
    // t written in UTF-8, unit by unit, against the field's bytes: a text decoded from good UTF-8
    // reads back as its bytes, and no other text does (a lone surrogate is never decoded).
    const QByteArrayView bytes = utf8(i);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = b + bytes.size();
    const char16_t* u = t.utf16();
    const char16_t* const uEnd = u + t.size();
    for (; u < uEnd; ++u) {
        const char32_t c = *u;
        if (c < 0x80) {
            if (b == end || *b++ != c)
                return false;
        } else if (c < 0x800) {
            if (end - b < 2 || b[0] != (0xC0 | (c >> 6)) || b[1] != (0x80 | (c & 0x3F)))
                return false;
            b += 2;
        } else if (c < 0xD800 || c > 0xDFFF) {
            if (end - b < 3 || b[0] != (0xE0 | (c >> 12)) || b[1] != (0x80 | ((c >> 6) & 0x3F))
                || b[2] != (0x80 | (c & 0x3F)))
                return false;
            b += 3;
        } else {
            if (c > 0xDBFF || u + 1 == uEnd || u[1] < 0xDC00 || u[1] > 0xDFFF)
                return false;
            const char32_t p = 0x10000 + ((c - 0xD800) << 10) + (u[1] - 0xDC00);
            ++u;
            if (end - b < 4 || b[0] != (0xF0 | (p >> 18)) || b[1] != (0x80 | ((p >> 12) & 0x3F))
                || b[2] != (0x80 | ((p >> 6) & 0x3F)) || b[3] != (0x80 | (p & 0x3F)))
                return false;
            b += 4;
        }
    }
    return b == end;
}

int StatementRow::toInt(int i) const
{
    if (type(i) == Type::Integer) {
        const qint64 n = integer(i);
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
    } else if (type(i) == Type::Null) {
        return 0;
    }
    return value(i).toInt();
}

std::optional<double> StatementRow::storedNumber(int i) const
{
    switch (type(i)) {
    case Type::Integer:
        return double(integer(i));
    case Type::Float: {
        const double d = sqlite3_column_double(m_st, i);
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case Type::Null:
    case Type::Blob:
        return std::nullopt;
    case Type::Text:
        break;
    }
    return storedNumberText(text(i));
}

std::optional<qint64> StatementRow::storedAgorot(int i) const
{
    switch (type(i)) {
    case Type::Integer:
        return wholeAgorot(integer(i));
    case Type::Float:
        return amountAgorot(real(i));
    case Type::Text:
        return storedTextAgorot(text(i));
    case Type::Null:
    case Type::Blob:
        break;
    }
    return std::nullopt;
}

QDate StatementRow::storedDate(int i) const
{
    if (type(i) != Type::Text)
        return {};
    const QByteArrayView bytes = utf8(i);
    QDate d;
    if (plainIsoDate(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &d))
        return d;
    return storedDateText(text(i));
}

void Connection::forEachRow(const QString& sql, const QVariantList& params,
                            const std::function<bool(const StatementRow&)>& onRow)
{
    Statement st(m_db, sql, params, &m_beforeWrite);
    const StatementRow row(st.handle());
    while (st.step()) {
        row.nextRow();
        if (!onRow(row))
            break;
    }
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql, params, &m_beforeWrite);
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
    const qint64 rowsChanged = sqlite3_total_changes64(m_db);
    const auto versions =
        queryOne(QStringLiteral("SELECT * FROM pragma_data_version(), pragma_schema_version()"));
    if (!versions)
        return {};
    return {m_opening, rowsChanged, versions->value(0).toLongLong(), versions->value(1).toLongLong()};
}

bool Connection::tableExists(const QString& table)
{
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') "
                                 "AND name = ? COLLATE NOCASE"),
                  {table})
        .isValid();
}

QStringList Connection::columns(const QString& table)
{
    QStringList out;
    forEach(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, [&](const Row& r) {
        out << r.value(0).toString();
        return true;
    });
    return out;
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    return columns(table).contains(column, Qt::CaseInsensitive);
}

bool Connection::isRowNumber(const QString& table, const QString& column)
{
    int keys = 0;
    bool declared = false;
    forEach(QStringLiteral("SELECT name, type FROM pragma_table_info(?) WHERE pk > 0"), {table},
            [&](const Row& r) {
                ++keys;
                declared = r.value(0).toString().compare(column, Qt::CaseInsensitive) == 0
                           && r.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
                return true;
            });
    // A table without row numbers, and a key declared DESC, keep the key in an index of its own.
    return keys == 1 && declared
           && !scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pragma_index_list(?) WHERE origin = 'pk')"),
                      {table})
                   .toBool();
}

QString Connection::columnCollation(const QString& table, const QString& column)
{
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(m_db, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                      nullptr, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation)
        throw DbError(QStringLiteral("No column %1 in %2: %3")
                          .arg(column, table, QString::fromUtf8(sqlite3_errmsg(m_db))));
    return QString::fromUtf8(collation);
}

namespace {

// The CREATE statement of `from` with its name replaced by `to`. The column list starts at the
// first parenthesis: the stored name is a plain identifier (possibly quoted), so it holds none.
QString renamedCreate(const QString& createSql, const QString& to)
{
    const int paren = createSql.indexOf(QLatin1Char('('));
    if (paren < 0)
        throw DbError(QStringLiteral("Unexpected table definition: %1").arg(createSql));
    return QStringLiteral("CREATE TABLE %1 ").arg(quoted(to)) + createSql.mid(paren);
}

// The base name of an index, without the prefix a former copy gave it.
QString indexBase(const QString& name)
{
    const int cut = name.indexOf(QStringLiteral("__"));
    return cut >= 0 ? name.mid(cut + 2) : name;
}

} // namespace

void Connection::copyTable(const QString& from, const QString& to, const QString& where,
                           const QVariantList& params)
{
    requireIdentifier(from);
    requireIdentifier(to);
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("A table cannot be copied onto itself: %1").arg(from));
    const auto def = queryOne(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                             "AND name = ? COLLATE NOCASE"),
                              {from});
    if (!def)
        throw DbError(QStringLiteral("No such table: %1").arg(from));
    const QString sourceName = def->text(QStringLiteral("name"));
    const QString createSql = def->text(QStringLiteral("sql"));

    Transaction tx(*this);
    dropTable(to);
    execute(renamedCreate(createSql, to));
    QString insert = QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quoted(to), quoted(sourceName));
    if (!where.trimmed().isEmpty())
        insert += QStringLiteral(" WHERE ") + where;
    execute(insert, params);

    // An auto-number keeps counting where the source counted, so ids are never handed out twice.
    if (tableExists(QStringLiteral("sqlite_sequence"))) {
        const QVariant seq = scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                                    {sourceName});
        if (seq.isValid()) {
            const int updated = execute(
                QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                {seq, to, seq});
            if (updated == 0 && !scalar(QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = ?"),
                                        {to}).isValid())
                execute(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES (?, ?)"),
                        {to, seq});
        }
    }

    // The source's own indexes, named after the copy.
    const auto indexes = query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                              "AND tbl_name = ? AND sql IS NOT NULL"),
                               {sourceName});
    for (const Row& ix : indexes) {
        const QString sql = ix.text(QStringLiteral("sql"));
        const QString base = indexBase(ix.text(QStringLiteral("name")));
        const int on = sql.indexOf(QStringLiteral(" ON "), 0, Qt::CaseInsensitive);
        const int paren = on < 0 ? -1 : sql.indexOf(QLatin1Char('('), on);
        if (!validIdentifier(base) || paren < 0)
            continue;
        const bool unique = sql.left(on).contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive);
        QString name = to + QStringLiteral("__") + base;
        for (int n = 2; scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                               {name}).isValid(); ++n)
            name = to + QStringLiteral("__") + base + QLatin1Char('_') + QString::number(n);
        execute(QStringLiteral("CREATE %1INDEX %2 ON %3 ")
                    .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name), quoted(to))
                + sql.mid(paren));
    }
    tx.commit();
}

void Connection::copyDatabase(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        throw DbError(QStringLiteral("The file already exists: %1").arg(to), true);
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    const auto fail = [&](sqlite3* db, int rc, bool writing) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        rc = detailedCode(db, rc);
        sqlite3_close_v2(src);
        sqlite3_close_v2(dst);
        if (writing)
            QFile::remove(to);
        throw DbError(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, msg), writing, rc);
    };
    int rc = sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        fail(src, rc, false);
    sqlite3_busy_timeout(src, 5000);
    rc = sqlite3_open_v2(to.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                         nullptr);
    if (rc != SQLITE_OK)
        fail(dst, rc, true);
    // The copy needs no journal: a copy that fails is removed whole. Without one, a failure
    // (a full disk) leaves no journal of the copy behind either.
    rc = sqlite3_exec(dst, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(dst, rc, true);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        fail(dst, SQLITE_ERROR, true);
    rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        fail(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? src : dst, rc, true);
    sqlite3_close_v2(src);
    src = nullptr;
    if (sqlite3_close(dst) != SQLITE_OK)
        fail(nullptr, SQLITE_IOERR, true);
}

int Connection::insertRowsFrom(Connection& source, const QString& selectSql,
                               const QVariantList& params, const QString& insertSql)
{
    Statement select(source.m_db, selectSql, params);
    const int columns = select.columnCount();
    sqlite3_stmt* insert = nullptr;
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    const QByteArray utf8 = insertSql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &insert, nullptr); rc != SQLITE_OK)
        throw DbError(QStringLiteral("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), insertSql), true, rc);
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
        for (int i = 0; i < columns; ++i)
            if (sqlite3_bind_value(insert, i + 1, select.value(i)) != SQLITE_OK)
                fail(m_db);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail(m_db);
        sqlite3_reset(insert);
        ++copied;
    }
    sqlite3_finalize(insert);
    return copied;
}

void Connection::dropTable(const QString& table)
{
    requireIdentifier(table);
    execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(table)));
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
        throw DbError(e.message(), true, e.extendedCode());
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
    std::optional<Statement> st;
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
