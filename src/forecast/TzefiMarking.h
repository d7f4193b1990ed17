#pragma once
// Marking a line as a forecast line: what an answer of the forecast dialog changes in the line
// (its forecast flag and its relate value, 99 = imported transactions are subtracted from it
// automatically) and which statements carry the change to the lines table. Plain logic.
//
//   S1  the line becomes a forecast line               IndTzefi = 1
//   S2  ... with automatic subtraction (relate not 99)  relate = 99 (also replaces -1)
//   S3  a forecast line keeps its mark, loses 99        relate = 0 (only when it was 99)
//   S4  the line stops being a forecast line            IndTzefi = 0, relate = 0
#include <QList>
#include <QString>

namespace forecast {

enum class TzefiStatement { S1, S2, S3, S4 };

struct TzefiAnswer {
    bool isTzefi = false;        // "שורת צפי" ticked
    bool autoSubtract = false;   // "הורדה אוטומטית ..." ticked (read only with the first)
};

struct TzefiChange {
    bool isTzefi = false;
    qint16 relate = 0;
    QList<TzefiStatement> statements;   // in the order they are sent; empty: nothing changes
};

TzefiChange planTzefiMark(bool isTzefi, qint16 relate, const TzefiAnswer& answer);

// The statement's text for a lines table (checked against the fixed names); the line's id is
// its one bound value.
QString tzefiStatementSql(TzefiStatement statement, const QString& table);

} // namespace forecast
