// The loader's pass over the lines read in line order: the lines put in that order, the repairs
// noted on the way written, and the reset line placed.
#include "startup/LoadPass.h"

#include "model/Formats.h"
#include "model/LineRepairs.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

#include <QSet>

#include <numeric>

using platform::MsgButtons;
using platform::MsgIcon;

namespace startup {

using namespace detail;

void Loader::putInLineOrder(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    if (pass.inMemoryOrder) {
        pass.order = pass.orderKeys.order();
        pass.orderKeys.clear();
    } else {
        pass.order.resize(pass.records.size());
        std::iota(pass.order.begin(), pass.order.end(), 0);
    }

    // The line to return to and the marked lines, by the ids their texts name.
    qint64 theId = lineRecord::idNamed(g.theID);
    QSet<qint64> markedBefore;
    if (g.copyOfPaintedIDs)
        for (const QString& marked : std::as_const(*g.copyOfPaintedIDs))
            markedBefore.insert(lineRecord::idNamed(marked));

    std::vector<int> lineRead;   // for each line in line order, its line in reading order
    lineRead.reserve(size_t(pass.kept));
    QDate firstDate;             // of the first line
    int i = 0;
    for (const int k : pass.order) {
        const LinesPass::ReadRecord& rec = pass.records[size_t(k)];
        if (g.copyOfPaintedIDs && markedBefore.contains(rec.id)) {
            g.theID = QString::number(rec.id);
            theId = rec.id;
            g.theOffset = 0;
            g.copyOfPaintedIDs.reset();
        }
        if (rec.id == theId)
            m_theRow = i + 1;
        if (rec.unsaved) {
            m_theRow = i + 1;
            pass.unsavedMemos << QVariant(qlonglong(rec.id));
        }
        if (s.progMode == 4 && w.newLineDialogType == 2)
            s.targetDate = rec.date;
        if (!mainView() && rec.coord0)
            g.balancingLineID = rec.id;
        if (mainView()) {
            if (pass.placement.onRecord(rec.date, rec.zee, rec.zee ? QString::number(rec.id) : QString(), i)) {
                platform::msgBox(QStringLiteral("more than one line with zee in database"),
                                 MsgButtons::OK, MsgIcon::None, QStringLiteral("דונמר"), false, &w);
                dbMsg(QStringLiteral("openDB"), QStringLiteral("more than one line with zee in database"));
            }
            if (rec.zee && s.progMode == 6)
                g.iBankRowAboveRed = int((i > 0 ? firstDate : rec.date).daysTo(pass.placement.ipusDate())) + 1;
        }
        if (rec.line < 0) {
            model::writeLog(QStringLiteral("openDB"), QStringLiteral("invalid or no kind in database"));
            if (!pass.new3Copy)
                pass.deletions.push_back(pass.unknownKinds[rec.unknown]);
            continue;
        }
        if (rec.blankReference)
            pass.blankReferences << QVariant(qlonglong(rec.id));
        if (i == 0)
            firstDate = rec.date;
        lineRead.push_back(rec.line);
        ++i;
    }
    pass.records = {};
    // Read unordered, the lines came by ascending id: their places, in that order, for the next
    // load.
    m_linePlacesById.clear();
    if (pass.inMemoryOrder) {
        m_linePlacesById.resize(lineRead.size());
        for (size_t place = 0; place < lineRead.size(); ++place)
            m_linePlacesById[size_t(lineRead[place])] = int(place);
    }
    // The lines are moved to their places in line order, one cycle of the permutation at a time.
    std::vector<bool> placed(lineRead.size());
    for (size_t start = 0; start < lineRead.size(); ++start) {
        if (placed[start] || lineRead[start] == int(start))
            continue;
        lineRecord held = std::move(g.lines[qsizetype(start)]);
        size_t to = start;
        for (;;) {
            placed[to] = true;
            const size_t from = size_t(lineRead[to]);
            if (from == start) {
                g.lines[qsizetype(to)] = std::move(held);
                break;
            }
            g.lines[qsizetype(to)] = std::move(g.lines[qsizetype(from)]);
            to = from;
        }
    }
    g.nLines = i;
    for (int j = i; j < pass.previousLines; ++j)
        g.lines[j] = lineRecord();
    if (g.lines.size() < i + LinesPass::spareLines) {
        g.lines.resize(i + LinesPass::spareLines);
        g.alternatingIndexes.resize(g.lines.size());
    }
}

Loader::Step Loader::writeRepairs(const LinesPass& pass)
{
    const platform::TableName T = table();
    if (!pass.deletions.isEmpty() && w.grid.nLines == 0) {
        // No line has a kind of the kind table: the table is damaged, not the lines.
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("no line has a valid kind"));
        error(QStringLiteral("לאף שורה בקובץ אין סיווג חוקי, כנראה שטבלת הסיווגים פגומה.")
              + QLatin1Char('\n') + QStringLiteral("לא נמחקה אף שורה והקובץ לא תוקן."));
        return Step::Stop;
    }
    for (const LinesPass::Deletion& d : pass.deletions)
        platform::msgBox(model::unknownKindMessage(model::FormatKind(d.kind.toString())), MsgButtons::OK,
                         MsgIcon::Exclamation, model::unknownKindTitle, true, &w);
    if (pass.deletions.isEmpty() && pass.blankReferences.isEmpty() && pass.unsavedMemos.isEmpty())
        return Step::Continue;
    platform::Connection::Transaction tx(*w.state.cn);
    for (const LinesPass::Deletion& d : pass.deletions) {
        if (d.kind.isNull())
            exec(QStringLiteral("openDB"), QStringLiteral("DELETE FROM ") + T.sql() + " WHERE id = ?", {d.id});
        else
            exec(QStringLiteral("openDB"), QStringLiteral("DELETE FROM ") + T.sql() + " WHERE id = ? AND kind = ?",
                 {d.id, d.kind});
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("line was deleted"));
    }
    for (const QVariant& id : pass.blankReferences)
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set confirm = ' ' WHERE id = ?", {id});
    for (const QVariant& id : pass.unsavedMemos)
        exec(QStringLiteral("openDB"), QStringLiteral("UPDATE ") + T.sql() + " set [memo] = substr([memo],9) WHERE id = ?",
             {id});
    tx.commit();
    return Step::Continue;
}

void Loader::placeResetLine(LinesPass& pass)
{
    auto& s = w.state;
    auto& g = w.grid;
    const platform::TableName T = table();
    m_zeeFound = pass.placement.zeeFound();
    if (!mainView())
        return;
    model::ResetLinePlacement& placement = pass.placement;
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
