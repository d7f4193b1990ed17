/*
 * Answers what the program needs to know about a bank from its index: code, shown name, table and
 * sort order. The index is the position in one constant array, except for kDemoBank, which lies
 * outside it and is therefore handled before each range check. bankFromPage turns page text into
 * such an index, and bankRowOrder chooses its clause by the code bankCode returns.
 */
#include "coordination/BankList.h"

#include <array>

namespace coordination {

namespace {

struct Bank {
    const char* code;
    const char16_t* name;
    const char* table;
};

// Reordering entries changes which bank an existing index means, so the positions must stay as
// they are.
const std::array<Bank, kBankCount> kBanks{{
    {"poalim", u"פועלים", "poalimOsh"},
    {"leumi", u"לאומי", "leumiOsh"},
    {"discount", u"דיסקונט", "discountOsh"},
    {"mercantile", u"מרכנתיל", "mercantileOsh"},
    {"mizrahi", u"מזרחי", "mizrahiOsh"},
    {"beinleumi", u"בינלאומי", "beinleumiOsh"},
    {"otsar", u"אוצר החייל", "otsarOsh"},
    {"igud", u"אגוד", "igudOsh"},
    {"massad", u"מסד", "poalimOsh"},
    {"arab", u"ערבי ישראלי", "arabOsh"},
    {"poalimBusinesses", u"פועלים באינטרנט לעסקים", "poalimOsh"},
    {"yahav", u"יהב", "poalimOsh"},
}};

} // namespace

bool isValidBankIndex(int iBank)
{
    return (iBank >= 0 && iBank < kBankCount) || iBank == kDemoBank;
}

std::optional<int> bankFromPage(const QString& text)
{
    const QString digits = text.trimmed();
    // Two digits at most keep toInt from overflowing: "07" gives 7 and "98" the demonstration
    // bank, while "12" passes here but fails the index check.
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int bank = digits.toInt();
    if (!isValidBankIndex(bank))
        return std::nullopt;
    return bank;
}

QString bankCode(int iBank)
{
    if (iBank == kDemoBank)
        return QStringLiteral("demo");
    if (iBank < 0 || iBank >= kBankCount)
        return {};
    return QString::fromLatin1(kBanks[size_t(iBank)].code);
}

QString bankName(int iBank)
{
    if (iBank == kDemoBank)
        return QStringLiteral("דמו");
    if (iBank < 0 || iBank >= kBankCount)
        return {};
    return QString::fromUtf16(kBanks[size_t(iBank)].name);
}

QString bankTable(int iBank)
{
    if (iBank == kDemoBank)
        return QStringLiteral("demoOsh");
    if (iBank < 0 || iBank >= kBankCount)
        return {};
    return QString::fromLatin1(kBanks[size_t(iBank)].table);
}

QString bankRowOrder(int iBank)
{
    const QString code = bankCode(iBank);
    QString order = QStringLiteral("date");
    // DESC applies only to the term before it, so dates stay ascending: index 3 gives "date, part
    // DESC, transactionID", index 1 "date, transactionID DESC".
    if (code == QLatin1String("mercantile") || code == QLatin1String("discount"))
        order += QStringLiteral(", part DESC");
    order += QStringLiteral(", transactionID");
    if (code == QLatin1String("leumi") || code == QLatin1String("arab")
        || code == QLatin1String("igud"))
        order += QStringLiteral(" DESC");
    return order;
}

} // namespace coordination
