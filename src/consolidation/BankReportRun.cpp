#include "consolidation/BankReportRun.h"

#include "consolidation/TransferWrite.h"
#include "model/CfxSchema.h"
#include "model/DatePredicates.h"
#include "model/Formats.h"
#include "model/LineOrder.h"
#include "model/LinesTable.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"
#include "reports/ReportData.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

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
        q << platform::quotedIdentifier(n);
    return q.join(QLatin1Char(','));
}

void removeDatabaseFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Copies the lines of the file attached to merged as "other" (its lines table has the columns
// present) into the merged lines table, zee set to k and the line's id kept as its source id,
// and makes dunmar<k> the view of them under their own ids. The rows go from file to file inside
// SQLite, never through the program.
void copyLines(platform::Connection& merged, int k, const QStringList& present)
{
    QStringList selected, targets;
    for (const QString& c : kLineColumns) {
        if (!present.contains(c, Qt::CaseInsensitive))
            continue;
        selected << (c == QLatin1String("zee") ? QStringLiteral("?") : platform::quotedIdentifier(c));
        targets << (c == QLatin1String("id") ? QStringLiteral("sourceId") : c);
    }
    const QString zee = QString::number(k);
    merged.execute(QStringLiteral("INSERT INTO dunmar (%1) SELECT %2 FROM other.dunmar")
                       .arg(quotedList(targets), selected.join(QLatin1Char(','))),
                   targets.contains(QStringLiteral("zee")) ? QVariantList{zee} : QVariantList{});
    QStringList viewColumns{QStringLiteral("sourceId AS id")};
    for (const QString& c : kLineColumns.mid(1))
        viewColumns << platform::quotedIdentifier(c);
    merged.execute(QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM dunmar WHERE zee = '%3'")
                       .arg(platform::TableName(QStringLiteral("dunmar") + zee).sql(),
                            viewColumns.join(QLatin1Char(',')), zee));
}

// A listed file left out of this run, by its index in the list, and why.
struct LeftOut {
    int listed = 0;
    QString reason;
};

// Marks listed file i unreadable in this run for the failure e and notes it in unreadable.
void markUnreadable(QVector<ListedFile>& files, int i, const platform::DbError& e, std::vector<LeftOut>& unreadable,
                    model::TracedProc& p)
{
    p.log(QStringLiteral("cannot read a listed file"));
    files[i].available = false;
    files[i].included = false;
    unreadable.push_back({i, model::dbFailureForUser(p.name(), e)});
}

// A listed file that passed its password check, as the run found it before reading its lines.
struct IncludedFile {
    int listed = 0;   // index in the list
    QString shortName;
    qint64 kinds = 0;
    QStringList columns;   // of its lines table
    // The connection its figures are read on, on a thread of their own. It is made and closed
    // here, on the thread that attaches the same file to the merged database: SQLite closes a
    // descriptor at once when no connection of this process holds a lock on the file, and a lock
    // taken on another thread in that moment would be dropped by the close. (Declared before the
    // figures: their future, ended first, waits for the read.)
    std::unique_ptr<platform::Connection> reader = std::make_unique<platform::Connection>();
    std::future<FileFigures> figures;
};

// Opens every available file and asks its password, before any file's lines are read, so that
// no prompt waits for a read. A file that cannot be opened is marked unreadable.
std::vector<IncludedFile> openIncludedFiles(QVector<ListedFile>& files, const PasswordCheck& askPassword,
                                            std::vector<LeftOut>& unreadable, model::TracedProc& p)
{
    std::vector<IncludedFile> included;
    for (int i = 0; i < files.size(); ++i) {
        ListedFile& file = files[i];
        if (!file.available)
            continue;
        IncludedFile in;
        in.listed = i;
        in.shortName = model::getShortFileName(file.path);
        try {
            platform::Connection src;
            src.openUserFile(file.path, platform::Connection::Access::ReadOnly);
            model::requireLinesWithIds(src);
            if (askPassword)
                file.included = askPassword(src, in.shortName);
            if (!file.included)
                continue;
            in.kinds = src.scalar(QStringLiteral("SELECT COUNT(id) FROM category")).toLongLong();
            in.columns = src.columns(QStringLiteral("dunmar"));
        } catch (const platform::DbError& e) {
            markUnreadable(files, i, e, unreadable, p);
            continue;
        }
        included.push_back(std::move(in));
    }
    return included;
}

} // namespace

QString unreadableFileMessage(const UnreadableFile& file)
{
    return QStringLiteral("לא ניתן לקרוא את הקובץ, והוא לא ייכלל בדו\"ח:\n") + model::ltrText(file.path)
           + QStringLiteral("\n") + file.reason + QLatin1Char('.');
}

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
    f.credit = reports::readCredit(src);
    // The day sums of each line's agorot up to the period's end; a line without a readable date
    // is left out.
    src.forEach(QStringLiteral("SELECT %1 AS d, agorotsum(agorot(\"in\")) AS i, agorotsum(agorot(out)) AS o "
                               "FROM dunmar WHERE %1 <= ? GROUP BY %1")
                    .arg(model::lineDay),
                {last}, [&](const platform::Row& r) {
                    const QDate day = QDate::fromString(r.text(QStringLiteral("d")), Qt::ISODate);
                    if (!day.isValid())
                        return true;
                    const qint64 d = fromDate.daysTo(day);
                    const model::AgorotSum in = model::AgorotSum::fromSql(r.value(QStringLiteral("i")));
                    const model::AgorotSum out = model::AgorotSum::fromSql(r.value(QStringLiteral("o")));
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
        QStringLiteral("SELECT date FROM dunmar WHERE zee = 'ZZZZZZZZZZ' AND %1 <= ? ORDER BY ")
                .arg(model::lineDay) + model::lineOrderReversed() + QStringLiteral(" LIMIT 1"),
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
    model::TracedProc p(QStringLiteral("doReport"));
    RunResult result;
    const int nDays = int(fromDate.daysTo(toDate)) + 1;
    const QString tempPath = folder + QStringLiteral("tempDunmarMerged.cfx");
    removeDatabaseFile(tempPath);
    model::buildCfx(tempPath, QString());
    platform::Connection merged;
    merged.open(tempPath);
    // A scratch file until it is complete: a failed build is deleted, so no journal on disk and
    // no waiting for the disk.
    merged.scalar(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    merged.execute(QStringLiteral("PRAGMA synchronous=OFF"));
    merged.execute(QStringLiteral("PRAGMA cache_size=-65536"));
    merged.execute(QStringLiteral("ALTER TABLE dunmar ADD COLUMN sourceId INTEGER"));
    std::vector<LeftOut> unreadable;
    std::vector<IncludedFile> included = openIncludedFiles(files, askPassword, unreadable, p);
    // Then each file's day sums are read on a connection and a thread of their own, a few files
    // ahead, while the lines are copied into the merged database one file after the other.
    const size_t ahead = size_t(std::max(1, QThread::idealThreadCount()));
    size_t started = 0;
    QVector<FileFigures> figures;
    QStringList shortNames;
    qint64 mostKinds = 0;
    for (size_t j = 0; j < included.size(); ++j) {
        for (; started < std::min(j + ahead, included.size()); ++started)
            included[started].figures =
                std::async(std::launch::async, [&src = *included[started].reader,
                                                path = files[included[started].listed].path, fromDate, nDays] {
                    src.openUserFile(path, platform::Connection::Access::ReadOnly);
                    return readFileFigures(src, fromDate, nDays);
                });
        IncludedFile& in = included[j];
        ListedFile& file = files[in.listed];
        try {
            const int k = int(figures.size());
            FileFigures f;
            {
                // What this file puts into the merged database goes in whole or not at all. The
                // file itself is only read: attached read-only, it takes no write lock and keeps
                // its bytes, and another program may go on writing it meanwhile.
                AttachedFile attached(merged, file.path, true);
                platform::Connection::Transaction tx(merged);
                copyLines(merged, k, in.columns);
                if (in.kinds > mostKinds) {
                    merged.execute(QStringLiteral("DELETE FROM category"));
                    merged.execute(QStringLiteral("INSERT INTO category (id, category) SELECT id, category FROM other.category"));
                }
                f = in.figures.get();
                tx.commit();
            }
            if (in.kinds > mostKinds) {
                mostKinds = in.kinds;
                result.kindsFileIndex = k;
            }
            f.path = file.path;
            f.factor = file.factor;
            figures << f;
            result.listedIndexOf << in.listed;
            shortNames << in.shortName;
        } catch (const platform::DbError& e) {
            markUnreadable(files, in.listed, e, unreadable, p);
        }
    }
    merged.close();
    // named in list order
    std::sort(unreadable.begin(), unreadable.end(), [](const LeftOut& a, const LeftOut& b) { return a.listed < b.listed; });
    for (const LeftOut& out : unreadable)
        result.unreadable << UnreadableFile{files[out.listed].path, out.reason};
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
