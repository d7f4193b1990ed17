#include "forecast/RecurringExpansion.h"

#include "model/LinesTable.h"
#include "model/Money.h"
#include "platform/Connection.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace forecast {

bool jumpStep(const QString& jump, int* months, int* days)
{
    *months = 0;
    *days = 0;
    if (jump == QStringLiteral("יום"))
        *days = 1;
    else if (jump == QStringLiteral("שבוע"))
        *days = 7;
    else if (jump == QStringLiteral("חודש"))
        *months = 1;
    else if (jump == QStringLiteral("חודשיים"))
        *months = 2;
    else if (jump == QStringLiteral("רבעון"))
        *months = 3;
    else
        return false;
    return true;
}

QString manyRecurringLinesQuestion(qsizetype lines)
{
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return QStringLiteral("ההגדרה תוסיף לקובץ ") + grouped.toString(qint64(lines))
           + QStringLiteral(" שורות.") + QLatin1Char('\n') + QStringLiteral("האם להוסיף את כולן?");
}

namespace {

// A figure of the dialog (an amount or the percent) in a long double, from the decimal digits it
// was typed in rather than from the double nearest them: 0.01 and 33.3333333333333 then carry
// their error no further than the long double's own.
long double typedFigure(double figure)
{
    char text[32];
    const std::to_chars_result shortest = std::to_chars(text, text + sizeof text, figure);
    long double exact = figure;
    std::from_chars(text, shortest.ptr, exact);
    return exact;
}

// The amounts of a series: the entered amount times the growth factor to the power of the step.
class GrowingAmount {
public:
    GrowingAmount(double entered, long double factor)
        : m_entered(typedFigure(entered)), m_factor(factor), m_first(model::writtenAmount(m_entered))
    {
    }
    double atStep(qint64 k) const
    {
        // no amount stays none however far the factor's powers grow, and no change keeps the first
        if (k == 0 || m_entered == 0 || m_factor == 1)
            return m_first;
        return model::writtenAmount(m_entered * std::pow(m_factor, static_cast<long double>(k)));
    }

private:
    long double m_entered;
    long double m_factor;
    double m_first;
};

} // namespace

std::optional<QVector<RecurringLine>> recurringLines(const RecurringDefinition& def)
{
    int months = 0;
    int days = 0;
    if (!jumpStep(def.jump, &months, &days))
        return std::nullopt;
    QVector<RecurringLine> lines;
    if (!def.fromDate.isValid() || !def.toDate.isValid())
        return lines;
    const long double factor = typedFigure(def.changeInPercents) / 100 + 1;
    const GrowingAmount in(def.in, factor), out(def.out, factor);
    for (qint64 k = 0;; ++k) {
        const QDate stepDate = months ? def.fromDate.addMonths(int(k * months))
                                      : def.fromDate.addDays(k * days);
        QDate lineDate = stepDate;
        if (def.endOfMonth) {
            lineDate = QDate(stepDate.year(), stepDate.month(), 1).addMonths(1);
        } else if (lineDate.dayOfWeek() == Qt::Saturday) {
            lineDate = lineDate.addDays(1);
        }
        if (!lineDate.isValid() || lineDate > def.toDate)
            break;
        lines.append({lineDate, in.atStep(k), out.atStep(k)});
    }
    return lines;
}

namespace {
QString orBlank(const QString& s)
{
    return s.isEmpty() ? QStringLiteral(" ") : s;
}
QString isoDate(const QDate& d)
{
    return d.toString(Qt::ISODate);
}
} // namespace

std::optional<qint64> writeRecurringLines(platform::Connection& cn, const QString& table,
                                          const RecurringDefinition& def)
{
    const auto lines = recurringLines(def);
    if (!lines)
        return std::nullopt;
    platform::Connection::Transaction tx(cn);
    qint64 number = 0;
    if (def.saveInDB) {
        number = model::nextKey(cn, QStringLiteral("ConstantLines"), QStringLiteral("ConstantLineNum"));
        cn.execute(QStringLiteral("INSERT INTO ConstantLines([ConstantLineNum],[KIND],[FDate],[TDate],[Steps],"
                                  "[CONFIRM],[DETAIL],[IN],[OUT],[Percent],[TypeNum],[IndTzefi]) "
                                  "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {number, def.kind, isoDate(def.fromDate), isoDate(def.toDate), def.jump,
                    orBlank(def.confirm), orBlank(def.detail), def.in, def.out,
                    def.changeInPercents, def.typeNum, def.isTzefi ? 1 : 0});
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1([id],[ConstantLineNum],[kind],[date],[confirm],[detail],[In],"
                       "[out],[TypeNum],[zee],[memo],[IndTzefi]) VALUES(?,?,?,?,?,?,?,?,?,' ',?,?)")
            .arg(table);
    // One statement for every line; a date is bound as its "yyyy-MM-dd" text.
    platform::Connection::Prepared insertLine(cn, insert);
    model::NewLineIds ids(cn, table);
    for (const RecurringLine& l : *lines) {
        insertLine.execute({ids.next(), def.saveInDB ? QVariant(number) : QVariant(),
                            def.kind, l.date, orBlank(def.confirm), orBlank(def.detail), l.in, l.out, def.typeNum,
                            def.memo, def.isTzefi ? 1 : 0});
    }
    tx.commit();
    return number;
}

} // namespace forecast
