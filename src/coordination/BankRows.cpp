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

// What keeps the intake from taking the row; empty when nothing does. Fields: 1 date, 4 in,
// 5 out, 6 balance.
QString rowProblem(const platform::StatementRow& r)
{
    if (!r.storedDate(1).isValid())
        return QStringLiteral("התאריך שלה אינו תאריך");
    const std::pair<int, const char16_t*> amounts[] = {{4, u"ההכנסה"}, {5, u"ההוצאה"}, {6, u"היתרה"}};
    for (const auto& [field, name] : amounts)
        if (!r.storedNumber(field))
            return QString::fromUtf16(name) + QStringLiteral(" שלה חסרה או אינה מספר");
    return {};
}

// The text of a row's field that repeats from row to row (an account's number), made again only
// when its bytes differ from the last row's.
class RepeatedText {
public:
    const QString& of(const platform::StatementRow& r, int field)
    {
        const bool isText = r.type(field) == platform::StatementRow::Type::Text;
        if (!isText || !m_isText || r.utf8(field) != m_bytes) {
            m_text = r.text(field);
            m_isText = isText;
            if (isText)
                m_bytes = r.utf8(field).toByteArray();
        }
        return m_text;
    }

private:
    QByteArray m_bytes;
    QString m_text;
    bool m_isText = false;   // m_text is the text of m_bytes
};

} // namespace

std::optional<BadBankRow> firstBadRow(platform::Connection& bank, int iBank)
{
    const QString select = QStringLiteral("SELECT trim(accountNum) AS account, date, confirm, "
                                          "description, \"in\", \"out\", balance FROM ")
        + checkedTable(iBank);
    // Nearly every file is sound: one pass in the table's own order shows it without sorting
    // its rows; only a file with a bad row is read in order, to find the first.
    bool anyBad = false;
    bank.forEachRow(select, {}, [&anyBad](const platform::StatementRow& r) {
        anyBad = !rowProblem(r).isEmpty();
        return !anyBad;
    });
    if (!anyBad)
        return std::nullopt;
    std::optional<BadBankRow> bad;
    RepeatedText accountText;
    QString account;
    int row = 0;
    bank.forEachRow(select + QStringLiteral(" ORDER BY trim(accountNum), ") + bankRowOrder(iBank),
                    {}, [&](const platform::StatementRow& r) {
                        const QString& a = accountText.of(r, 0);
                        row = a == account ? row + 1 : 1;
                        account = a;
                        const QString problem = rowProblem(r);
                        if (problem.isEmpty())
                            return true;
                        bad = BadBankRow{a,
                                         row,
                                         r.text(1),
                                         formatText(iBank, r.text(2)),
                                         formatText(iBank, r.text(3)),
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

QString accountRowsQuery(int iBank)
{
    return QStringLiteral("SELECT date, confirm, description, \"in\", \"out\", balance FROM ")
        + checkedTable(iBank) + QStringLiteral(" WHERE trim(accountNum)=? ORDER BY ")
        + bankRowOrder(iBank);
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
