// The loader's read of the lines: counting them, the query that reads them and the read of each
// record into the lines array.
#include "startup/LoadPass.h"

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
const QString kLineFields = QStringLiteral(
    ".id, kind, date, confirm, detail, [in], out, TypeNum, zee, memo, [relate], IndTzefi FROM ");

const QByteArray kZeeUtf8 = model::ZEE_STRING.toUtf8();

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

Loader::Step Loader::countLines(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    QString countQuery;
    linesQuery(&countQuery);
    const int count = s.cn->scalar(countQuery).toInt();
    if (afterLinesCountedProc)
        afterLinesCountedProc();
    const int previousNLines = g.nLines;   // the unsaved new line, when there was one, follows
    g.nLines = count;
    pass.count = count;
    dbMsg(QStringLiteral("openDB"), QStringLiteral("nLines=") + QString::number(count));
    if (count <= 0) {
        handleZeroLines();
        return Step::Stop;
    }
    // Entries are overwritten as the records are read, or made as they are read where the
    // array ends; the ones a shorter file leaves behind are emptied after the pass. The count
    // only sizes the arrays: another process may add lines before they are read, and the arrays
    // then grow with the records.
    pass.previousLines = std::min<int>(previousNLines + 1, g.lines.size());
    g.lines.reserve(count + LinesPass::spareLines);
    platform::prepareLargeFill(g.lines.constData(), size_t(count) * sizeof(lineRecord));
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("redim lines OK"));
    g.alternatingIndexes.fill(0, count + LinesPass::spareLines);
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("redim alternatingIndexes OK"));
    prepareGrid(count + 1);
    return Step::Continue;
}

void Loader::readRecords(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    m_theRow = -1;
    g.iRowAboveRed = -1;
    if (!mainView())
        g.balancingLineID = -1;
    pass.new3Copy = s.progMode == 4 && w.newLineDialogType == 3;
    m_storedAmountTexts.clear();
    pass.records.reserve(size_t(pass.count));
    platform::prepareLargeFill(pass.records.data(), size_t(pass.count) * sizeof(LinesPass::ReadRecord));
    pass.inMemoryOrder = canOrderLinesInMemory();
    // A long read lets the window repaint and shows how far it has come; meanwhile the lines read
    // so far are the loaded ones.
    auto readProgress = [&] {
        if (pass.count < kProgressLines)
            return model::Progress();
        return model::Progress(pass.count, [this, &g, &pass](int percent) {
            g.nLines = pass.kept;
            setStatus(shell::status::readingLinesDone(percent));
            // A test may hold the read here, the window alive, until it lets it go on or the
            // run is ending.
            shell::waitAtGate(QStringLiteral("lines"), [] { return platform::Connection::userFileWorkStopped(); });
            endLoadWhenStopped();
        }, kProgressLines);
    };
    pass.progress = readProgress();
    const auto read = [this, &pass](const platform::StatementRow& r) { return readRecord(pass, r); };
    if (pass.inMemoryOrder) {
        pass.reloadedTexts.keep(g.lines, m_linePlacesById);
        pass.orderKeys.reserve(pass.count);
        s.cn->forEachRow(linesQuery(nullptr, false), {}, read);
    }
    if (!pass.inMemoryOrder) {
        // The query sorts the lines (also when a record's place could not be told in memory:
        // they are read again, in order).
        pass.reloadedTexts.forget();
        pass.records.clear();
        pass.unknownKinds.clear();
        m_storedAmountTexts.clear();
        pass.kept = 0;
        pass.progress = readProgress();
        LoadCache loadCache(*s.cn);
        s.cn->forEachRow(linesQuery(nullptr), {}, read);
    }
    pass.reloadedTexts.forget();
    pass.progress.finish();
}

bool Loader::readRecord(LinesPass& pass, const platform::StatementRow& r)
{
    using Type = platform::StatementRow::Type;
    auto& g = w.grid;
    if (pass.inMemoryOrder && !pass.orderKeys.add(r, 0, 1, 2, 4, 5, 6)) {
        pass.inMemoryOrder = false;
        return false;
    }
    LinesPass::ReadRecord rec;
    const qint64 id = r.integer(0);   // every id is a whole number (checkLineIds)
    rec.id = id;
    const bool memoIsNull = r.isNull(9);
    QString memo = memoIsNull ? QString() : pass.shared.of(r, 9);
    rec.unsaved = !memoIsNull && model::hasUnsavedPrefix(memo);
    if (r.type(2) != Type::Text) {
        pass.lastDate = emptyDate;
        pass.lastDateValid = false;
        pass.lastDateText.clear();
    } else if (const QByteArrayView t = r.utf8(2); t != pass.lastDateText || pass.lastDateText.isNull()) {
        const QDate d = r.storedDate(2);
        pass.lastDateValid = d.isValid();
        pass.lastDate = d.isValid() ? d : emptyDate;
        pass.lastDateText = t.toByteArray();
        if (pass.lastDateText.isNull())
            pass.lastDateText = QByteArray("");
    }
    const QDate date = pass.lastDate;
    rec.date = date;
    const bool zeeText = r.type(8) == Type::Text;
    rec.zee = zeeText && r.utf8(8) == QByteArrayView(kZeeUtf8);
    rec.coord0 = zeeText && r.utf8(8) == QByteArrayView("coord0");

    const std::optional<qint64> in = r.storedAgorot(5), out = r.storedAgorot(6);
    if (!pass.lastDateValid || !in || !out)
        pass.lineWithoutDateOrAmount = true;

    const QString kind = r.isNull(1) ? QString() : pass.shared.of(r, 1);
    if (r.isNull(1) || !pass.cache.isCategory(kind)) {
        rec.unknown = int(pass.unknownKinds.size());
        pass.unknownKinds.push_back({r.value(0), r.value(1)});
        pass.records.push_back(rec);
        return true;
    }

    if (pass.kept >= g.lines.size())
        g.lines.emplace_back();
    // Every field is written: the record of an earlier load is overwritten in place.
    lineRecord& L = g.lines[pass.kept];
    rec.line = pass.kept;
    L.isPainted = false;
    L.id = id;
    L.kind = kind;
    L.Date = date;
    pass.reloadedTexts.moveTo(id);
    L.confirm = pass.reloadedTexts.confirm(r, 3);
    if (L.confirm.isEmpty()) {
        rec.blankReference = true;
        L.confirm = QStringLiteral(" ");
    }
    L.detail = pass.reloadedTexts.detail(r, 4);
    L.In = model::reallyConvNum(model::fromAgorot(in.value_or(0)), w.state.convFactor);
    L.out = model::reallyConvNum(model::fromAgorot(out.value_or(0)), w.state.convFactor);
    L.inIsNoNumber = pass.new3Copy && !in && !r.isNull(5);
    L.outIsNoNumber = pass.new3Copy && !out && !r.isNull(6);
    if (L.inIsNoNumber || L.outIsNoNumber) {
        // What is stored there; bytes as the SQL literal that spells them.
        auto stored = [&r](int f, bool isNumber) -> QString {
            if (isNumber || r.isNull(f))
                return QString();
            if (r.type(f) == Type::Blob)
                return QStringLiteral("X'") + QString::fromLatin1(r.value(f).toByteArray().toHex().toUpper())
                       + QLatin1Char('\'');
            // a stored number beyond the largest amount: its figure, as the grid writes figures
            if (r.type(f) == Type::Float || r.type(f) == Type::Integer)
                if (const QString figure = model::beyondAmountText(r.value(f).toDouble()); !figure.isEmpty())
                    return figure;
            return r.text(f);
        };
        m_storedAmountTexts.insert(id, {stored(5, in.has_value()), stored(6, out.has_value())});
    }
    L.Type = r.isNull(7) ? QString() : pass.cache.typeName(r.toInt(7));
    L.balance = 0;
    L.Memo = memoIsNull ? pass.noColour : rec.unsaved ? pass.shared.of(model::stripUnsavedPrefix(memo)) : memo;
    L.isTzefi = r.type(11) == Type::Integer ? r.integer(11) != 0
                                            : !r.isNull(11) && r.value(11).toLongLong() != 0;
    L.relate = qint16(r.toInt(10));
    pass.records.push_back(rec);
    ++pass.kept;
    pass.progress.step(qint64(pass.records.size()));
    return true;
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
