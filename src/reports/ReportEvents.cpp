/*
 * Turns the short text a click sends back into a ReportEvent or a ListEvent. Both parsers settle
 * the form of the text first and its ranges after, so the caller gets either an event that passed
 * each check or nullopt.
 */
#include "reports/ReportEvents.h"

#include <QRegularExpression>

namespace reports {

std::optional<ReportEvent> parseReportEvent(const QString& text, int expectedStyle,
                                            const QSet<QString>& knownCodes, int nPeriods)
{
    // Nine digits at most keep toInt within an int, 999999999 being below 2147483647.
    static const QRegularExpression re(QStringLiteral("^([0-9]) ([+-]?[0-9]{1,9}) ([0-9]{1,9}) ([01])$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    ReportEvent e;
    e.style = m.captured(1).toInt();
    e.code = m.captured(2);
    e.period = m.captured(3).toInt();
    e.nonZero = m.captured(4) == QLatin1String("1");
    if (e.style != expectedStyle || !knownCodes.contains(e.code) || e.period < 0 || e.period >= nPeriods)
        return std::nullopt;
    return e;
}

std::optional<ListEvent> parseListEvent(const QString& text, bool typeList, int nItems, int nCategories)
{
    const QString side = typeList ? QStringLiteral("t") : QStringLiteral("k");
    ListEvent e;
    if (text == side + QStringLiteral("ex")) {
        e.kind = ListEvent::Kind::Expenses;
        return e;
    }
    if (text == side + QStringLiteral("in")) {
        e.kind = ListEvent::Kind::Incomes;
        return e;
    }
    static const QRegularExpression re(QStringLiteral("^(knd|typ|ctg)([0-9]{1,9})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString prefix = m.captured(1);
    e.index = m.captured(2).toInt();
    if (prefix == QLatin1String("ctg")) {
        if (!typeList || e.index >= nCategories)
            return std::nullopt;
        e.kind = ListEvent::Kind::Category;
        return e;
    }
    // The comparison ties each prefix to its own list: "typ4" on the kind list makes it true and
    // is refused, as is "knd4" on the type list.
    if ((prefix == QLatin1String("typ")) != typeList || e.index >= nItems)
        return std::nullopt;
    e.kind = ListEvent::Kind::Item;
    return e;
}

} // namespace reports
