#pragma once
// What committing an income or expense cell does to a line, worked out without the grid:
// the typed text is read from its decimal digits into whole agorot (halves away from zero), an
// amount above the largest the program keeps is refused, and an
// amount typed on the other side switches the line over (the other amount zeroed, the kind's
// sign turned, the type replaced by the side's default where it belongs to the other side).
// An expense set to 0 on a line without income turns the line into an income line.
#include "model/ClassificationModel.h"
#include "model/LineRecord.h"

#include <QString>

namespace maingrid {

enum class AmountSide { In, Out };

struct AmountPlan {
    enum Verdict {
        NotNumeric,   // refused: "הערך בטור ההכנסה/ההוצאה אינו מספר"
        TooLarge,     // refused: amountTooLargeMessage
        Unchanged,    // the text is FormatSum of the stored amount: nothing written, no question
        Change,       // `after` is the line to store
    };
    Verdict verdict = Unchanged;
    QString cellText;       // FormatSum of the typed value
    double value = 0;       // the typed value, rounded to whole agorot, in shekels (what cellText shows)
    lineRecord after;       // the line after the commit
    bool switched = false;  // the other side was zeroed (and kind/type turned)
    bool becameIncome = false;  // an expense set to 0 on a line without income
    bool kindChanged = false;
    bool typeChanged = false;
};

// `onNewLine`: the line is the unsaved new line at the bottom of the grid.
AmountPlan planAmount(AmountSide side, const QString& text, const lineRecord& line, bool onNewLine,
                      const model::ClassificationModel& model, const QString& defaultInType,
                      const QString& defaultOutType);

// The kind with its sign replaced ("-7" with '+' gives "+7"); an empty kind stays empty.
QString withKindSign(const QString& kind, QChar sign);

// The refusal texts of a non-numeric amount and of one above the largest kept.
QString amountNotNumericMessage(AmountSide side);
QString amountTooLargeMessage(AmountSide side);

} // namespace maingrid
