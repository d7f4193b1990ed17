/*
 * Holds the rules applied when a field of an entry dialog is left, without touching widgets. The
 * leave functions change the lineRecord and return the text to show or a refusal, leaving display
 * to the caller. Income and expense exclude each other, and the sign of the kind and the type
 * follow the side that holds a nonzero amount. Separate functions find amounts that came to zero,
 * detect a picked kind on the wrong side, and convert dates to and from text.
 */
#include "forecast/EntryFieldRules.h"

#include "model/AmountText.h"
#include "model/CellRules.h"
#include "model/Formats.h"
#include "model/Money.h"

namespace forecast {

QString amountMessage(AmountSide side)
{
    return side == AmountSide::Income ? QStringLiteral("המספר בשדה ההכנסה אינו חוקי")
                                      : QStringLiteral("המספר בשדה ההוצאה אינו חוקי");
}

AmountLeave leaveAmount(const EntryContext& ctx, AmountSide side, const QString& text, lineRecord& line)
{
    const bool income = side == AmountSide::Income;
    double& own = income ? line.In : line.out;
    double& other = income ? line.out : line.In;
    AmountLeave r;
    r.fieldText = text;
    // Emptying a field zeroes only its own side; the other amount, the kind and the type stay.
    if (text.trimmed().isEmpty()) {
        own = 0;
        return r;
    }
    const model::AmountReading typed = model::readAmountOrRefusal(
        text, amountMessage(side), income ? QStringLiteral("בשדה ההכנסה") : QStringLiteral("בשדה ההוצאה"));
    // A refused text leaves the line unchanged.
    if (!typed.accepted()) {
        r.accepted = false;
        r.refusal = typed.refusal;
        return r;
    }
    const double v = typed.value;
    own = v;
    r.figure = model::plainDecimalText(text).value_or(QString());
    const bool recurring = ctx.dialog == EntryDialog::Recurring;
    r.fieldText = recurring ? figureFieldText(r.figure) : model::FormatSum(v);
    // A typed zero does not claim the line: with an expense of 50, entering 0 as income keeps the
    // expense, kind and type. Recurring tests the decimal text instead of the double.
    if (recurring ? model::plainDecimalIsZero(r.figure) : v == 0)
        return r;
    r.sideChanged = true;
    other = 0;
    r.otherText = model::FormatSum(0);
    const QChar sign = income ? QLatin1Char('+') : QLatin1Char('-');
    // Only the sign is replaced: "-12" becomes "+12" when an income is entered. An empty kind gets
    // "+0" or "-0" in the AddLine dialog and stays empty elsewhere.
    if (!line.kind.isEmpty())
        line.kind = sign + line.kind.mid(1);
    else if (ctx.dialog == EntryDialog::AddLine)
        line.kind = QString(sign) + QLatin1Char('0');
    // Negative indexes are expense types, the rest income. Without a lookup, 999 makes the type
    // count as income.
    const int index = ctx.typeIndex ? ctx.typeIndex(line.Type) : 999;
    if (recurring) {
        // an income line keeps an income type, an unknown or an empty name; an expense line
        // keeps only an expense type
        if (income && index < 0)
            line.Type = ctx.defaultIncomeType;
        else if (!income && index >= 0)
            line.Type = ctx.defaultExpenseType;
    } else {
        // Stricter than Recurring: an empty type name is replaced on an income line too.
        const bool fits = !line.Type.isEmpty() && (income ? index >= 0 : index < 0);
        if (!fits)
            line.Type = income ? ctx.defaultIncomeType : ctx.defaultExpenseType;
    }
    return r;
}

std::optional<AmountSide> zeroAmountSide(const QString& inText, const QString& outText,
                                         const QString& kindText, const lineRecord& line)
{
    // One nonzero amount is enough for the line, whatever the other field says.
    if (line.In != 0 || line.out != 0)
        return std::nullopt;
    const bool inTyped = !inText.trimmed().isEmpty();
    const bool outTyped = !outText.trimmed().isEmpty();
    // Both fields hold text but neither gave an amount, so the sign of the kind decides; without a
    // minus it is income.
    if (inTyped && outTyped)
        return kindText.startsWith(QLatin1Char('-')) ? AmountSide::Expense : AmountSide::Income;
    if (inTyped)
        return AmountSide::Income;
    if (outTyped)
        return AmountSide::Expense;
    return std::nullopt;
}

QString zeroAmountMessage(AmountSide side)
{
    return QStringLiteral("הסכום ")
           + (side == AmountSide::Income ? QStringLiteral("בשדה ההכנסה") : QStringLiteral("בשדה ההוצאה"))
           + QStringLiteral(" הוא ") + model::ltrText(model::FormatSum(0))
           + QStringLiteral(" לאחר עיגול לאגורות, ואין בשורה סכום אחר: יש להקליד סכום של אגורה אחת לפחות, או לרוקן את השדה");
}

QString figureFieldText(const QString& figure)
{
    // a figure without a minus reads the same in either direction, and is left to right
    const QString shown = model::FormatFigure(figure);
    return shown.endsWith(QLatin1Char('-')) ? model::rightToLeftText(shown) : shown;
}

KindLeave leaveKind(const EntryContext& ctx, const QString& text, lineRecord& line)
{
    QString t = text;
    // A line with no income gets "-0", even when its expense is zero as well.
    if (t.isEmpty() && !line.kind.isEmpty())
        t = line.In == 0 ? QStringLiteral("-0") : QStringLiteral("+0");
    bool isNumber = false;
    // Unsigned numbers get a plus. Recurring takes any number, so "12" becomes "+12"; the other
    // dialogs take a single digit only, so "5" becomes "+5" and "12" stays as typed.
    if (ctx.dialog == EntryDialog::Recurring) {
        if (!t.contains(QLatin1Char('-')) && !t.contains(QLatin1Char('+'))) {
            t.trimmed().toDouble(&isNumber);
        }
    } else {
        isNumber = t.size() == 1 && t.at(0).isDigit();
    }
    if (isNumber)
        t = QLatin1Char('+') + t;
    KindLeave r;
    r.fieldText = t;
    // On refusal the line keeps its former kind while fieldText carries the rejected one. Blank
    // text that is no kind changes nothing and is not refused. Without an isKind lookup, all
    // nonblank text is refused.
    if (ctx.isKind && ctx.isKind(t))
        line.kind = t;
    else if (!t.trimmed().isEmpty())
        r.refused = true;
    return r;
}

QString pickedKindConflict(const QString& kind, const lineRecord& line)
{
    if (kind.startsWith(QLatin1Char('+')) && line.out > 0)
        return incomeKindOnExpenseMessage;
    if (kind.startsWith(QLatin1Char('-')) && line.In > 0)
        return expenseKindOnIncomeMessage;
    return {};
}

} // namespace forecast

#include "model/MainRowCells.h"

namespace forecast {

// The date as every date field reads it (parseCellDate: day/month/year whatever the system's
// locale), then a time of day when one follows it.
QDateTime parseEntryDate(const QString& text)
{
    // Collapses runs of blanks, so the first blank separates the date from the time.
    const QString t = text.simplified();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QDate d = model::parseCellDate(blank < 0 ? t : t.left(blank));
    if (!d.isValid())
        return {};
    if (blank < 0)
        return QDateTime(d, QTime(0, 0));
    const QString time = t.mid(blank + 1);
    for (const QString& tf : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime at = QTime::fromString(time, tf);
        if (at.isValid())
            return QDateTime(d, at);
    }
    // Text after the date that is not a time voids the whole entry, rather than being dropped.
    return {};
}

QString formatEntryDate(const QDateTime& value)
{
    QString s = model::shortDateText(value.date());
    // Midnight stands for "no time given", as in parseEntryDate, so a typed 0:00 is shown as the
    // date alone.
    if (value.time() != QTime(0, 0))
        s += QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss"));
    return s;
}

} // namespace forecast
