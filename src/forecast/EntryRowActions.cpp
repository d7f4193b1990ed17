/*
 * Moves entries between the fields, the line record and the rules of EntryFieldRules.
 * entryFieldEvent turns focus changes and double clicks into calls of the callbacks it is handed.
 * The leave functions then read the field's text, have it checked against the line record, and
 * write back the text to show or refuse through refuseEntry. The record is changed before the
 * widgets, so the fields are filled from it. EditedFields stands beside this and remembers which
 * fields hold a change by the user.
 */
#include "forecast/EntryRowActions.h"

#include "forecast/TypeAheadField.h"
#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/Money.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

namespace forecast {

void EditedFields::watch(QLineEdit* field)
{
    // textEdited is not emitted by setText, so texts the program writes leave no mark. The
    // connection ends with the field, but it holds this object's address, so the object must live
    // as long as the field can be edited.
    QObject::connect(field, &QLineEdit::textEdited, field, [this, field] { m_edited.insert(field); });
}

void bindTypeField(TypeAheadField* field, const model::ClassificationModel& types, const lineRecord& line)
{
    // Both references are kept and read at each listing, so the list follows the line's present
    // side; types and line must outlive the field's use of this function.
    field->itemsFor = [&types, &line](const QString& shown, int* preselected) {
        bool income = line.out == 0;
        *preselected = 0;
        if (!shown.isEmpty()) {
            // The sign gives the side, the size the place counted from 1: an index of -3 lists the
            // expense types and preselects row 2.
            const int index = model::getTypeIndex(types, shown);
            income = index >= 0;
            *preselected = std::abs(index) - 1;
        }
        QStringList items;
        // The order of types.types must be kept here, because the preselected row is a position in
        // this filtered list.
        for (const typeRecord& t : types.types)
            if (t.isIncome == income)
                items << t.TypeName + QStringLiteral("      (") + t.CategoryName + QLatin1Char(')');
        return items;
    };
    field->trimItem = model::TrimType;
    field->isAllowed = [&types](const QString& v) {
        return model::GetTypeBigIndex(types, v) != model::notFoundIndex;
    };
    field->refusedMessage = QStringLiteral("הסוג שמילאת אינו חוקי");
}

bool entryFieldEvent(const EntryRow& row, QLineEdit* field, QEvent* event,
                     const std::function<void(QLineEdit*)>& leave, const std::function<void()>& pickKind,
                     const std::function<void(QLineEdit*)>& calculate)
{
    if (!field)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Deferred until the event in hand is done: a mouse press that gave the focus sets the
        // cursor afterwards and would drop a selection made now.
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a context menu is no leaving; without this test
        // the check, and perhaps its message, would run while the user is still at the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QTimer::singleShot(0, row.dialog, [field, leave] {
                // By now the focus may be back in this field, and then nothing was left. The
                // callback is captured by copy, since the caller's reference may be gone when the
                // timer fires, and the dialog as context drops a pending call when it is
                // destroyed.
                if (!field->hasFocus())
                    leave(field);
            });
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (field == row.kind) {
            pickKind();
            return true;
        }
        if (field == row.in || field == row.out) {
            calculate(field);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void refuseEntry(QWidget* dialog, const QString& message, QWidget* focus)
{
    platform::msgBox(message, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("שגיאה"), false, dialog);
    if (focus)
        focus->setFocus();
}

bool leaveAmountField(const EntryContext& ctx, const EntryRow& row, QLineEdit* field, lineRecord& line,
                      AmountLeave* result)
{
    // A field other than row.in counts as the expense, so the caller must pass one of the two
    // amount fields.
    const AmountSide side = field == row.in ? AmountSide::Income : AmountSide::Expense;
    const AmountLeave r = leaveAmount(ctx, side, field->text(), line);
    // Handed over before the refusal is handled, so the caller gets the reason of a refused amount
    // too.
    if (result)
        *result = r;
    if (!r.accepted) {
        refuseEntry(row.dialog, r.refusal, field);
        return false;
    }
    field->setText(r.fieldText);
    if (r.sideChanged) {
        (field == row.in ? row.out : row.in)->setText(r.otherText);
        // A line with no kind yet leaves the kind field's text alone, while the type is shown in
        // either case.
        if (!line.kind.isEmpty())
            row.kind->setText(line.kind);
        row.type->setBound(line.Type);
    }
    return true;
}

bool leaveKindField(const EntryContext& ctx, const EntryRow& row, lineRecord& line)
{
    const KindLeave r = leaveKind(ctx, row.kind->text(), line);
    // Written before the refusal is looked at, so a refused field also shows the text the rules
    // chose when the focus returns to it.
    row.kind->setText(r.fieldText);
    if (r.refused)
        refuseEntry(row.dialog, kindNotInListMessage, row.kind);
    return !r.refused;
}

bool leaveDateField(QWidget* dialog, QLineEdit* field, QDate& value, const QString& message,
                    const std::function<bool(const QDate&)>& declined)
{
    const QDateTime parsed = parseEntryDate(field->text());
    if (parsed.isValid()) {
        // A declined date counts as handled: the stored value stays, the field shows it again and
        // the focus is free to move on.
        if (declined && declined(parsed.date())) {
            field->setText(value == emptyDate ? QString() : formatEntryDate(QDateTime(value, QTime(0, 0))));
            return true;
        }
        // The value holds the date alone; a time of day typed after it lives on only in the
        // field's text.
        value = parsed.date();
        field->setText(formatEntryDate(parsed));
        return true;
    }
    if (!field->text().trimmed().isEmpty()) {
        refuseEntry(dialog, message, field);
        return false;
    }
    // Only a blank text gets here. A value that was emptyDate stays so, and the field stays blank.
    if (value != emptyDate) {
        value = platform::clock::today();
        field->setText(formatEntryDate(QDateTime(value, QTime(0, 0))));
    }
    return true;
}

void pickKindInto(const PickKindProc& pick, const EntryRow& row, lineRecord& line)
{
    if (!pick)
        return;
    // Read once, so after a conflict the picker starts again from the field's text and not from
    // the refused choice. Cancelling leaves line and field as they were.
    const QString kindText = row.kind->text();
    for (;;) {
        const std::optional<QString> k = pick(kindText);
        if (!k)
            return;
        const QString conflict = pickedKindConflict(*k, line);
        if (conflict.isEmpty()) {
            line.kind = *k;
            row.kind->setText(*k);
            return;
        }
        refuseEntry(row.dialog, conflict, nullptr);   // then the picker opens again
    }
}

bool calculateInto(const CalculatorProc& calculator, EntryDialog dialog, QLineEdit* field, EditedFields& edited)
{
    if (!calculator)
        return false;
    const bool figures = dialog == EntryDialog::Recurring;
    const QString text = field->text();
    const auto result = calculator(figures ? model::sumFromText(text) : model::readAmountOrRefusal(text).value);
    if (!result)
        return false;
    field->setText(figures ? figureFieldText(model::plainDecimalOf(*result)) : model::FormatSum(*result));
    // setText gives no textEdited, so the mark is set by hand; without it OK would pass over the
    // calculated amount.
    edited.markEdited(field);
    return true;
}

} // namespace forecast
