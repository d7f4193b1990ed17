#pragma once
// One slot of the comparison: a cash-flow file, opened read-only, with the dates of its lines,
// its period, its credit line, its opening balance and what it classifies by. Plain data and
// functions; the window holds two of them.
#include "reports/ReportData.h"
#include "reports/ReportPeriod.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Connection;
}

namespace compare {

struct CompareSlot {
    QString filePath;
    std::shared_ptr<platform::Connection> cn;   // read-only
    QDate minDate, maxDate;                       // the first and the last line's date
    QDate from, to;                               // the period, both days included
    reports::ReportData data;                     // kinds, types, merged factors, credit
    model::AgorotSum opening;                           // the balance before `from`, in agorot
};

// Opens the file read-only and, when mayRead lets it (the file's password), reads its dates and
// classification; the period becomes the day after the first date to the last date (a file
// whose lines share one date: that date alone). Nothing, with the reason in *error, when the
// file cannot be read or has no dated line; nothing with an empty *error when mayRead refused.
std::optional<CompareSlot> openSlot(const QString& filePath, QString* error,
                                    const std::function<bool(platform::Connection&)>& mayRead = {});

// The slot's name in messages: "ראשון" or "שני".
QString slotName(int slot);

// Moves the period into the file's dates. Returns the warnings of the moves (the start moved
// forward, the end moved back), each naming the slot and the new date.
QStringList fitSlotPeriod(CompareSlot& slot, int index);

// The period as a report range of month columns (the sums add them up).
reports::ReportRange slotRange(const CompareSlot& slot);

// Reads the slot's opening balance for its period (each line converted by its file's factor).
void readOpening(CompareSlot& slot);
// The slot's lines of its period, grouped.
QVector<reports::LineGroup> readSlotLines(const CompareSlot& slot);

} // namespace compare
