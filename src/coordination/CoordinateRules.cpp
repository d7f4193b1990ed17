/*
 * Answers the coordination's questions from plain values, without touching the window, the
 * database or any shared state, so each result depends on the arguments alone. coordinateRefusal
 * puts into words the case that coordinateCase finds, and isInvoiceKind searches the list that
 * invoiceKinds makes.
 */
#include "coordination/CoordinateRules.h"

#include <cmath>

namespace coordination {

CoordinateCase coordinateCase(int m, int b)
{
    // The zero tests come first: with nothing marked on either side the case is NoLines, and
    // coordinateRefusal reads b to name both lacks.
    if (m == 0)
        return CoordinateCase::NoLines;
    if (b == 0)
        return CoordinateCase::NoBankRows;
    if (m == 1)
        return b == 1 ? CoordinateCase::OneToOne : CoordinateCase::OneToMany;
    return b == 1 ? CoordinateCase::ManyToOne : CoordinateCase::ManyToMany;
}

QString coordinateRefusal(CoordinateCase c, int b)
{
    switch (c) {
    case CoordinateCase::NoLines: {
        QString t = QStringLiteral("יש לבחור לפחות שורה אחת בדונמר");
        if (b == 0)
            t += QStringLiteral(" ולפחות שורה אחת בבנק");
        return t + QStringLiteral("\r\n(לבחירת שורה לצורך התאמה יש ללחוץ על המשבצת הורודה)");
    }
    case CoordinateCase::NoBankRows:
        return QStringLiteral("יש לבחור לפחות שורה אחת בבנק");
    case CoordinateCase::ManyToMany:
        return QStringLiteral("לא ניתן להתאים שורות מרובות בדונמר לשורות מרובות בבנק");
    default:
        return {};
    }
}

qint64 manyToOneDifference(double bankIn, double bankOut, qint64 linesIn, qint64 linesOut)
{
    // Bank income 100.00 against income lines of 9990 agorot gives 10; the same gap on the expense
    // side gives -10.
    return (toAgorot(bankIn) - linesIn) - (toAgorot(bankOut) - linesOut);
}

FinalVerdict finalVerdict(double d)
{
    // The bounds leave a narrow band for floating-point error: 100.01 - 100.00 comes out slightly
    // above 0.01 and is still a RoundingLine, while 0.005 agrees and 0.02 differs.
    const double a = std::fabs(d);
    if (a > 0.01000001)
        return FinalVerdict::Differ;
    if (a <= 0.00999999)
        return FinalVerdict::Agree;
    return FinalVerdict::RoundingLine;
}

TargetDateVerdict targetDateVerdict(const QDate& d, const QDate& ipusDate, const QDate& today)
{
    if (d <= ipusDate)
        return TargetDateVerdict::NotAfterReset;
    if (d < today)
        return TargetDateVerdict::Accepted;
    return TargetDateVerdict::NotBeforeToday;
}

bool isInvoiceKind(const QString& invoiceCategs, const QString& kindId)
{
    // Whole ids only: "+1,-2," holds +1 but not +11.
    return invoiceKinds(invoiceCategs).contains(kindId.trimmed());
}

QStringList invoiceKinds(const QString& invoiceCategs)
{
    QStringList out;
    for (const QString& part : invoiceCategs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (!id.isEmpty())
            out << id;
    }
    return out;
}

} // namespace coordination
