/*
 * Turns the text of a page click into a checked event and builds the argument lists of the detail
 * and merged copies. parseCellEvent picks the format by the number of fields and has readIndex
 * hold each number against the report's size, so an event of kind Conversion or Cell carries
 * indexes that fit the report.
 */
#include "consolidation/CellEvents.h"

#include "consolidation/BankReportMath.h"
#include "reports/ReportEngine.h"

namespace consolidation {

namespace {

// Writes *out only on success, so a refused field leaves the caller's default in place.
bool readIndex(const QString& field, int limit, int* out)
{
    bool ok = false;
    const int v = field.toInt(&ok);
    // Digits only: no sign, no blanks.
    if (!ok || field.isEmpty() || !field.front().isDigit() || v < 0 || v >= limit)
        return false;
    *out = v;
    return true;
}

} // namespace

CellEvent parseCellEvent(const QString& text, int nDays, int nFiles)
{
    CellEvent e;
    const QStringList fields = text.split(QLatin1Char(' '));
    if (fields.size() == 2) {
        if (fields[0] == QLatin1String("cnv") && readIndex(fields[1], nFiles, &e.file))
            e.kind = CellEvent::Kind::Conversion;
        return e;
    }
    if (fields.size() != 4) {
        e.kind = CellEvent::Kind::SplitError;
        return e;
    }
    // Fields are stored from left to right, so an Ignored event may already hold a type or a day:
    // look at kind first.
    if (!readIndex(fields[0], 3, &e.type) || !readIndex(fields[1], nDays, &e.day)
        || !readIndex(fields[2], nFiles, &e.file) || fields[3].isEmpty())
        return e;
    // Any text but "0" counts as non-zero, "00" included.
    e.nonZero = fields[3] != QLatin1String("0");
    e.kind = CellEvent::Kind::Cell;
    return e;
}

QString hex8(quint32 handle)
{
    return QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0')).toUpper();
}

QStringList detailArguments(quint32 replyHandle, int type, const QDate& date, double factor,
                            const QString& path)
{
    return {QStringLiteral("detail"), hex8(replyHandle), QString::number(type),
            reports::formatTheDate(date), fourDecimals(factor), path};
}

QStringList mergedArguments(const QString& reportKind, const QDate& from, const QDate& to,
                            quint32 replyHandle, const QString& mergedDb)
{
    return {QStringLiteral("merged"), reportKind, reports::formatTheDate(from),
            reports::formatTheDate(to), hex8(replyHandle), mergedDb};
}

} // namespace consolidation
