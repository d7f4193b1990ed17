#pragma once
// Every line is found by its id: a cash-flow file whose lines table is no table with ids (a
// view, a table without the id field) is a file the program cannot read, on every road that
// opens one. Every new line is given its id by the program, chosen here, and is found again by
// it: SQLite's row number is no line's id where a file declares the id otherwise than as the
// row number (INT PRIMARY KEY, INTEGER PRIMARY KEY DESC, a plain column).
#include "platform/DbError.h"
#include "platform/SqlIdentifier.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace platform {
class Connection;
}

namespace model {

// Throws the DbError SQLite gives (SQLITE_ERROR: a file that does not fit) when the lines table
// cannot be read with its ids; reads none of the lines.
void requireLinesWithIds(platform::Connection& cn, const platform::TableName& table = QStringLiteral("dunmar"));

// What keeps the lines of a table from being found by their ids alone, and from being given new
// ids beside them: an id that is no whole number (a text, a real, a blob, none), one that is a
// whole number beyond 64 bits (1e19, kept as a real), or an id that two lines or more have.
struct LineIdsFault {
    platform::DbFailure failure;   // LineIdsNotWhole, LineIdsTooLarge or LineIdTwice
    qint64 notWhole = 0;           // LineIdsNotWhole, LineIdsTooLarge: how many lines
    qint64 twice = 0;              // LineIdTwice: an id that more than one line has
};
// Nothing for a table whose every line has a whole-number id of its own.
std::optional<LineIdsFault> lineIdsFault(platform::Connection& cn, const platform::TableName& table);
// Throws DbError (the fault's failure, while writing) for a table that has such a fault; the
// trace's text names the table and the count or the id.
void requireOwnLineIds(platform::Connection& cn, const platform::TableName& table);

// The key after the largest one a table holds and the largest it has handed out (SQLite's
// sequence, for a table that numbers its rows itself; 0 for none): one above both, and at least
// 1. Empty when the larger is already the largest whole number of 64 bits: no key is left.
std::optional<qint64> keyAfter(qint64 largestHeld, qint64 largestGiven);

// The key a new row of `table` is given in its column `key`: keyAfter the table's largest key
// and its sequence (the sequence of the table's schema, main without one). Throws DbError
// (LineIdsUsedUp) when no key is left, and (LineIdsNotWhole) when the largest key is no whole
// number of 64 bits (a text sorts above every number; LineIdsTooLarge for a whole number beyond
// them): no key can then be chosen that no row has. Either before anything is written.
qint64 nextKey(platform::Connection& cn, const platform::TableName& table, const QString& key);
// The id of a new line of `table` ("dunmar", its working copy, the lines of an attached file).
inline qint64 nextLineId(platform::Connection& cn, const platform::TableName& table)
{
    return nextKey(cn, table, QStringLiteral("id"));
}

// The ids of new lines that one transaction writes one after another into `table`, where nothing
// else adds lines meanwhile: the first as nextLineId gives it, read when it is first asked for,
// each next one above the last. Past the largest whole number of 64 bits it throws as nextLineId
// does, before the line is written.
class NewLineIds {
public:
    NewLineIds(platform::Connection& cn, platform::TableName table) : m_cn(cn), m_table(std::move(table)) {}
    qint64 next();

private:
    platform::Connection& m_cn;
    platform::TableName m_table;
    std::optional<qint64> m_last;
};

} // namespace model