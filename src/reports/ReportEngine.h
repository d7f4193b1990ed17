#pragma once
// The small procedures every report window shares: the text of an amount in a report cell, the
// classes of balance and surplus/deficit cells, the week index of a date and the two date texts.
// Plain functions of their arguments: the window's own data (credit limit, first Sunday) is
// passed in.
#include <QDate>
#include <QString>

#include <concepts>

#include "model/AgorotSum.h"
#include "model/Formats.h"

namespace reports {

// An amount kept in whole agorot as whole shekels (halves away from zero), grouped by the
// system's separators, the minus sign behind the number: -123440 -> "1,234-", -104650 ->
// "1,047-", -40 -> "0-". 0 gives "" unless forceShow, then "0", never "0-".
// With MinusPlace::Before the minus sign leads and an amount that rounds to 0 has none:
// -123440 -> "-1,234", -40 -> "0". A sum beyond what the program shows gives its text.
using model::MinusPlace;
QString formatAmount(model::AgorotSum agorot, bool forceShow, MinusPlace minus = MinusPlace::After);
// Amounts reach the pages in agorot only.
template <std::floating_point Amount>
QString formatAmount(Amount, bool, MinusPlace = MinusPlace::After) = delete;

// "nonnegbalancetd" at 0 or more, "negbalancetd" down to the credit limit, else
// "overnegbalancetd"; both in agorot.
QString balanceClass(model::AgorotSum balance, model::AgorotSum creditLimit);
template <std::floating_point Amount>
QString balanceClass(Amount, Amount) = delete;
// "nonnegdeficittd" at 0 or more, else "negdeficittd".
QString deficitClass(model::AgorotSum value);
template <std::floating_point Amount>
QString deficitClass(Amount) = delete;

// Whole weeks from firstSunday, rounded down (a date before it gives a negative index).
int weekIndexOf(const QDate& date, const QDate& firstSunday);
// The Sunday on or before the date.
QDate sundayOnOrBefore(const QDate& date);

// dd/mm/yyyy: 5 March 2007 -> "05/03/2007".
QString formatTheDate(const QDate& date);
// d/m/yy: 5 March 2007 -> "5/3/07".
QString shortFormatDate(const QDate& date);

} // namespace reports
