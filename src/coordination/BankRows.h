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

// One row of an account (the account is the one asked for).
struct BankRow {
    QDate date;
    QString confirm;       // "" for Null
    QString description;   // "" for Null
    double in = 0;
    double out = 0;
    double balance = 0;
};

// A row the intake cannot take: its date is not a date, or an amount is missing, not a number
// or beyond the largest amount the program keeps.
struct BadBankRow {
    QString accountNum;   // trimmed
    int row = 0;          // its place among the account's rows in the order the bank wrote them, from 1
    QString date;         // as the bank wrote them
    QString in, out, balance;
    QString confirm;      // as the bank grid would show them
    QString description;
    QString problem;      // what is wrong with it, in Hebrew
};
// What one read of an account's rows gives the intake: the rows as readAccountRows gives them,
// and the first row of the account (compared trimmed), in the order the bank wrote its rows, that
// the intake cannot take (none when every row of the account is sound). Other accounts' rows do
// not count: they are not coordinated.
struct AccountRead {
    QVector<BankRow> rows;
    std::optional<BadBankRow> bad;
};
AccountRead readAccount(platform::Connection& bank, int iBank, const QString& account,
                        bool shown = false);
// readAccount(...).bad
std::optional<BadBankRow> firstBadRow(platform::Connection& bank, int iBank, const QString& account);
// The user's message for a bank-data file refused because of that row.
QString badBankRowMessage(const BadBankRow& bad);

// The distinct account numbers of the bank's table, in the order read.
QStringList readAccounts(platform::Connection& bank, int iBank);
// The statement readAccountRows reads an account's rows with (the account its one parameter):
// date, confirm, description, in, out, balance, then moreFields (", rowid").
QString accountRowsQuery(int iBank, const QString& moreFields = {});
// The rows of the account (compared trimmed) in the bank's row order, amounts rounded to the
// agora (halves to the even neighbour). The texts as stored, or with `shown` as the bank grid
// shows them (formatText): each is put in order while it is at hand, not in a second pass over
// a large account's rows. readAccount(...).rows
QVector<BankRow> readAccountRows(platform::Connection& bank, int iBank, const QString& account,
                                 bool shown = false);
// The number under which the bank now lists an account whose old number is `account` (the first
// row of `main` whose trimmed description equals it), trimmed; none when there is no such row or
// no table `main`.
std::optional<QString> renamedAccount(platform::Connection& bank, const QString& account);

} // namespace coordination

// Texts, a date and amounts: an intake's array of a million rows grows by moving its bytes.
Q_DECLARE_TYPEINFO(coordination::BankRow, Q_RELOCATABLE_TYPE);
