#include "coordination/BankRows.h"

#include "coordination/BankList.h"
#include "coordination/BankText.h"
#include "model/AmountText.h"
#include "model/Money.h"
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

// The fields of a row the intake takes: its date and its income, expense and balance as stored
// (none where no number is stored), each read once.
struct StoredRow {
    QDate date;
    std::optional<double> amounts[3];
};

// What keeps the intake from taking the row; empty when nothing does.
QString rowProblem(const StoredRow& row)
{
    if (!row.date.isValid())
        return QStringLiteral("התאריך שלה אינו תאריך");
    const char16_t* names[] = {u"ההכנסה", u"ההוצאה", u"היתרה"};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double>& amount = row.amounts[i];
        if (!amount)
            return QString::fromUtf16(names[i]) + QStringLiteral(" שלה חסרה או אינה מספר");
        if (!maingrid::isKeptExactly(*amount))
            return QString::fromUtf16(names[i]) + QStringLiteral(" שלה גדולה מדי: התוכנה שומרת סכומים עד ")
                   + maingrid::maxAmountText();
    }
    return {};
}

} // namespace

std::optional<BadBankRow> firstBadRow(platform::Connection& bank, int iBank, const QString& account)
{
    return readAccount(bank, iBank, account).bad;
}

QString badBankRowMessage(const BadBankRow& bad)
{
    const auto quoted = [](const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
    QString where = QStringLiteral("שורה ") + QString::number(bad.row) + QStringLiteral(" של חשבון ")
                    + bad.accountNum + QStringLiteral(" בסדר שבו הבנק מסר אותן (תאריך ") + quoted(bad.date);
    if (!bad.confirm.trimmed().isEmpty())
        where += QStringLiteral(", אסמכתא ") + quoted(bad.confirm.trimmed());
    if (!bad.description.trimmed().isEmpty())
        where += QStringLiteral(", ") + quoted(bad.description.trimmed());
    where += QStringLiteral(", הכנסה ") + quoted(bad.in) + QStringLiteral(", הוצאה ") + quoted(bad.out)
             + QStringLiteral(", יתרה ") + quoted(bad.balance) + QLatin1Char(')');
    return QStringLiteral("נתוני הבנק שהתקבלו פגומים ולכן לא נקלטו: ") + where + QStringLiteral(" - ")
           + bad.problem + QStringLiteral(".\nלא נעשה שינוי בקובץ.");
}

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

QString accountRowsQuery(int iBank, const QString& moreFields)
{
    return QStringLiteral("SELECT date, confirm, description, \"in\", \"out\", balance") + moreFields
           + QStringLiteral(" FROM ") + checkedTable(iBank)
           + QStringLiteral(" WHERE trim(accountNum)=? ORDER BY ") + bankRowOrder(iBank);
}

AccountRead readAccount(platform::Connection& bank, int iBank, const QString& account, bool shown)
{
    AccountRead read;
    const QString table = checkedTable(iBank);
    // Room for every row of the table: no copy of the rows while they are read (a table holds
    // few accounts, and the room no row takes is never touched).
    read.rows.reserve(qsizetype(bank.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong()));
    const bool split = shown && textsAreSplit(iBank);
    // The rowid says where the bank wrote the row: a table is written in that order, the order
    // the user finds the rows in the bank's own list (the bank grid's order puts rows without a
    // date first, which would name the wrong row).
    qint64 badRowid = 0;
    bank.forEachRow(accountRowsQuery(iBank, QStringLiteral(", rowid")), {account.trimmed()},
                    [&](const platform::StatementRow& r) {
        const qint64 rowid = r.integer(6);
        // Fields: 0 date, 3 in, 4 out, 5 balance.
        const StoredRow stored{r.storedDate(0), {r.storedNumber(3), r.storedNumber(4), r.storedNumber(5)}};
        if (!read.bad || rowid < badRowid) {
            if (const QString problem = rowProblem(stored); !problem.isEmpty()) {
                badRowid = rowid;
                read.bad = BadBankRow{account.trimmed(),
                                      0,
                                      r.text(0),
                                      r.text(3),
                                      r.text(4),
                                      r.text(5),
                                      formatText(iBank, r.text(1)),
                                      formatText(iBank, r.text(2)),
                                      problem};
            }
        }
        BankRow b;
        b.date = stored.date;
        b.confirm = r.text(1);
        b.description = r.text(2);
        if (split) {
            splitInPlace(b.confirm);
            splitInPlace(b.description);
        }
        const auto amount = [&stored](int i) {
            return maingrid::fromAgorot(maingrid::toAgorot(stored.amounts[i].value_or(0)));
        };
        b.in = amount(0);
        b.out = amount(1);
        b.balance = amount(2);
        read.rows.append(std::move(b));
        return true;
    });
    // Its place among the account's rows as written (a refused intake is rare: counted then).
    if (read.bad)
        read.bad->row = int(bank.scalar(QStringLiteral("SELECT count(*) FROM ") + table
                                             + QStringLiteral(" WHERE trim(accountNum)=? AND rowid<=?"),
                                         {account.trimmed(), badRowid})
                                .toLongLong());
    return read;
}

QVector<BankRow> readAccountRows(platform::Connection& bank, int iBank, const QString& account,
                                 bool shown)
{
    return readAccount(bank, iBank, account, shown).rows;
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
