#pragma once
// What a click on the consolidation page reports (the text of `theID`), checked against the
// report it came from, and the command lines of the detail and merged copies that a click and
// the period buttons describe.
#include <QDate>
#include <QString>
#include <QStringList>

namespace consolidation {

struct CellEvent {
    enum class Kind {
        Conversion,   // "cnv k": the conversion dialog of report index k
        Cell,         // "type d k nz"
        Ignored,      // two fields not "cnv", or a value out of range
        SplitError,   // another number of fields: "error in split"
    } kind = Kind::Ignored;
    int type = 0;      // 0 income, 1 expense, 2 balance or excess
    int day = 0;
    int file = 0;
    bool nonZero = false;
};

// Fields are separated by single blanks (two in a row give an empty field). A cell needs a
// type 0..2, a day 0 <= d < nDays and a file 0 <= k < nFiles; "cnv k" a file in range.
CellEvent parseCellEvent(const QString& text, int nDays, int nFiles);

// The reply address: the handle as eight upper-case hexadecimal digits.
QString hex8(quint32 handle);

// The arguments after the program: "detail" hex8 type dd/mm/yyyy factor path.
QStringList detailArguments(quint32 replyHandle, int type, const QDate& date, double factor,
                            const QString& path);
// "merged" kind dd/mm/yyyy dd/mm/yyyy hex8 mergedDb; kind "ktrep", "ktrpw" or "ktrpd".
QStringList mergedArguments(const QString& reportKind, const QDate& from, const QDate& to,
                            quint32 replyHandle, const QString& mergedDb);

} // namespace consolidation
