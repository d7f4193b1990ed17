// The loader's read of the lines: counting them, the query that reads them and the read of each
// record into the lines array.
#include "startup/LoadSteps.h"

#include "model/Formats.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/LargePages.h"
#include "shell/frmMain.h"
#include "shell/StatusLabel.h"
#include "shell/TestGates.h"

namespace startup {

using namespace detail;

namespace {
// The fields RecordReader reads, by their place.
const QString kLineFields = QStringLiteral(
    ".id, kind, date, confirm, detail, [in], out, TypeNum, zee, memo, [relate], IndTzefi FROM ");

// While the lines of a large file are read, the status text tells the share read, at most every
// kProgressLines lines.
constexpr int kProgressLines = 50000;

// With a file's usual page cache SQLite's sort writes its runs to temporary files once they pass
// a few megabytes and merges them back; while the lines query sorts, the cache allows
// kLoadCacheKiB, so the sort of a large file stays in memory. The limit
// is only a bound: memory is taken as the sort needs it and given back when the query ends.
constexpr int kLoadCacheKiB = 128 * 1024;
class LoadCache {
public:
    explicit LoadCache(platform::Connection& cn) : m_cn(cn)
    {
        m_before = cn.scalar(QStringLiteral("PRAGMA cache_size")).toInt();
        cn.scalar(QStringLiteral("PRAGMA cache_size=-%1").arg(kLoadCacheKiB));
    }
    ~LoadCache()
    {
        try {
            m_cn.scalar(QStringLiteral("PRAGMA cache_size=%1").arg(m_before));
        } catch (const platform::DbError&) {
            // the connection keeps the larger bound
        }
    }
    LoadCache(const LoadCache&) = delete;
    LoadCache& operator=(const LoadCache&) = delete;

private:
    platform::Connection& m_cn;
    int m_before = 0;
};
} // namespace

std::optional<Loader::LineCount> Loader::countLines()
{
    auto& g = w.grid;
    QString countQuery;
    linesQuery(&countQuery);
    const int count = w.state.cn->scalar(countQuery).toInt();
    if (afterLinesCountedProc)
        afterLinesCountedProc();
    const int previousNLines = g.nLines;   // the unsaved new line, when there was one, follows
    g.nLines = count;
    dbMsg(QStringLiteral("openDB"), QStringLiteral("nLines=") + QString::number(count));
    if (count <= 0) {
        handleZeroLines();
        return std::nullopt;
    }
    // Entries are overwritten as the records are read, or made as they are read where the
    // array ends; the ones a shorter file leaves behind are emptied after the pass. The count
    // only sizes the arrays: another process may add lines before they are read, and the arrays
    // then grow with the records.
    const LineCount counted{count, std::min<int>(previousNLines + 1, g.lines.size())};
    g.lines.reserve(count + kSpareLines);
    platform::prepareLargeFill(g.lines.constData(), size_t(count) * sizeof(lineRecord));
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("redim lines OK"));
    g.alternatingIndexes.fill(0, count + kSpareLines);
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("redim alternatingIndexes OK"));
    prepareGrid(count + 1);
    return counted;
}

LinesRead Loader::readRecords(const LineCount& counted)
{
    auto& s = w.state;
    w.grid.iRowAboveRed = -1;
    if (!mainView())
        w.grid.balancingLineID = -1;
    RecordReader::Purpose purpose;
    purpose.convFactor = s.convFactor;
    purpose.secondCopyOfBadLines = s.progMode == 4 && w.newLineDialogType == 3;
    const auto read = [](RecordReader& reader) {
        return [&reader](const platform::StatementRow& r) { return reader.readRecord(r); };
    };
    bool lineWithoutDateOrAmount = false;
    purpose.inMemoryOrder = canOrderLinesInMemory();
    if (purpose.inMemoryOrder) {
        RecordReader reader(w.grid.lines, w.grid.classification, counted.count, purpose);
        showReadProgress(reader, counted.count);
        reader.keepReloadedTexts(m_linePlacesById);
        s.cn->forEachRow(linesQuery(nullptr, false), {}, read(reader));
        if (reader.inMemoryOrder())
            return reader.finish();
        lineWithoutDateOrAmount = reader.lineWithoutDateOrAmount();
    }
    // The query sorts the lines (also when a record's place could not be told in memory: they
    // are read again, in order).
    purpose.inMemoryOrder = false;
    RecordReader reader(w.grid.lines, w.grid.classification, counted.count, purpose);
    showReadProgress(reader, counted.count);
    {
        LoadCache loadCache(*s.cn);
        s.cn->forEachRow(linesQuery(nullptr), {}, read(reader));
    }
    LinesRead lines = reader.finish();
    lines.lineWithoutDateOrAmount = lines.lineWithoutDateOrAmount || lineWithoutDateOrAmount;
    return lines;
}

void Loader::showReadProgress(RecordReader& reader, int count)
{
    // A long read lets the window repaint and shows how far it has come; meanwhile the lines read
    // so far are the loaded ones.
    if (count < kProgressLines)
        return;
    reader.reportProgress(kProgressLines, [this](int percent, int kept) {
        w.grid.nLines = kept;
        setStatus(shell::status::readingLinesDone(percent));
        // A test may hold the read here, the window alive, until it lets it go on or the run is
        // ending.
        shell::waitAtGate(QStringLiteral("lines"), [] { return platform::Connection::userFileWorkStopped(); });
        endLoadWhenStopped();
    });
}

bool Loader::canOrderLinesInMemory() const
{
    // The whole table, each line once, by a row number, its texts in UTF-8 compared byte by
    // byte: the order worked out in memory is the query's, ties included.
    auto& cn = *w.state.cn;
    const platform::TableName T = table();
    if (w.state.progMode == 4 || !cn.isRowNumber(T, QStringLiteral("id"))
        || cn.scalar(QStringLiteral("PRAGMA encoding")).toString() != QLatin1String("UTF-8"))
        return false;
    for (const char* column : {"date", "detail", "in", "out"})
        if (cn.columnCollation(T, QLatin1String(column)).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QString Loader::linesQuery(QString* countQuery, bool ordered) const
{
    const platform::TableName T = table();
    QString filter;
    if (w.state.progMode == 4) {
        if (w.newLineDialogType == 3)
            filter = kBadLineFilter;
        else
            filter = QStringLiteral(" WHERE substr(zee,1,5)='coord'");
    }
    if (countQuery)
        *countQuery = QStringLiteral("SELECT count(*) FROM ") + T.sql() + filter;
    const QString lines = QStringLiteral("SELECT ") + T.sql() + kLineFields + T.sql() + filter;
    return ordered ? lines + QStringLiteral(" ORDER BY ") + model::lineOrder(T) : lines;
}

} // namespace startup
