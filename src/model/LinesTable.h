#pragma once
// Every line is found by its id: a cash-flow file whose lines table is no table with ids (a
// view, a table without the id field) is a file the program cannot read, on every road that
// opens one.
#include <QString>

namespace platform {
class Connection;
}

namespace maingrid {

// Throws the DbError SQLite gives (SQLITE_ERROR: a file that does not fit) when the lines table
// cannot be read with its ids; reads none of the lines.
void requireLinesWithIds(platform::Connection& cn, const QString& table = QStringLiteral("dunmar"));

} // namespace maingrid
