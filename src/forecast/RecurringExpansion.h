#pragma once
// A recurring transaction and its expansion into dated lines: the dates of the series, the
// amounts after each step's percent change, the check that every amount is one the program
// keeps, and the writing of the series (and, when asked, of the definition in ConstantLines)
// into the lines table in one transaction.
#include "model/AgorotSum.h"
#include "platform/SqlIdentifier.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace platform {
class Connection;
}

namespace forecast {

// One definition as the recurring-transactions dialog hands it over.
struct RecurringDefinition {
    QString kind;            // stored form, sign first
    QString confirm;         // reference, as typed
    QString detail;
    // The amounts and the percent as typed, in plain decimal ("777.777", "-2.5e3"): the series
    // grows from these digits, never from a double near them. Empty (or no such number) is 0.
    QString in;
    QString out;
    QString changeInPercents;
    int typeNum = 0;         // GetTypeBigIndex of the type name
    QString memo;            // colour name
    bool isTzefi = false;
    QDate fromDate;
    QDate toDate;
    QString jump;            // one of the five step names
    bool endOfMonth = false;
    bool saveInDB = false;
};

struct RecurringLine {
    QDate date;
    qint64 inAgorot = 0;
    qint64 outAgorot = 0;
};

// The first line of a series whose amount passes the largest amount kept: its date and that
// amount (beyond when it passes 128 bits of agorot).
struct LinePastBound {
    QDate date;
    model::AgorotSum amount;
};

// A series as it would be written: every line, or, when one passes the largest amount kept, no
// line and the first that does.
struct RecurringSeries {
    QVector<RecurringLine> lines;
    std::optional<LinePastBound> pastBound;
};

// Months of a step name ("חודש" 1, "חודשיים" 2, "רבעון" 3), days of the others ("יום" 1,
// "שבוע" 7); false for an unknown name.
bool jumpStep(const QString& jump, int* months, int* days);

// The lines of the series, in date order; nothing when the step name is unknown.
// Step k is dated fromDate + k steps, months counted from fromDate (clamped to the month's last
// day), so a series from 31 January keeps the 31st where the month has one. Under endOfMonth a
// line is dated the 1st of the month after its step date; otherwise a Saturday moves to the
// Sunday after it. A line dated after toDate ends the series. The amounts change by the percent
// after every step, compounding: line k's amount is the typed amount times
// (1 + percent / 100)^k exactly, rounded once to whole agorot (model::CompoundSeries): 0.015
// at 10 percent gives 0.02, 0.02, 0.02 (0.015, 0.0165, 0.01815). The series ends at the first
// line whose amount passes the largest amount kept, which refuses it.
std::optional<RecurringSeries> recurringLines(const RecurringDefinition& def);

// The refusal of a series with a line past the largest amount kept, naming the line's date and
// amount, for the user to mend the amount, the percent or the dates.
QString pastBoundMessage(const LinePastBound& line);

// A series longer than this is written only after the user agreed to its length (a mistyped end
// year would otherwise write hundreds of thousands of lines).
constexpr int recurringLinesWithoutAsking = 500;

// The question put before a series of more than recurringLinesWithoutAsking lines.
QString manyRecurringLinesQuestion(qsizetype lines);

// Writes the series into `table` (a lines table name from the program's fixed list), and the
// definition into ConstantLines first when saveInDB is set, all in one transaction: a failure
// throws platform::DbError and leaves nothing written. Returns the definition's number (the
// inserted row's id), or 0 when the definition is not saved. A refused series (a line past the
// largest amount kept) writes nothing, not the definition either, and returns nothing.
std::optional<qint64> writeRecurringLines(platform::Connection& cn, const platform::TableName& table,
                                          const RecurringDefinition& def, const RecurringSeries& series);

} // namespace forecast
