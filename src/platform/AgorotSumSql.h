#pragma once
// The SQL aggregate agorotsum(x) that every connection registers: the sum of whole numbers of
// agorot (what agorot() gives; NULLs are skipped) that cannot overflow, since SQLite's own sum()
// stops with "integer overflow" past 64 bits. It gives an integer while the sum fits 64 bits,
// the sum's decimal digits as text when it passes them (model::AgorotSum::fromSql reads
// both), the text "beyond" past 128 bits, and NULL when it summed nothing.
struct sqlite3;

namespace platform {

void registerAgorotSum(sqlite3* db);

} // namespace platform
