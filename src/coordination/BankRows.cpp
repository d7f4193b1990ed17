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

// What keeps the intake from taking the row; empty when nothing does. Fields: 0 date, 3 in,
// 4 out, 5 balance.
QString rowProblem(const platform::StatementRow& r)
{
    if (!r.storedDate(0).isValid())
        return QStringLiteral("התאריך שלה אינו תאריך");
    const std::pair<int, const char16_t*> amounts[] = {{3, u"ההכנסה"}, {4, u"ההוצאה"}, {5, u"היתרה"}};
    for (const auto& [field, name] : amounts) {
        const std::optional<double> amount = r.storedNumber(field);
        if (!amount)
            return QString::fromUtf16(name) + QStringLiteral(" שלה חסרה או אינה מספר");
        if (!maingrid::isKeptExactly(*amount))
            return QString::fromUtf16(name) + QStringLiteral(" שלה גדולה מדי: התוכנה שומרת סכומים עד ")
                   + maingrid::maxAmountText();
    }
    return {};
}

// The account's rows, the fields the intake reads, in no order asked for.
QString accountRowsSelect(int iBank)
{
    return QStringLiteral("SELECT date, confirm, description, \"in\", \"out\", balance FROM ")
           + checkedTable(iBank) + QStringLiteral(" WHERE trim(accountNum)=?");
}

} // namespace

std::optional<BadBankRow> firstBadRow(platform::Connection& bank, int iBank, const QString& account)
{
    // No order asked for: a table is read in the order its rows were written, the order the
    // user finds them in the bank's own list (the bank grid's order puts rows without a date
    // first, which would name the wrong row).
    const QString select = accountRowsSelect(iBank);
    std::optional<BadBankRow> bad;
    int row = 0;
    bank.forEachRow(select, {account.trimmed()}, [&](const platform::StatementRow& r) {
        ++row;
        const QString problem = rowProblem(r);
        if (problem.isEmpty())
            return true;
        bad = BadBankRow{account.trimmed(),
                         row,
                         r.text(0),
                         r.text(3),
                         r.text(4),
                         r.text(5),
                         formatText(iBank, r.text(1)),
                         formatText(iBank, r.text(2)),
                         problem};
        return false;
    });
    return bad;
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

QString accountRowsQuery(int iBank)
{
    return accountRowsSelect(iBank) + QStringLiteral(" ORDER BY ") + bankRowOrder(iBank);
}

QVector<BankRow> readAccountRows(platform::Connection& bank, int iBank, const QString& account,
                                 bool shown)
{
    QVector<BankRow> rows;
    const bool split = shown && textsAreSplit(iBank);
    const QString sql = accountRowsQuery(iBank);
    bank.forEachRow(sql, {account.trimmed()}, [&](const platform::StatementRow& r) {
        BankRow b;
        b.date = r.storedDate(0);
        b.confirm = r.text(1);
        b.description = r.text(2);
        if (split) {
            splitInPlace(b.confirm);
            splitInPlace(b.description);
        }
        const auto amount = [&r](int field) {
            return maingrid::fromAgorot(maingrid::toAgorot(r.storedNumber(field).value_or(0)));
        };
        b.in = amount(3);
        b.out = amount(4);
        b.balance = amount(5);
        rows.append(std::move(b));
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
