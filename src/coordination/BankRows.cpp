#include "coordination/BankRows.h"

#include "coordination/BankList.h"
#include "platform/Connection.h"

namespace coordination {

namespace {

QString checkedTable(int iBank)
{
    const QString table = bankTable(iBank);
    if (table.isEmpty())
        throw platform::DbError(QStringLiteral("no bank with index ") + QString::number(iBank));
    return table;
}

} // namespace

QStringList readAccounts(platform::Connection& bank, int iBank)
{
    QStringList out;
    bank.forEach(QStringLiteral("SELECT DISTINCT accountNum FROM ") + checkedTable(iBank), {},
                 [&out](const platform::Row& r) {
                     out << r.text(QStringLiteral("accountNum"));
                     return true;
                 });
    return out;
}

QVector<BankRow> readAccountRows(platform::Connection& bank, int iBank, const QString& account)
{
    QVector<BankRow> rows;
    const QString sql = QStringLiteral("SELECT accountNum, date, confirm, description, \"in\", "
                                       "\"out\", balance FROM ")
        + checkedTable(iBank) + QStringLiteral(" WHERE trim(accountNum)=? ORDER BY ")
        + bankRowOrder(iBank);
    bank.forEach(sql, {account.trimmed()}, [&rows](const platform::Row& r) {
        BankRow b;
        b.accountNum = r.text(QStringLiteral("accountNum"));
        b.date = platform::storedDate(r.at(1));
        b.confirm = r.at(2).isNull() ? QString() : r.at(2).toString();
        b.description = r.at(3).isNull() ? QString() : r.at(3).toString();
        b.in = platform::storedNumber(r.at(4)).value_or(0);
        b.out = platform::storedNumber(r.at(5)).value_or(0);
        b.balance = platform::storedNumber(r.at(6)).value_or(0);
        rows << b;
        return true;
    });
    return rows;
}

std::optional<QString> renamedAccount(platform::Connection& bank, const QString& account)
{
    if (!bank.tableExists(QStringLiteral("main")))
        return std::nullopt;
    const auto row = bank.queryOne(
        QStringLiteral("SELECT accountNum FROM main WHERE trim(description)=? LIMIT 1"),
        {account.trimmed()});
    if (!row)
        return std::nullopt;
    return row->text(QStringLiteral("accountNum")).trimmed();
}

} // namespace coordination
