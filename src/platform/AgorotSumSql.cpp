/*
 * Sums 64-bit integers in 128 bits for SQL. SQLite calls the step for each row of a group and the
 * final function once at its end; the two share nothing but the aggregate context.
 */
#include "platform/AgorotSumSql.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace platform {

namespace {

// SQLite's aggregate context is aligned to 8 bytes only: the 128-bit sum is kept as bytes and
// copied in and out.
struct WideSumState {
    unsigned char sum[sizeof(__int128)];
    bool any;
    bool beyond;
};

__int128 sumOf(const WideSumState& state)
{
    __int128 sum;
    std::memcpy(&sum, state.sum, sizeof sum);
    return sum;
}

void agorotSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // SQLite zero-fills the context when it is first asked for, so the sum starts at 0 with both
    // flags false.
    auto* state = static_cast<WideSumState*>(sqlite3_aggregate_context(ctx, sizeof(WideSumState)));
    if (!state || argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    state->any = true;
    __int128 sum = sumOf(*state);
    // Once set, beyond stays set, even if later values would bring the sum back into range.
    if (__builtin_add_overflow(sum, __int128(sqlite3_value_int64(argv[0])), &sum))
        state->beyond = true;
    std::memcpy(state->sum, &sum, sizeof sum);
}

void agorotSumFinal(sqlite3_context* ctx)
{
    // Size 0 allocates nothing: a group without rows gives null here.
    auto* state = static_cast<WideSumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->any) {
        sqlite3_result_null(ctx);
        return;
    }
    if (state->beyond) {
        sqlite3_result_text(ctx, "beyond", -1, SQLITE_STATIC);
        return;
    }
    const __int128 sum = sumOf(*state);
    // One past the largest, 9223372036854775808, already goes on to the digits.
    if (sum >= INT64_MIN && sum <= INT64_MAX) {
        sqlite3_result_int64(ctx, sqlite3_int64(sum));
        return;
    }
    // Negated as unsigned, because the smallest __int128 has no positive counterpart.
    unsigned __int128 size = sum < 0 ? (unsigned __int128)0 - (unsigned __int128)sum : (unsigned __int128)sum;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(size % 10)));
        size /= 10;
    } while (size != 0);
    if (sum < 0)
        digits.insert(digits.begin(), '-');
    // SQLITE_TRANSIENT makes SQLite copy the digits, which die with this function.
    sqlite3_result_text(ctx, digits.c_str(), int(digits.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerAgorotSum(sqlite3* db)
{
    sqlite3_create_function_v2(db, "agorotsum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               agorotSumStep, agorotSumFinal, nullptr);
}

} // namespace platform
