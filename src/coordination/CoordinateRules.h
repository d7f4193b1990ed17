#pragma once
// The arithmetic and the choices of the coordination screen, over plain values: which case the
// marked rows make, whether lines agree with a bank row, what the final balance check decides,
// which target dates are allowed, and the kinds of open invoices.
#include <QDate>
#include <QString>
#include <QStringList>

#include "model/Money.h"

namespace coordination {

// ---- the coordinate command: m marked lines against b marked bank rows
enum class CoordinateCase { NoLines, NoBankRows, OneToOne, OneToMany, ManyToOne, ManyToMany };
CoordinateCase coordinateCase(int markedLines, int markedBankRows);
// The message that refuses a case (empty for the cases that coordinate).
QString coordinateRefusal(CoordinateCase c, int markedBankRows);

// Amounts in whole agorot, as the grids show them: the sums of shown amounts carry no
// floating-point error.
using model::toAgorot;
// The many-to-one difference d = (bank income - income sum) - (bank expense - expense sum), in
// agorot.
qint64 manyToOneDifference(double bankIn, double bankOut, qint64 linesInAgorot,
                           qint64 linesOutAgorot);
// Lines agree with their bank row when they differ by at most one agora.
inline bool linesAgree(qint64 differenceAgorot) { return differenceAgorot >= -1 && differenceAgorot <= 1; }

// ---- the final balance check at the target date (bank balance minus cash-flow balance)
enum class FinalVerdict { Agree, RoundingLine, Differ };
FinalVerdict finalVerdict(double difference);

// ---- the target date
enum class TargetDateVerdict { Accepted, NotAfterReset, NotBeforeToday };
TargetDateVerdict targetDateVerdict(const QDate& d, const QDate& ipusDate, const QDate& today);

// ---- kinds of open invoices: "+3,-5," lists the kind ids, each followed by a comma
bool isInvoiceKind(const QString& invoiceCategs, const QString& kindId);
QStringList invoiceKinds(const QString& invoiceCategs);

} // namespace coordination
