#include "consolidation/BankReportRun.h"

#include "consolidation/TransferWrite.h"
#include "model/CfxSchema.h"
#include "model/LineOrder.h"
#include "model/Trace.h"
#include "platform/Connection.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace consolidation {

namespace {

// The columns of a lines table that the merged tables take, as the schema names them.
const QStringList kLineColumns = {
    QStringLiteral("id"),     QStringLiteral("kind"),    QStringLiteral("date"),
    QStringLiteral("confirm"), QStringLiteral("detail"), QStringLiteral("in"),
    QStringLiteral("out"),    QStringLiteral("TypeNum"), QStringLiteral("zee"),
    QStringLiteral("memo"),   QStringLiteral("relate"),  QStringLiteral("IndTzefi"),
    QStringLiteral("ConstantLineNum")};

QString quotedList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << QLatin1Char('"') + n + QLatin1Char('"');
    return q.join(QLatin1Char(','));
}

void removeDatabaseFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Copies the lines of src, attached to merged as "other", into the merged lines table, zee set
// to k and the line's id kept as its source id, and makes dunmar<k> the view of them under their
// own ids. The rows go from file to file inside SQLite, never through the program.
void copyLines(platform::Connection& src, platform::Connection& merged, int k)
{
    const QStringList present = src.columns(QStringLiteral("dunmar"));
    QStringList selected, targets;
    for (const QString& c : kLineColumns) {
        if (!present.contains(c, Qt::CaseInsensitive))
            continue;
        selected << (c == QLatin1String("zee") ? QStringLiteral("?") : QLatin1Char('"') + c + QLatin1Char('"'));
        targets << (c == QLatin1String("id") ? QStringLiteral("sourceId") : c);
    }
    const QString zee = QString::number(k);
    merged.execute(QStringLiteral("INSERT INTO dunmar (%1) SELECT %2 FROM other.dunmar")
                       .arg(quotedList(targets), selected.join(QLatin1Char(','))),
                   targets.contains(QStringLiteral("zee")) ? QVariantList{zee} : QVariantList{});
    QStringList viewColumns{QStringLiteral("sourceId AS id")};
    for (const QString& c : kLineColumns.mid(1))
        viewColumns << QLatin1Char('"') + c + QLatin1Char('"');
    merged.execute(QStringLiteral("CREATE VIEW dunmar%1 AS SELECT %2 FROM dunmar WHERE zee = '%1'")
                       .arg(zee, viewColumns.join(QLatin1Char(','))));
}

} // namespace

QString includedNamesText(const QStringList& shortNames)
{
    return shortNames.join(QLatin1Char(',')).left(130);
}

FileFigures readFileFigures(platform::Connection& src, const QDate& fromDate, int nDays)
{
    FileFigures f;
    f.income.fill(0, nDays);
    f.expense.fill(0, nDays);
    const QDate toDate = fromDate.addDays(nDays - 1);
    const QString last = toDate.toString(Qt::ISODate);
    const std::optional<platform::Row> defaults =
        src.queryOne(QStringLiteral("SELECT Credit FROM Defaults"));
    f.credit = defaults ? defaults->number(QStringLiteral("Credit")) : 0;   // an empty credit is 0
    // The day sums of the lines up to the period's end; a line without a readable date is left
    // out.
    src.forEach(QStringLiteral("SELECT substr(date,1,10) AS d, TOTAL(\"in\") AS i, TOTAL(out) AS o "
                               "FROM dunmar WHERE substr(date,1,10) <= ? GROUP BY substr(date,1,10)"),
                {last}, [&](const platform::Row& r) {
                    const QDate day = QDate::fromString(r.text(QStringLiteral("d")), Qt::ISODate);
                    if (!day.isValid())
                        return true;
                    const qint64 d = fromDate.daysTo(day);
                    const double in = r.number(QStringLiteral("i"));
                    const double out = r.number(QStringLiteral("o"));
                    if (d < 0)
                        f.opening += in - out;
                    else if (d < nDays) {
                        f.income[int(d)] += in;
                        f.expense[int(d)] += out;
                    }
                    return true;
                });
    // The reset line: the last one in the line order up to the period's end.
    const QVariant reset = src.scalar(
        QStringLiteral("SELECT date FROM dunmar WHERE zee = 'ZZZZZZZZZZ' AND substr(date,1,10) <= ? "
                       "ORDER BY ") + maingrid::lineOrderReversed() + QStringLiteral(" LIMIT 1"),
        {last});
    const QDate resetDate = platform::storedDate(reset);
    if (resetDate.isValid()) {
        const qint64 d = fromDate.daysTo(resetDate);
        f.resetDay = int(std::max<qint64>(d, -1000000)) + 1;
    }
    return f;
}

RunResult runConsolidation(QVector<ListedFile>& files, const QDate& fromDate, const QDate& toDate,
                           const PasswordCheck& askPassword, const QString& folder)
{
    globals::TracedProc p(QStringLiteral("doReport"));
    RunResult result;
    const int nDays = int(fromDate.daysTo(toDate)) + 1;
    const QString tempPath = folder + QStringLiteral("tempDunmarMerged.cfx");
    removeDatabaseFile(tempPath);
    maingrid::buildCfx(tempPath, QString());
    platform::Connection merged;
    merged.open(tempPath);
    // A scratch file until it is complete: a failed build is deleted, so no journal on disk and
    // no waiting for the disk.
    merged.scalar(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    merged.execute(QStringLiteral("PRAGMA synchronous=OFF"));
    merged.execute(QStringLiteral("PRAGMA cache_size=-65536"));
    merged.execute(QStringLiteral("ALTER TABLE dunmar ADD COLUMN sourceId INTEGER"));
    QVector<FileFigures> figures;
    QStringList shortNames;
    qint64 mostKinds = 0;
    for (int i = 0; i < files.size(); ++i) {
        ListedFile& file = files[i];
        if (!file.available)
            continue;
        platform::Connection src;
        const QString shortName = globals::getShortFileName(file.path);
        try {
            src.openReadOnly(file.path);
            if (askPassword)
                file.included = askPassword(src, shortName);
            if (!file.included)
                continue;
            const int k = int(figures.size());
            FileFigures f = readFileFigures(src, fromDate, nDays);
            const qint64 kinds = src.scalar(QStringLiteral("SELECT COUNT(id) FROM category")).toLongLong();
            {
                // What this file puts into the merged database goes in whole or not at all.
                AttachedFile attached(merged, file.path);
                platform::Connection::Transaction tx(merged);
                copyLines(src, merged, k);
                if (kinds > mostKinds) {
                    merged.execute(QStringLiteral("DELETE FROM category"));
                    merged.execute(QStringLiteral("INSERT INTO category (id, category) SELECT id, category FROM other.category"));
                }
                tx.commit();
            }
            if (kinds > mostKinds) {
                mostKinds = kinds;
                result.kindsFileIndex = k;
            }
            f.path = file.path;
            f.factor = file.factor;
            figures << f;
            result.listedIndexOf << i;
            shortNames << shortName;
        } catch (const platform::DbError& e) {
            p.log(QStringLiteral("cannot read a listed file"));
            file.available = false;
            file.included = false;
            result.unreadable << file.path;
        }
    }
    merged.close();
    result.includedFileNames = includedNamesText(shortNames);
    result.report = consolidate(fromDate, nDays, std::move(figures));
    if (result.report.nFiles() == 0) {
        removeDatabaseFile(tempPath);
        return result;
    }
    result.mergedDbPath = folder + result.includedFileNames + QStringLiteral(".cfx");
    removeDatabaseFile(result.mergedDbPath);
    if (!QFile::rename(tempPath, result.mergedDbPath))
        throw platform::DbError(QStringLiteral("Cannot replace %1").arg(result.mergedDbPath), true);
    return result;
}

} // namespace consolidation
