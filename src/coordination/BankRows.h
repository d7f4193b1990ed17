#pragma once
// The rows of one bank account as the bank-data file holds them, and the accounts it knows.
// Account numbers stay text and go into statements only as bound values.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace platform {
class Connection;
}

namespace coordination {

// One row of an account (the account is the one asked for): its date and amounts, and where its
// texts stand among the texts of the BankRows that holds it (set by BankRows::append).
struct BankRow {
    QDate date;
    double in = 0;
    double out = 0;
    double balance = 0;
    qsizetype textsFrom = 0;   // its reference, then its description, in UTF-8
    int confirmBytes = 0;
    int descriptionBytes = 0;
};

// An account's rows in order, the texts of all of them kept together as read (UTF-8, in one
// buffer): a row's reference and description become texts only when they are asked for, as the
// rows are shown or used, not for every row of a large account at its intake.
class BankRows {
public:
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const BankRow& operator[](qsizetype i) const { return m_rows[i]; }
    const BankRow& first() const { return m_rows.first(); }
    void reserve(qsizetype rows) { m_rows.reserve(rows); }
    // Adds the row with its reference and description (UTF-8, as stored).
    void append(BankRow row, QByteArrayView confirm, QByteArrayView description);
    // From now on the texts are given as the bank grid shows the rows of that bank (formatText);
    // until then as stored.
    void showTextsAs(int iBank);
    // Row i's reference and description ("" for Null).
    QString confirm(qsizetype i) const;
    QString description(qsizetype i) const;

private:
    QString text(qsizetype from, int bytes) const;
    QVector<BankRow> m_rows;
    QByteArray m_texts;
    bool m_split = false;
};

// A row the intake cannot take: its date is not a date, or an amount is missing, not a number
// or beyond the largest amount the program keeps.
struct BadBankRow {
    QString accountNum;   // trimmed
    int row = 0;          // its place among the account's rows in the order the bank wrote them, from 1
    // As the program shows dates and figures (15/03/2024, 1,234.50-, every digit of a figure past
    // the largest amount); what is no date or number as the bank wrote it.
    QString date;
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
    BankRows rows;
    std::optional<BadBankRow> bad;
};
AccountRead readAccount(platform::Connection& bank, int iBank, const QString& account);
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
// agora (halves away from zero), the texts as stored. readAccount(...).rows
BankRows readAccountRows(platform::Connection& bank, int iBank, const QString& account);
// The number under which the bank now lists an account whose old number is `account` (the first
// row of `main` whose trimmed description equals it), trimmed; none when there is no such row or
// no table `main`.
std::optional<QString> renamedAccount(platform::Connection& bank, const QString& account);

} // namespace coordination

// A date, amounts and numbers: an intake's array of a million rows grows by moving its bytes.
Q_DECLARE_TYPEINFO(coordination::BankRow, Q_RELOCATABLE_TYPE);
