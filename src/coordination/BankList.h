#pragma once
// The banks a cash-flow file can be bound to, and how their rows are read from the bank-data
// file. Table names and sort orders come only from this fixed list, never from text.
#include <QString>

#include <optional>

namespace coordination {

constexpr int kDemoBank = 98;
constexpr int kBankCount = 12;

// True for a bank of the list (0-11) and for the demonstration bank (98).
bool isValidBankIndex(int iBank);
// The bank a page sent as text: decimal digits naming a valid bank index; nothing for any other
// text (blanks around the digits are allowed).
std::optional<int> bankFromPage(const QString& text);
// The bank's code ("leumi"), its shown name ("לאומי") and the bank-data table it is read from
// ("leumiOsh"; massad, poalimBusinesses and yahav share "poalimOsh"; the demonstration bank reads
// "demoOsh"). Empty for an index that is not valid.
QString bankCode(int iBank);
QString bankName(int iBank);
QString bankTable(int iBank);
// The ORDER BY clause of the bank's rows: date, then part descending for mercantile and discount,
// then transactionID, descending for leumi, arab and igud. The demonstration bank uses date and
// transactionID.
QString bankRowOrder(int iBank);

} // namespace coordination
