#pragma once
// Which selected lines go to the target file, and with which kind and type there. Plain logic:
// the kind dialog is reached through a callback.
#include "consolidation/TransferFiles.h"
#include "consolidation/TransferWrite.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace consolidation {

// One selected line of the open file.
struct MoveCandidate {
    qint64 id = 0;
    QString kind;        // stored form
    QDate date;
    QString typeName;
    double out = 0;
    bool coordinated = false;   // its mark cell shows "v"
};

struct MoveOrCopyPlan {
    QVector<PlannedMove> lines;
    bool typeReplaced = false;   // a line got the target's default type
    int skippedByReset = 0;      // lines on or before a reset date
    int skippedCoordinated = 0;  // coordinated lines a move left: each stays where its bank row is
    int skippedByKind = 0;       // lines whose kind the target lacks and the user chose none for
    QStringList skippedKinds;    // those kinds, stored form, in the order they were asked
};

// The kind the target file gets for a source kind it lacks (stored form, same sign), or nothing
// when the user cancelled.
using ChooseKind = std::function<std::optional<QString>(const QString& sourceKind)>;

// A move leaves coordinated lines where they are (moving one would break its match with a bank
// row); a copy takes them, unmatched in the target. Moving leaves out lines on or before either
// reset date, copying those on or before the target's. A kind the target lacks is asked once
// (chooseKind) and the answer, or its cancellation (the lines of that kind stay behind), holds for
// every later line of that kind. A type the target lacks becomes type 2 for an expense, else type 1.
MoveOrCopyPlan planMoveOrCopy(const QVector<MoveCandidate>& candidates, bool isMove,
                              const QDate& sourceIpusDate, const CashFlowFileLists& target,
                              const ChooseKind& chooseKind);

// The closing message: "3 שורות הועברו", with the note on replaced types and one for each reason
// that kept lines back (the reset dates, coordination, a kind the target lacks, named).
QString moveOrCopyReport(const MoveOrCopyPlan& plan, bool isMove);

} // namespace consolidation
