/*
 * Turns the text typed into a kind, reference, detail or date cell into a value, a verdict or a
 * message, without touching the grid or the database. A kind goes through normaliseKindCell in its
 * shown form, sign last, while judgeKind expects the sign first, so the caller has to turn it
 * round between the two. The other cells take one call each, prepareText or parseCellDate.
 */
#include "model/CellRules.h"

#include "model/Formats.h"

#include <QRegularExpression>

namespace model {

QString newLineAboveRedMessage(bool isNewLine)
{
    return QStringLiteral(".השורה ") + (isNewLine ? QStringLiteral(" החדשה") : QString())
           + QStringLiteral("תהיה לפני שורת האיפוס. עדכון זה עלול לעדכן נתוני היסטוריה");
}

static bool isBareNumber(const QString& t)
{
    // A sign anywhere rules the text out, so "12+" keeps its own sign and "1e-5" is not taken for
    // a bare number.
    if (t.isEmpty() || t.contains(QLatin1Char('-')) || t.contains(QLatin1Char('+')))
        return false;
    bool ok = false;
    t.trimmed().toDouble(&ok);
    return ok;
}

QString normaliseKindCell(const QString& cellText, const lineRecord& line, bool onNewLine)
{
    QString t = cellText;
    if (t.isEmpty() && (!line.kind.isEmpty() || !onNewLine))
        t = FormatKind(line.out == 0 ? QStringLiteral("+0") : QStringLiteral("-0"));
    // "12" becomes "+12" and is then formatted as "12+"; the zero kind filled in above already
    // carries a sign and passes through unchanged.
    if (isBareNumber(t))
        t = FormatKind(QStringLiteral("+") + t);
    return t;
}

KindVerdict judgeKind(const QString& newKind, bool cellWasEmpty, const lineRecord& line,
                      bool onNewLine, bool hasSetAnySumInCurNewLine,
                      const ClassificationModel& model)
{
    // The sign is judged before the list, so a kind that is both on the wrong side and unknown
    // gets the message about its side.
    if (newKind.startsWith(QLatin1Char('+')) && line.out != 0)
        return KindVerdict::PlusOnExpense;
    // On the new line an expense of 0 may only mean that no sum has been entered yet, so a minus
    // kind is let through until one has.
    if (newKind.startsWith(QLatin1Char('-')) && line.out == 0
        && (!onNewLine || hasSetAnySumInCurNewLine))
        return KindVerdict::MinusOnIncome;
    if (!isCategory(model, newKind)) {
        if (cellWasEmpty && onNewLine)
            return KindVerdict::StopSilently;
        return KindVerdict::NotInList;
    }
    return KindVerdict::Accept;
}

QString kindVerdictMessage(KindVerdict v)
{
    switch (v) {
    case KindVerdict::PlusOnExpense: return msgPlusKindOnExpense;
    case KindVerdict::MinusOnIncome: return msgMinusKindOnIncome;
    case KindVerdict::NotInList: return msgKindNotInList;
    default: return {};
    }
}

int textLimit(TextColumn c) { return c == TextColumn::Confirm ? 50 : 100; }

QString tooLongMessage(TextColumn c)
{
    return (c == TextColumn::Confirm ? QStringLiteral("הערך בטור האסמכתא ארוך מדי. האורך המירבי המותר הוא ")
                                     : QStringLiteral("הערך בטור הפירוט ארוך מדי. האורך המירבי המותר הוא "))
           + QString::number(textLimit(c)) + QStringLiteral(" אותיות. הערך יקוצר");
}

TextCommit prepareText(TextColumn c, const QString& typed)
{
    TextCommit t;
    t.cellText = typed;
    // The cut comes before the value is taken, so the cell and the stored value hold the same
    // text: 120 characters of detail become 100 in both.
    if (t.cellText.size() > textLimit(c)) {
        t.cut = true;
        t.cellText = t.cellText.left(textLimit(c));
    }
    t.value = t.cellText.isEmpty() ? QStringLiteral(" ") : t.cellText;
    return t;
}

QDate parseCellDate(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{2}|\\d{4})$"));
    if (auto m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (auto m = dmy.match(t); m.hasMatch()) {
        int y = m.captured(3).toInt();
        // Two-digit years split at 30: 29 is 2029 and 30 is 1930.
        if (m.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
        // The pattern checks only the shape; a day that does not exist, such as 31/2/2024, comes
        // out as an invalid QDate.
        return QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
    }
    return {};
}

} // namespace model
