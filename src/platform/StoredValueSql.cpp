// The SQL functions every connection registers beside agorotsum (platform/AgorotSumSql.h):
// isdate(), isnumeric(), isodate() and agorot(), which give the verdicts and the agorot that the
// readings of stored values give (platform/StoredValues.h, StatementRow).
#include "platform/ConnectionInternals.h"
#include "platform/StoredAmount.h"

#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace platform::detail {

namespace {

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
void sqlIsIsoDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const bool yes = argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT
                     && plainIsoDate(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    sqlite3_result_int(ctx, yes ? 1 : 0);
}

} // namespace

void registerStoredValueFunctions(sqlite3* db)
{
    sqlite3_create_function_v2(db, "isdate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlIsDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "isnumeric", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlIsNumeric, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "isodate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlIsIsoDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "agorot", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqlAgorot, nullptr, nullptr, nullptr);
}

} // namespace platform::detail
