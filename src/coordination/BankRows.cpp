#include "coordination/BankRows.h"

#include "coordination/BankList.h"
#include "coordination/BankText.h"
#include "model/AmountText.h"
#include "model/Money.h"
#include "platform/Connection.h"
#include "model/Formats.h"
#include "model/MainRowCells.h"
#include "platform/SqlIdentifier.h"

namespace coordination {

namespace {

platform::TableName checkedTable(int iBank)
{
    const QString table = bankTable(iBank);
    if (table.isEmpty())
        throw platform::DbError(QStringLiteral("no bank with index ") + QString::number(iBank));
    return table;
}

// The fields of a row the intake takes: its date and its income, expense and balance as stored
// (none where no number is stored) and in agorot (none where no amount the program keeps is
// stored), each read once.
struct StoredRow {
    QDate date;
    std::optional<double> amounts[3];
    std::optional<qint64> agorot[3];
};

// What keeps the intake from taking the row; empty when nothing does.
QString rowProblem(const StoredRow& row)
{
    if (!row.date.isValid())
        return QStringLiteral("התאריך שלה אינו תאריך");
    const char16_t* names[] = {u"ההכנסה", u"ההוצאה", u"היתרה"};
    for (int i = 0; i < 3; ++i) {
        if (!row.amounts[i])
            return QString::fromUtf16(names[i]) + QStringLiteral(" שלה חסרה או אינה מספר");
        if (!row.agorot[i])
            return QString::fromUtf16(names[i]) + QStringLiteral(" שלה גדולה מדי: התוכנה שומרת סכומים עד ")
                   + model::maxAmountText();
    }
    return {};
}

// A bad row's date and amounts as the program writes dates and figures everywhere (03/01/2024,
// 1,234.50, 1,234.50-, a figure past the largest amount with every digit); a field that holds no
// date or number, or a number of more digits than a person reads, as the bank wrote it.
QString shownDate(const StoredRow& row, const QString& written)
{
    return row.date.isValid() ? model::shortDateText(row.date) : written;
}
QString shownAmount(const StoredRow& row, int i, const QString& written)
{
    if (row.agorot[i])
        return model::FormatAgorot(*row.agorot[i]);
    if (row.amounts[i])
        if (const QString figure = model::beyondAmountText(*row.amounts[i]); !figure.isEmpty())
            return figure;
    return written;
}

// The field's text as StatementRow::text gives it, in UTF-8: a text's bytes as stored (read
// straight from the row), anything else written into `other`.
QByteArrayView storedUtf8(const platform::StatementRow& r, int field, QByteArray& other)
{
    if (r.type(field) == platform::StatementRow::Type::Text)
        return r.utf8(field);
    other = r.text(field).toUtf8();
    return other;
}

} // namespace

std::optional<BadBankRow> firstBadRow(platform::Connection& bank, int iBank, const QString& account)
{
    return readAccount(bank, iBank, account).bad;
}

QString badBankRowMessage(const BadBankRow& bad)
{
    // A date, a reference, an amount: each a left-to-right run.
    const auto quoted = [](const QString& text) {
        return QLatin1Char('"') + model::ltrText(text) + QLatin1Char('"');
    };
    QString where = QStringLiteral("שורה ") + QString::number(bad.row) + QStringLiteral(" של חשבון ")
                    + model::ltrText(bad.accountNum) + QStringLiteral(" בסדר שבו הבנק מסר אותן (תאריך ") + quoted(bad.date);
    if (!bad.confirm.trimmed().isEmpty())
        where += QStringLiteral(", אסמכתא ") + quoted(bad.confirm.trimmed());
    if (!bad.description.trimmed().isEmpty())
        where += QStringLiteral(", \"") + bad.description.trimmed() + QLatin1Char('"');
    where += QStringLiteral(", הכנסה ") + quoted(bad.in) + QStringLiteral(", הוצאה ") + quoted(bad.out)
             + QStringLiteral(", יתרה ") + quoted(bad.balance) + QLatin1Char(')');
    return QStringLiteral("נתוני הבנק שהתקבלו פגומים ולכן לא נקלטו: ") + where + QStringLiteral(" - ")
           + bad.problem + QStringLiteral(".\nלא נעשה שינוי בקובץ.");
}

QStringList readAccounts(platform::Connection& bank, int iBank)
{
    QStringList out;
    bank.forEach(QStringLiteral("SELECT DISTINCT accountNum FROM ") + checkedTable(iBank).sql(), {},
                 [&out](const platform::Row& r) {
                     out << r.text(QStringLiteral("accountNum"));
                     return true;
                 });
    return out;
}

QString accountRowsQuery(int iBank, const QString& moreFields)
{
    return QStringLiteral("SELECT date, confirm, description, \"in\", \"out\", balance") + moreFields
           + QStringLiteral(" FROM ") + checkedTable(iBank).sql()
           + QStringLiteral(" WHERE trim(accountNum)=? ORDER BY ") + bankRowOrder(iBank);
}

void BankRows::append(BankRow row, QByteArrayView confirm, QByteArrayView description)
{
    row.textsFrom = m_texts.size();
    row.confirmBytes = int(confirm.size());
    row.descriptionBytes = int(description.size());
    m_texts.append(confirm).append(description);
    m_rows.append(row);
}

void BankRows::showTextsAs(int iBank)
{
    m_split = textsAreSplit(iBank);
}

QString BankRows::confirm(qsizetype i) const
{
    const BankRow& row = m_rows[i];
    return text(row.textsFrom, row.confirmBytes);
}

QString BankRows::description(qsizetype i) const
{
    const BankRow& row = m_rows[i];
    return text(row.textsFrom + row.confirmBytes, row.descriptionBytes);
}

QString BankRows::text(qsizetype from, int bytes) const
{
    QString t = platform::textOfUtf8(QByteArrayView(m_texts).sliced(from, bytes));
    if (m_split)
        splitInPlace(t);
    return t;
}

AccountRead readAccount(platform::Connection& bank, int iBank, const QString& account)
{
    AccountRead read;
    const platform::TableName table = checkedTable(iBank);
    // Room for every row of the table: no copy of the rows while they are read (a table holds
    // few accounts, and the room no row takes is never touched).
    read.rows.reserve(qsizetype(bank.scalar(QStringLiteral("SELECT count(*) FROM ") + table.sql()).toLongLong()));
    // The rowid says where the bank wrote the row: a table is written in that order, the order
    // the user finds the rows in the bank's own list (the bank grid's order puts rows without a
    // date first, which would name the wrong row).
    qint64 badRowid = 0;
    QByteArray confirmOther, descriptionOther;
    bank.forEachRow(accountRowsQuery(iBank, QStringLiteral(", rowid")), {account.trimmed()},
                    [&](const platform::StatementRow& r) {
        const qint64 rowid = r.integer(6);
        // Fields: 0 date, 1 confirm, 2 description, 3 in, 4 out, 5 balance.
        const StoredRow stored{r.storedDate(0),
                               {r.storedNumber(3), r.storedNumber(4), r.storedNumber(5)},
                               {r.storedAgorot(3), r.storedAgorot(4), r.storedAgorot(5)}};
        if (!read.bad || rowid < badRowid) {
            if (const QString problem = rowProblem(stored); !problem.isEmpty()) {
                badRowid = rowid;
                read.bad = BadBankRow{account.trimmed(),
                                      0,
                                      shownDate(stored, r.text(0)),
                                      shownAmount(stored, 0, r.text(3)),
                                      shownAmount(stored, 1, r.text(4)),
                                      shownAmount(stored, 2, r.text(5)),
                                      formatText(iBank, r.text(1)),
                                      formatText(iBank, r.text(2)),
                                      problem};
            }
        }
        BankRow b;
        b.date = stored.date;
        const auto amount = [&stored](int i) { return model::fromAgorot(stored.agorot[i].value_or(0)); };
        b.in = amount(0);
        b.out = amount(1);
        b.balance = amount(2);
        read.rows.append(b, storedUtf8(r, 1, confirmOther), storedUtf8(r, 2, descriptionOther));
        return true;
    });
    // Its place among the account's rows as written (a refused intake is rare: counted then).
    if (read.bad)
        read.bad->row = int(bank.scalar(QStringLiteral("SELECT count(*) FROM ") + table.sql()
                                             + QStringLiteral(" WHERE trim(accountNum)=? AND rowid<=?"),
                                         {account.trimmed(), badRowid})
                                .toLongLong());
    return read;
}

BankRows readAccountRows(platform::Connection& bank, int iBank, const QString& account)
{
    return readAccount(bank, iBank, account).rows;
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
