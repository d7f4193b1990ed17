/*
 * Expands a recurring definition into dated lines and stores them. recurringLines works out the
 * whole series in memory, so its length can be asked about and a refusal shown before the database
 * is touched. writeRecurringLines then takes that series as it stands, with the same definition
 * for the columns that do not vary by line. Amounts are whole agorot between the two steps and
 * become shekels only when bound.
 */
#include "forecast/RecurringExpansion.h"

#include "model/AmountText.h"
#include "model/CompoundSeries.h"
#include "model/Formats.h"
#include "model/LinesTable.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"

#include <QLocale>

#include <string>

namespace forecast {

// For a known name exactly one of the two outputs is not 0, which is how recurringLines tells
// month steps from day steps. An unknown name leaves both 0, a step that would never advance, so
// the caller must heed the false.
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
    // The C locale leaves out group separators unless told otherwise; with the default options
    // 12000 reads 12,000.
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return QStringLiteral("ההגדרה תוסיף לקובץ ") + grouped.toString(qint64(lines))
           + QStringLiteral(" שורות.") + QLatin1Char('\n') + QStringLiteral("האם להוסיף את כולן?");
}

namespace {
// A figure of the definition in plain decimal, or "0" for an empty text or one that is no such
// number.
std::string figureOrZero(const QString& figure)
{
    const std::string text = figure.toStdString();
    return platform::readDecimalText(text) ? text : std::string("0");
}
} // namespace

std::optional<RecurringSeries> recurringLines(const RecurringDefinition& def)
{
    int months = 0;
    int days = 0;
    if (!jumpStep(def.jump, &months, &days))
        return std::nullopt;
    RecurringSeries series;
    // An invalid date gives an empty series, while nullopt is kept for an unknown step name.
    if (!def.fromDate.isValid() || !def.toDate.isValid())
        return series;
    const std::string percent = figureOrZero(def.changeInPercents);
    // The results are dereferenced unchecked, which counts on read accepting whatever figureOrZero
    // lets through.
    model::CompoundSeries in = *model::CompoundSeries::read(figureOrZero(def.in), percent);
    model::CompoundSeries out = *model::CompoundSeries::read(figureOrZero(def.out), percent);
    for (qint64 k = 0;; ++k) {
        // Counted from fromDate each time: adding a month to the line before would turn 31
        // January, 28 February into 28 March and lose the 31st.
        const QDate stepDate = months ? def.fromDate.addMonths(int(k * months))
                                      : def.fromDate.addDays(k * days);
        QDate lineDate = stepDate;
        if (def.endOfMonth) {
            // Step dates 10 and 11 January both give 1 February, so daily or weekly steps put
            // several lines on one date. The Saturday rule is not applied to these.
            lineDate = QDate(stepDate.year(), stepDate.month(), 1).addMonths(1);
        } else if (lineDate.dayOfWeek() == Qt::Saturday) {
            // Only this line moves; the next step is still counted from fromDate. With daily steps
            // Saturday's and Sunday's lines both fall on the Sunday, and a Saturday equal to
            // toDate moves past it and ends the series.
            lineDate = lineDate.addDays(1);
        }
        // Tested before the amounts are taken, so an amount that would grow too large only after
        // toDate refuses nothing.
        if (!lineDate.isValid() || lineDate > def.toDate)
            break;
        // Each next() moves its series on by one percent change, so both are called exactly once
        // for every line.
        const model::AgorotSum inAmount = in.next();
        const model::AgorotSum outAmount = out.next();
        for (const model::AgorotSum amount : {inAmount, outAmount}) {
            if (!model::isKeptAmount(amount)) {
                // A series holds lines or a pastBound, never both. When both amounts of a line are
                // too large, the income is the one named.
                series.lines.clear();
                series.pastBound = LinePastBound{lineDate, amount};
                return series;
            }
        }
        series.lines.append({lineDate, qint64(inAmount.wide()), qint64(outAmount.wide())});
    }
    return series;
}

QString pastBoundMessage(const LinePastBound& line)
{
    // An amount beyond the range has no figure to print, so words take its place.
    const QString amount = line.amount.isBeyond()
                               ? QStringLiteral(" גדול מכפי שהתוכנה יכולה להציג")
                               : QStringLiteral(" יהיה ") + model::ltrText(model::FormatAgorotSum(line.amount));
    return QStringLiteral("התנועות הקבועות לא נוספו, והקובץ לא שונה: הסכום בשורה של ")
           + model::ltrText(model::shortDateText(line.date)) + amount
           + QStringLiteral(", והתוכנה שומרת סכומים עד ") + model::maxAmountText() + QStringLiteral(".")
           + QLatin1Char('\n') + QStringLiteral("יש לתקן את הסכום, את השינוי באחוזים או את התאריכים.");
}

namespace {
// Empty reference and detail texts are stored as one space, in the definition and in the lines
// alike.
QString orBlank(const QString& s)
{
    return s.isEmpty() ? QStringLiteral(" ") : s;
}
QString isoDate(const QDate& d)
{
    return d.toString(Qt::ISODate);
}
} // namespace

std::optional<qint64> writeRecurringLines(platform::Connection& cn, const platform::TableName& table,
                                          const RecurringDefinition& def, const RecurringSeries& series)
{
    // Checked before the transaction opens, so a refused series does not even take a definition
    // number.
    if (series.pastBound)
        return std::nullopt;
    platform::Connection::Transaction tx(cn);
    qint64 number = 0;
    if (def.saveInDB) {
        number = model::nextKey(cn, QStringLiteral("ConstantLines"), QStringLiteral("ConstantLineNum"));
        cn.execute(QStringLiteral("INSERT INTO ConstantLines([ConstantLineNum],[KIND],[FDate],[TDate],[Steps],"
                                  "[CONFIRM],[DETAIL],[IN],[OUT],[Percent],[TypeNum],[IndTzefi]) "
                                  "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {number, def.kind, isoDate(def.fromDate), isoDate(def.toDate), def.jump,
                    orBlank(def.confirm), orBlank(def.detail), def.in.toDouble(), def.out.toDouble(),
                    def.changeInPercents.toDouble(), def.typeNum, def.isTzefi ? 1 : 0});
    }
    // A table name cannot be bound as a value, so it goes into the text itself. The zee column is
    // a literal space, which leaves eleven values to bind for twelve columns, in this order.
    const QString insert =
        QStringLiteral("INSERT INTO %1([id],[ConstantLineNum],[kind],[date],[confirm],[detail],[In],"
                       "[out],[TypeNum],[zee],[memo],[IndTzefi]) VALUES(?,?,?,?,?,?,?,?,?,' ',?,?)")
            .arg(table.sql());
    // One statement for every line; a date is bound as its "yyyy-MM-dd" text.
    platform::Connection::Prepared insertLine(cn, insert);
    model::NewLineIds ids(cn, table);
    for (const RecurringLine& l : series.lines) {
        // whole agorot, which the double of their shekels keeps to the agora (15 digits at most)
        insertLine.execute({ids.next(), def.saveInDB ? QVariant(number) : QVariant(), def.kind, l.date,
                            orBlank(def.confirm), orBlank(def.detail), model::fromAgorot(l.inAgorot),
                            model::fromAgorot(l.outAgorot), def.typeNum, def.memo, def.isTzefi ? 1 : 0});
    }
    tx.commit();
    return number;
}

} // namespace forecast
