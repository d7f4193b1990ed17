/*
 * Finds the forecast lines dated after a given day, from the grid's rows or from a database table,
 * and builds the HTML list to pick one from. Both searches return the same candidate type and
 * split income from expense by the sign that starts the kind. The remaining helpers choose the
 * amount to subtract from a forecast and work out what is left of it.
 */
#include "forecast/TzefiCandidates.h"
#include "model/DatePredicates.h"

#include "model/Formats.h"
#include "model/LineOrder.h"
#include "model/MainGridState.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"

#include <algorithm>

namespace forecast {

bool isIncomeLine(const lineRecord& line)
{
    return line.out == 0;
}

// Only a leading '-' marks an expense, so an empty kind counts as income. The SQL condition in
// queryCandidates() splits kinds the same way.
bool isIncomeForecast(const QString& kind)
{
    return !kind.startsWith(QLatin1Char('-'));
}

// A line with a nonzero out gives out, even if In is set too. A line with both at zero counts as
// income and gives 0.
double amountToSubtract(const lineRecord& line)
{
    return isIncomeLine(line) ? line.In : line.out;
}

QVector<TzefiCandidate> gridCandidates(const QVector<lineRecord>& lines, qsizetype nLines,
                                       bool isIncome, const QDate& ipusDate)
{
    QVector<TzefiCandidate> found;
    // Rows past nLines are ignored, and an nLines larger than the vector cannot lead past its end.
    const qsizetype n = std::min(nLines, lines.size());
    for (qsizetype i = 0; i < n; ++i) {
        const lineRecord& l = lines[i];
        if (isIncomeForecast(l.kind) != isIncome || !l.isTzefi || !(l.Date > ipusDate))
            continue;
        // The grid index goes along as the last field, so the candidate can be traced back to its
        // row; queryCandidates() leaves that field unset.
        found.append({l.idText(), l.kind, l.Date, l.detail, l.In, l.out, i});
    }
    return found;
}

QVector<TzefiCandidate> queryCandidates(platform::Connection& cn, const QString& table,
                                        bool isIncome, const QDate& ipusDate, double convFactor)
{
    // A table name cannot be a bound parameter, so it passes through checkedLinesTable() before it
    // joins the SQL text. The date is bound in ISO form, whose text order is also date order.
    const QString sql = QStringLiteral("SELECT id, kind, date, detail, [in], out, IndTzefi FROM ")
                        + MainGridState::checkedLinesTable(table).sql()
                        + QStringLiteral(" WHERE IndTzefi<>0 AND substr(kind,1,1)")
                        + (isIncome ? QStringLiteral("<>'-'") : QStringLiteral("='-'"))
                        + QStringLiteral(" AND ") + model::lineDay + QStringLiteral(">? ORDER BY ") + model::lineOrder();
    model::writeLog(QStringLiteral("queryCandidates"),
                      QStringLiteral("gonna execute: -->") + sql + QStringLiteral("<--"));
    QVector<TzefiCandidate> found;
    cn.forEach(sql, {ipusDate.toString(Qt::ISODate)}, [&](const platform::Row& r) {
        // A damaged date sorts as text; only a real day after the reset date is a candidate.
        const QDate d = platform::storedDate(r.value(QStringLiteral("date")));
        if (!d.isValid() || !(d > ipusDate))
            return true;
        TzefiCandidate c;
        c.id = r.text(QStringLiteral("id"));
        c.kind = r.text(QStringLiteral("kind"));
        c.date = d;
        c.detail = r.text(QStringLiteral("detail"));
        const auto stored = [&r](const QString& field) {
            // An amount that storedAgorot() cannot give counts as 0, and the line stays a
            // candidate.
            return model::fromAgorot(platform::storedAgorot(r.value(field)).value_or(0));
        };
        c.In = model::convNum(stored(QStringLiteral("in")), -1, convFactor);
        c.out = model::convNum(stored(QStringLiteral("out")), -1, convFactor);
        found.append(c);
        return true;
    });
    return found;
}

// Subtracts in whole agorot so that no binary fraction is left over, and never goes below zero:
// 100 less 30.25 leaves 69.75, and 50 less 80 leaves 0.
double reducedForecast(double forecast, double actual)
{
    const qint64 left = model::toAgorot(forecast) - model::toAgorot(actual);
    return left > 0 ? model::fromAgorot(left) : 0;
}

// Text of up to 25 characters stays whole. From 26 on, 22 characters plus three dots make 25, so
// the result is never longer than that.
QString pickListDetail(const QString& detail)
{
    if (detail.size() >= 26)
        return detail.left(22) + QStringLiteral("...");
    return detail;
}

// Rows follow the order of the candidates and carry no id, so a clicked row can be matched to its
// candidate only by position. The page showing this markup has to supply rowClick, rowOver and
// rowOut. Without candidates the table is empty.
QString pickListText(const QVector<TzefiCandidate>& candidates, bool isIncome,
                     const QString& fontName)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString separator = crlf + QStringLiteral("<td width=2px bgcolor=darkgray>");
    QString tx = QStringLiteral("<input type=hidden id=theRowIndx>"
                                "<input type=button style='display: none' id=notifier>"
                                "<div id=d1 style='position: absolute; top: 0; left: 0' margin=0 "
                                "padding=0><table id=t1 cellspacing=0 style='table-layout: fixed; "
                                "margin: 0; padding: 0; font-family: ")
                 + fontName.toHtmlEscaped() + QStringLiteral("; font-size: 8pt'>");
    tx.reserve(tx.size() + candidates.size() * 400);
    for (const TzefiCandidate& c : candidates) {
        tx += crlf + QStringLiteral("<tr onclick='rowClick(this)' onmouseover='rowOver(this)' "
                                    "onmouseout='rowOut(this)'>");
        tx += crlf + QStringLiteral("<td width=30px>&nbsp;&nbsp;")
              + model::FormatKind(c.kind).toHtmlEscaped();
        tx += separator;
        tx += crlf + QStringLiteral("<td width=70px>&nbsp;&nbsp;")
              + model::shortDateText(c.date).toHtmlEscaped();
        tx += separator;
        // The detail is shortened before it is escaped, so the cut cannot fall inside an entity
        // such as &amp;.
        tx += crlf + QStringLiteral("<td width=185px>&nbsp;&nbsp;")
              + pickListDetail(c.detail).toHtmlEscaped();
        tx += separator;
        tx += crlf + QStringLiteral("<td width=85px>&nbsp;&nbsp;")
              + model::FormatSum(isIncome ? c.In : c.out).toHtmlEscaped();
    }
    tx += crlf + QStringLiteral("</table>") + crlf + QStringLiteral("</div>");
    return tx;
}

} // namespace forecast
