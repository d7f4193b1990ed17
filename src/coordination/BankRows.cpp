#include "coordination/BankRows.h"

#include "coordination/BankList.h"
#include "coordination/BankText.h"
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

QString storedText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// What keeps the intake from taking the row; empty when nothing does. Fields: date, in, out,
// balance.
QString rowProblem(const platform::Row& r)
{
    if (!platform::storedDate(r.value(QStringLiteral("date"))).isValid())
        return QStringLiteral("התאריך שלה אינו תאריך");
    const std::pair<const char*, const char16_t*> amounts[] = {
        {"in", u"ההכנסה"}, {"out", u"ההוצאה"}, {"balance", u"היתרה"}};
    for (const auto& [field, name] : amounts)
        if (!platform::storedNumber(r.value(QString::fromLatin1(field))))
            return QString::fromUtf16(name) + QStringLiteral(" שלה חסרה או אינה מספר");
    return {};
}

} // namespace

std::optional<BadBankRow> firstBadRow(platform::Connection& bank, int iBank)
{
    std::optional<BadBankRow> bad;
    QString account;
    int row = 0;
    bank.forEach(QStringLiteral("SELECT trim(accountNum) AS account, date, confirm, description, "
                                "\"in\", \"out\", balance FROM ")
                     + checkedTable(iBank) + QStringLiteral(" ORDER BY trim(accountNum), ")
                     + bankRowOrder(iBank),
                 {}, [&](const platform::Row& r) {
                     const QString a = storedText(r.value(QStringLiteral("account")));
                     row = a == account ? row + 1 : 1;
                     account = a;
                     const QString problem = rowProblem(r);
                     if (problem.isEmpty())
                         return true;
                     bad = BadBankRow{a,
                                      row,
                                      storedText(r.value(QStringLiteral("date"))),
                                      formatText(iBank, storedText(r.value(QStringLiteral("confirm")))),
                                      formatText(iBank, storedText(r.value(QStringLiteral("description")))),
                                      problem};
                     return false;
                 });
    return bad;
}

QString badBankRowMessage(const BadBankRow& bad)
{
    QString where = QStringLiteral("שורה ") + QString::number(bad.row) + QStringLiteral(" של חשבון ")
                    + bad.accountNum + QStringLiteral(" (תאריך \"") + bad.date + QLatin1Char('"');
    if (!bad.confirm.trimmed().isEmpty())
        where += QStringLiteral(", אסמכתא \"") + bad.confirm.trimmed() + QLatin1Char('"');
    if (!bad.description.trimmed().isEmpty())
        where += QStringLiteral(", \"") + bad.description.trimmed() + QLatin1Char('"');
    where += QLatin1Char(')');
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
        const auto amount = [&r](int field) {
            return maingrid::fromAgorot(
                maingrid::toAgorot(platform::storedNumber(r.at(field)).value_or(0)));
        };
        b.in = amount(4);
        b.out = amount(5);
        b.balance = amount(6);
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
