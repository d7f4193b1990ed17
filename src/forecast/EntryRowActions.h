#pragma once
// What the line dialogs' entry fields do with their widgets when they are left or double
// clicked: the checks of EntryFieldRules applied to the fields, the refusal message with the
// focus back, the kind picker with its sign check and the calculator behind an amount.
#include "forecast/EntryFieldRules.h"
#include "model/ClassificationModel.h"
#include "model/LineRecord.h"

#include <QDate>
#include <QSet>

#include <functional>
#include <optional>

class QEvent;
class QLineEdit;
class QWidget;

namespace forecast {

class TypeAheadField;

// The type field lists the types of the line's side (the side of the shown type when there is
// one, else income unless the line has an expense) and allows only the model's type names.
void bindTypeField(TypeAheadField* field, const model::ClassificationModel& types, const lineRecord& line);

// The fields the user edited since each was last left with success (a key, a paste, a cut:
// QLineEdit::textEdited, or the calculator's result), whatever their text now: OK checks again
// only those, so that checking an amount again does not redo its side effects (a kind's sign set
// by hand after the amount stays as set, and is then checked), and a field left without an edit
// keeps what it read before, even where it shows the same text a new edit would give. The
// program's own texts (the other amount's 0.00, the kind's new sign) are no edits: the dialog's
// fields start empty, and what the program writes into them it has stored already.
class EditedFields {
public:
    void watch(QLineEdit* field);
    bool edited(const QLineEdit* field) const { return m_edited.contains(field); }
    void markEdited(const QLineEdit* field) { m_edited.insert(field); }   // a change by the calculator
    void settled(const QLineEdit* field) { m_edited.remove(field); }

private:
    QSet<const QLineEdit*> m_edited;
};

// The fields of the row that one field's leaving may rewrite.
struct EntryRow {
    QWidget* dialog = nullptr;
    QLineEdit* kind = nullptr;
    QLineEdit* in = nullptr;
    QLineEdit* out = nullptr;
    TypeAheadField* type = nullptr;
};

// The focus and mouse events that every entry field handles alike: entering selects the whole
// text; leaving for another control of the dialog runs leave once the focus has settled; a
// double click opens the kind picker on the kind field and the calculator on an amount field.
// True when the event was taken.
bool entryFieldEvent(const EntryRow& row, QLineEdit* field, QEvent* event,
                     const std::function<void(QLineEdit*)>& leave, const std::function<void()>& pickKind,
                     const std::function<void(QLineEdit*)>& calculate);

// The field's message ("שגיאה", exclamation icon); the focus goes back to focus when given.
void refuseEntry(QWidget* dialog, const QString& message, QWidget* focus);

// Leaving the income or expense field; false when its text was refused. What the leaving did
// goes to `result` when given.
bool leaveAmountField(const EntryContext& ctx, const EntryRow& row, QLineEdit* field, lineRecord& line,
                      AmountLeave* result = nullptr);
// Leaving the kind field; false when its text was refused.
bool leaveKindField(const EntryContext& ctx, const EntryRow& row, lineRecord& line);

// Leaving a date field: a date is taken (unless declined says no to it: the text goes back to
// the value, blank for emptyDate), other text is refused with message, a cleared field that
// held a date gets today's date. False when refused.
bool leaveDateField(QWidget* dialog, QLineEdit* field, QDate& value, const QString& message,
                    const std::function<bool(const QDate&)>& declined = {});

// The kind picker, opened again while the chosen kind's sign conflicts with the amounts.
using PickKindProc = std::function<std::optional<QString>(const QString& kindText)>;
void pickKindInto(const PickKindProc& pick, const EntryRow& row, lineRecord& line);

// The calculator on an amount field, starting from the field's number; its result replaces the
// field's text, which the field reads when it is left, and the field counts as edited. The
// recurring dialog keeps every digit, of the number it starts from and of the result, as of a
// number typed (figureFieldText); the add-line dialog starts from the agorot and writes them
// (FormatSum). True when there was a result.
using CalculatorProc = std::function<std::optional<double>(double start)>;
bool calculateInto(const CalculatorProc& calculator, EntryDialog dialog, QLineEdit* field, EditedFields& edited);

} // namespace forecast
