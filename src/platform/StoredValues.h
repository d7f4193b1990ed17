#pragma once
// What the stored date and number fields of a file read as.
#include <QDate>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace platform {

// What a stored date or number field reads as; the SQL function isdate() gives the same verdict,
// so a field that passes it is read as what it spells, and isnumeric() passes the numbers that
// are amounts the program keeps (storedAgorot, StatementRow::storedAgorot).
// A date: a date value, or text "YYYY-MM-DD" naming a real day, optionally followed by a time
// of day; anything else (Null included) is an invalid QDate.
QDate storedDate(const QVariant& v);
// A number: a finite number, or text of one (sign, digits with optional thousands commas,
// fraction, exponent); anything else (Null, "inf", "nan" included) is no number.
std::optional<double> storedNumber(const QVariant& v);
// A stored amount in whole agorot (platform/StoredAmount.h): a whole number times 100, a REAL by
// amountAgorot, a number written as text (storedNumber's forms) by decimalAgorot from its own
// digits ("1.005" gives 101, "12-" gives -1200). Nothing for anything else, or an amount beyond
// 10^12 shekels either way from zero: such an amount is no number.
std::optional<qint64> storedAgorot(const QVariant& v);

} // namespace platform
