// The loader's pass over the lines read in line order: the lines put in that order, the repairs
// noted on the way written, and the reset line placed.
#include "startup/LoadSteps.h"

#include "model/Formats.h"
#include "model/LinePermutation.h"
#include "model/LineRepairs.h"
#include "model/MainGridState.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

#include <QSet>

#include <numeric>

namespace startup {

using namespace detail;

namespace {
// The line to come back to after the load: the one the window's theID names, or, after a load
// that left the marked lines (copyOfPaintedIDs), the first of them in line order.
class LineToReturnTo {
public:
    explicit LineToReturnTo(MainGridState& g) : m_g(g), m_id(lineRecord::idNamed(g.theID))
    {
        if (g.copyOfPaintedIDs)
            for (const QString& marked : std::as_const(*g.copyOfPaintedIDs))
                m_markedBefore.insert(lineRecord::idNamed(marked));
    }
    // Whether the line with this id, the next in line order, is the one.
    bool is(qint64 id)
    {
        if (m_g.copyOfPaintedIDs && m_markedBefore.contains(id)) {
            m_g.theID = QString::number(id);
            m_id = id;
            m_g.theOffset = 0;
            m_g.copyOfPaintedIDs.reset();
        }
        return id == m_id;
    }

private:
    MainGridState& m_g;
    qint64 m_id;
    QSet<qint64> m_markedBefore;
};
} // namespace

// What the pass over the records in line order gives: what the later steps take, and for each
// line in line order its line in reading order.
struct Loader::LineOrderPass {
    LinesInOrder found;
    std::vector<int> lineRead;
};

Loader::LinesInOrder Loader::putInLineOrder(RecordsRead&& read, int previousLines)
{
    std::vector<int> order;   // the records in line order
    if (read.inMemoryOrder) {
        order = read.orderKeys.order();
        read.orderKeys.clear();
    } else {
        order.resize(read.records.size());
        std::iota(order.begin(), order.end(), 0);
    }
    LineOrderPass pass = passInLineOrder(read, order);
    const bool readById = read.inMemoryOrder;
    read = {};
    keepLines(pass.lineRead, readById, previousLines);
    return std::move(pass.found);
}

Loader::LineOrderPass Loader::passInLineOrder(const RecordsRead& read, const std::vector<int>& order)
{
    auto& s = w.state;
    LineOrderPass pass;
    LinesInOrder& found = pass.found;
    LineToReturnTo lineToReturnTo(w.grid);
    pass.lineRead.reserve(size_t(read.kept));
    QDate firstDate;   // of the first line
    int i = 0;
    for (const int k : order) {
        const ReadRecord& rec = read.records[size_t(k)];
        if (lineToReturnTo.is(rec.id))
            found.theRow = i + 1;
        if (rec.unsaved) {
            found.theRow = i + 1;
            found.repairs.unsavedMemos << QVariant(qlonglong(rec.id));
        }
        if (s.progMode == 4 && w.newLineDialogType == 2)
            s.targetDate = rec.date;
        if (!mainView() && rec.coord0)
            w.grid.balancingLineID = rec.id;
        if (mainView())
            noteResetMarker(rec, i, firstDate, found.placement);
        if (rec.line < 0) {
            model::writeLog(QStringLiteral("openDB"), QStringLiteral("invalid or no kind in database"));
            if (!read.secondCopyOfBadLines)
                found.repairs.deletions.push_back(read.unknownKinds[rec.unknown]);
            continue;
        }
        if (rec.blankReference)
            found.repairs.blankReferences << QVariant(qlonglong(rec.id));
        if (i == 0)
            firstDate = rec.date;
        pass.lineRead.push_back(rec.line);
        ++i;
    }
    return pass;
}

void Loader::noteResetMarker(const ReadRecord& rec, int row, const QDate& firstDate,
                             model::ResetLinePlacement& placement)
{
    if (placement.onRecord(rec.date, rec.zee, rec.zee ? QString::number(rec.id) : QString(), row)) {
        platform::msgBox(QStringLiteral("more than one line with zee in database"), MsgButtons::OK,
                         MsgIcon::None, QStringLiteral("דונמר"), false, &w);
        dbMsg(QStringLiteral("openDB"), QStringLiteral("more than one line with zee in database"));
    }
    if (rec.zee && w.state.progMode == 6)
        w.grid.iBankRowAboveRed = int((row > 0 ? firstDate : rec.date).daysTo(placement.ipusDate())) + 1;
}

void Loader::keepLines(const std::vector<int>& lineRead, bool readById, int previousLines)
{
    auto& g = w.grid;
    // Read unordered, the lines came by ascending id: their places, in that order, for the next
    // load.
    m_linePlacesById.clear();
    if (readById)
        m_linePlacesById = model::inverseOrder(lineRead);
    model::moveToOrder(g.lines, lineRead);
    const int n = int(lineRead.size());
    g.nLines = n;
    for (int j = n; j < previousLines; ++j)
        g.lines[j] = lineRecord();
    if (g.lines.size() < n + kSpareLines) {
        g.lines.resize(n + kSpareLines);
        g.alternatingIndexes.resize(g.lines.size());
    }
}

Loader::Step Loader::writeRepairs(const LineRepairsFound& repairs)
{
    const platform::TableName T = table();
    if (!repairs.deletions.isEmpty() && w.grid.nLines == 0) {
        // No line has a kind of the kind table: the table is damaged, not the lines.
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("no line has a valid kind"));
        error(QStringLiteral("לאף שורה בקובץ אין סיווג חוקי, כנראה שטבלת הסיווגים פגומה.")
              + QLatin1Char('\n') + QStringLiteral("לא נמחקה אף שורה והקובץ לא תוקן."));
        return Step::Stop;
    }
    for (const UnknownKindLine& d : repairs.deletions)
        platform::msgBox(model::unknownKindMessage(model::FormatKind(d.kind.toString())), MsgButtons::OK,
                         MsgIcon::Exclamation, model::unknownKindTitle, true, &w);
    if (repairs.none())
        return Step::Continue;
    platform::Connection::Transaction tx(*w.state.cn);
    for (const UnknownKindLine& d : repairs.deletions) {
        if (d.kind.isNull())
            exec(QStringLiteral("openDB"), QStringLiteral("DELETE FROM ") + T.sql() + " WHERE id = ?", {d.id});
        else
            exec(QStringLiteral("openDB"), QStringLiteral("DELETE FROM ") + T.sql() + " WHERE id = ? AND kind = ?",
                 {d.id, d.kind});
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("line was deleted"));
    }
    for (const QVariant& id : repairs.blankReferences)
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set confirm = ' ' WHERE id = ?", {id});
    for (const QVariant& id : repairs.unsavedMemos)
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set [memo] = substr([memo],9) WHERE id = ?",
             {id});
    tx.commit();
    return Step::Continue;
}

void Loader::placeResetLine(model::ResetLinePlacement& placement)
{
    auto& s = w.state;
    auto& g = w.grid;
    const platform::TableName T = table();
    if (!mainView())
        return;
    const int row = placement.finish(g.nLines);
    if (row > 0) {
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("setting iRowAboveRed to ") + QString::number(row));
        g.iRowAboveRed = row;
        g.ipusID = g.lines[row - 1].idText();
        s.ipusDate = g.lines[row - 1].Date;
        dbMsg(QStringLiteral("openDB"), QStringLiteral("putting ZEE_STRING"));
    }
    // Every marker is cleared and exactly one is set, together; a file whose only marker
    // already sits on that line is not written.
    if (row > 0 && (placement.extraMarkers() > 0 || placement.idWithFoundZee() != g.ipusID)) {
        platform::Connection::Transaction tx(*s.cn);
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set zee = ' ' WHERE zee = ?", {model::ZEE_STRING});
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set zee = ? WHERE id = ?",
             {model::ZEE_STRING, g.ipusID.toLongLong()});
        tx.commit();
    }
}

} // namespace startup
