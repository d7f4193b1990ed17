#pragma once
// The checks the line dialogs' entry fields make when they are left: amounts (with the side
// they decide: the other amount, the kind's sign and the type), the kind and the kind picker's
// sign check. Plain functions over the dialog's line record.
#include "model/LineRecord.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace forecast {

// The two dialogs that carry the entry row differ in a few rules.
enum class EntryDialog { Recurring, AddLine };
enum class AmountSide { Income, Expense };

struct EntryContext {
    EntryDialog dialog = EntryDialog::Recurring;
    // +k for an income type, -k for an expense type, 999 for an unknown or empty name.
    std::function<int(const QString&)> typeIndex;
    // Is the kind one of the dialog's kinds (exact comparison)?
    std::function<bool(const QString&)> isKind;
    QString defaultIncomeType;   // recurring: the open file's type 1; add-line: the target file's
    QString defaultExpenseType;
};

// Messages of the fields ("שגיאה", exclamation icon).
QString amountMessage(AmountSide side);
inline const QString kindNotInListMessage = QStringLiteral("הערך בסיווג אינו תואם את הרשימה");
inline const QString incomeKindOnExpenseMessage = QStringLiteral("סיווג חיובי אינו יכול להשתייך להוצאה");
inline const QString expenseKindOnIncomeMessage = QStringLiteral("סיווג שלילי אינו יכול להשתייך להכנסה");

// What leaving an amount field did. When !accepted the field keeps its text, the stored
// amount its old value and `refusal` says why (amountMessage, or an amount above the largest
// kept). Otherwise fieldText is the field's new text; when sideChanged the other amount field
// shows otherText and the kind and type fields show line.kind and line.Type. The typed amount is
// read from its decimal digits into whole agorot. The recurring dialog grows its series from the
// number typed itself (figure): its field shows every digit of it (model::FormatFigure), and a
// number that is not zero decides the side though it rounds to no agora (0.004); the add-line
// dialog writes the line's agorot, and shows them.
struct AmountLeave {
    bool accepted = true;
    QString refusal;
    QString fieldText;
    QString figure;   // the number typed, in plain decimal (model::plainDecimalText); "" when empty
    bool sideChanged = false;
    QString otherText;
};
AmountLeave leaveAmount(const EntryContext& ctx, AmountSide side, const QString& text, lineRecord& line);

// The add-line dialog's OK with an amount typed that came to no agora ("0", "0.004": the field
// shows 0.00) and no amount on the line: the side whose field holds it, to be refused with
// zeroAmountMessage. When both fields hold one (an amount typed, then the other side's 0.00 left
// by it typed over with 0), the side the kind's sign names. Nothing when the line has an amount,
// or when no amount was typed at all (such a line is written with both amounts 0).
std::optional<AmountSide> zeroAmountSide(const QString& inText, const QString& outText,
                                         const QString& kindText, const lineRecord& line);
QString zeroAmountMessage(AmountSide side);

// The text the recurring dialog's amount and percent fields show for a number typed (plain
// decimal): every digit of it in the grid's form (model::FormatFigure), drawn as the grid draws
// it: a negative one from right to left (model::rightToLeftText), its minus on the left. Empty
// for an empty figure.
QString figureFieldText(const QString& figure);

// Leaving the kind field: the text the field shows afterwards, and whether it was refused
// (kindNotInListMessage, focus back, line.kind unchanged).
struct KindLeave {
    bool refused = false;
    QString fieldText;
};
KindLeave leaveKind(const EntryContext& ctx, const QString& text, lineRecord& line);

// The picker's sign check of a chosen kind (stored form): the message to show before the
// picker opens again, or an empty text when the kind fits the stored amounts.
QString pickedKindConflict(const QString& kind, const lineRecord& line);

} // namespace forecast

namespace forecast {

// Dates of the entry fields: the date read as every date field reads it (parseCellDate), a time
// of day may follow; written dd/mm/yyyy whatever the system's locale, and the time when there is
// one. An invalid QDateTime when the text is no date.
QDateTime parseEntryDate(const QString& text);
QString formatEntryDate(const QDateTime& value);

} // namespace forecast
