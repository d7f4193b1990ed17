#pragma once
// A recurring transaction and its expansion into dated lines: the dates of the series, the
// amounts after each step's percent change, and the writing of the series (and, when asked, of
// the definition in ConstantLines) into the lines table in one transaction.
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
    double in = 0;
    double out = 0;
    int typeNum = 0;         // GetTypeBigIndex of the type name
    QString memo;            // colour name
    bool isTzefi = false;
    QDate fromDate;
    QDate toDate;
    QString jump;            // one of the five step names
    bool endOfMonth = false;
    bool saveInDB = false;
    double changeInPercents = 0;
};

struct RecurringLine {
    QDate date;
    double in = 0;
    double out = 0;
};

// Months of a step name ("חודש" 1, "חודשיים" 2, "רבעון" 3), days of the others ("יום" 1,
// "שבוע" 7); false for an unknown name.
bool jumpStep(const QString& jump, int* months, int* days);

// The lines of the series, in date order; nothing when the step name is unknown.
// Step k is dated fromDate + k steps, months counted from fromDate (clamped to the month's last
// day), so a series from 31 January keeps the 31st where the month has one. Under endOfMonth a
// line is dated the 1st of the month after its step date; otherwise a Saturday moves to the
// Sunday after it. A line dated after toDate ends the series. The amounts change by the percent
// after every step, compounding: line k's amount is the entered amount times (1 + percent / 100)
// to the k-th power, worked out anew for each line (never from the line before) and written as
// the file keeps it (model::writtenAmount), unrounded: 1.00 at 0.5 percent writes 1.005 on the
// second line, which shows 1.01.
std::optional<QVector<RecurringLine>> recurringLines(const RecurringDefinition& def);

// A series longer than this is written only after the user agreed to its length (a mistyped end
// year would otherwise write hundreds of thousands of lines).
constexpr int recurringLinesWithoutAsking = 500;

// The question put before a series of more than recurringLinesWithoutAsking lines.
QString manyRecurringLinesQuestion(qsizetype lines);

// Writes the series into `table` (a lines table name from the program's fixed list), and the
// definition into ConstantLines first when saveInDB is set, all in one transaction: a failure
// throws platform::DbError and leaves nothing written. Returns the definition's number (the
// inserted row's id), or 0 when the definition is not saved. An unknown step name writes
// nothing and returns nothing.
std::optional<qint64> writeRecurringLines(platform::Connection& cn, const QString& table,
                                          const RecurringDefinition& def);

} // namespace forecast
