#pragma once
// The rows of one bank account as the bank-data file holds them, and the accounts it knows.
// Account numbers stay text and go into statements only as bound values.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace platform {
class Connection;
}

namespace coordination {

struct BankRow {
    QString accountNum;
    QDate date;
    QString confirm;       // "" for Null
    QString description;   // "" for Null
    double in = 0;
    double out = 0;
    double balance = 0;
};

// The distinct account numbers of the bank's table, in the order read.
QStringList readAccounts(platform::Connection& bank, int iBank);
// The rows of the account (compared trimmed) in the bank's row order.
QVector<BankRow> readAccountRows(platform::Connection& bank, int iBank, const QString& account);
// The number under which the bank now lists an account whose old number is `account` (the first
// row of `main` whose trimmed description equals it), trimmed; none when there is no such row or
// no table `main`.
std::optional<QString> renamedAccount(platform::Connection& bank, const QString& account);

} // namespace coordination
