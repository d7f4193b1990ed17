// The loader's steps before the lines: the file's settings, kinds and types, and the checks among
// them that can refuse the file.
#include "startup/LoadSteps.h"

#include "model/ClassificationModel.h"
#include "model/LineRepairs.h"
#include "model/ResetLinePlacement.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"
#include "shell/StatusLabel.h"

#include <QAction>

namespace startup {

using namespace detail;

// Runs at the start of the load and leaves what it reads in the window's state and grid for the
// later steps. A Stop from the check of the line ids or of the kind table goes straight back to
// run(), which ends the load. The kinds and types are read before the kind table is checked.
// Reading can also write, since the invoiceCategs table is made or filled when absent or empty. A
// failed statement leaves by DbError towards openDB, except in checkBankNum, which catches it.
Loader::Step Loader::readSettings()
{
    if (checkLineIds() == Step::Stop)
        return Step::Stop;
    w.handleAuto();
    readInvoiceCategs();
    readClassification();
    if (checkKindTable() == Step::Stop)
        return Step::Stop;
    checkBankNum();
    readDefaults();
    // With progMode 4, run() skips checkNoIpus, so the reset line is looked up here for the two
    // dialog types that take it.
    if (w.state.progMode == 4 && (w.newLineDialogType == 1 || w.newLineDialogType == 3))
        readIpusLineByQuery();
    return Step::Continue;
}

void Loader::readInvoiceCategs()
{
    TracedProc p(QStringLiteral("readInvoiceCategs"));
    auto& cn = *w.state.cn;
    if (cn.tableExists(QStringLiteral("invoiceCategs"))) {
        p.log(QStringLiteral("gonna read invoiceCategs"));
        const auto row = cn.queryOne(QStringLiteral("SELECT * FROM invoiceCategs"));
        p.log(QStringLiteral("done reading invoiceCategs"));
        if (row) {
            w.state.theInvoiceCategs = row->text(QStringLiteral("detail")).trimmed();
            p.log(QStringLiteral("theInvoiceCategs=") + w.state.theInvoiceCategs);
            return;
        }
        // A table without its record: give it the one record it should have.
        p.log(QStringLiteral("invoiceCategs has no record"));
        cn.execute(QStringLiteral("INSERT INTO invoiceCategs (detail) VALUES (' ')"));
        return;
    }
    // The table is made like the lines table, so it carries the fields of a line; it gets one
    // record whose detail is one blank, also when the lines table is empty.
    p.log(QStringLiteral("going to execute SELECT MAX(id) FROM dunmar"));
    // MAX gives null on an empty table, which selects the branch below that has no line to copy.
    const QVariant maxId = cn.scalar(QStringLiteral("SELECT MAX(id) FROM dunmar"));
    p.log(QStringLiteral("maxID=") + maxId.toString());
    // The new table and its blank record are committed together: a statement that throws between
    // them never reaches commit().
    platform::Connection::Transaction tx(cn);
    if (maxId.isNull()) {
        // The condition 0 matches no line, so only the fields are copied and the record has to be
        // inserted.
        cn.copyTable(QStringLiteral("dunmar"), QStringLiteral("invoiceCategs"), QStringLiteral("0"));
        cn.execute(QStringLiteral("INSERT INTO invoiceCategs (detail) VALUES (' ')"));
    } else {
        cn.copyTable(QStringLiteral("dunmar"), QStringLiteral("invoiceCategs"),
                     QStringLiteral("[id]=?"), {maxId});
        cn.execute(QStringLiteral("UPDATE invoiceCategs set detail=' '"));
    }
    tx.commit();
}

void Loader::readClassification()
{
    auto& s = w.state;
    auto& g = w.grid;
    // The colours are set up only while there are none, so a reload keeps those already there.
    if (g.classification.colorNames.isEmpty())
        initializeColors(g.classification);

    setStatus(shell::status::readingKinds);
    dbMsg(QStringLiteral("openDB"), QStringLiteral("reading categories"));
    readKinds(*s.cn, g.classification);
    s.nCategories = g.classification.nCategories();

    setStatus(shell::status::readingTypes);
    dbMsg(QStringLiteral("openDB"), QStringLiteral("reading types"));
    readTypes(*s.cn, g.classification, &s.defaultInType, &s.defaultOutType);
    s.nTypes = g.classification.nTypes();
    s.nColors = g.classification.nColors();
    s.nJumps = g.classification.nJumps();
    // A file without types is not stopped here: error() records the failure and the load goes on,
    // to end at best as LoadedWithError.
    if (s.nTypes > 0)
        s.hasTypeCategories = true;
    else
        error(QStringLiteral("error: no types"));
}

void Loader::checkBankNum()
{
    TracedProc p(QStringLiteral("checkBankNum"));
    // A failure to read iBank, such as a missing column, is only traced: the menu entry keeps its
    // visibility and the load continues.
    try {
        p.log(QStringLiteral("going to try to get iBank"));
        const QVariant v = w.state.cn->scalar(QStringLiteral("SELECT iBank FROM Defaults"));
        p.log(QStringLiteral("got iBank"));
        if (w.mnuMoveDates)
            w.mnuMoveDates->setVisible(!v.isNull() && v.toInt() == 99);
    } catch (const platform::DbError&) {
        p.log(QStringLiteral("failed"));
    }
}

void Loader::readDefaults()
{
    auto& s = w.state;
    dbMsg(QStringLiteral("openDB"), QStringLiteral("going to read Defaults"));
    const auto row = s.cn->queryOne(QStringLiteral("SELECT * FROM Defaults"));
    // Set before the record is looked at, so 90 stays when there is no record, no NDays field or a
    // null in it.
    s.nDays = 90;
    if (!row) {
        // A settings table without its record: no credit line, the default days.
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("Defaults has no record"));
        s.theCredit = 0;
        return;
    }
    s.theCredit = row->number(QStringLiteral("Credit"));
    // The field is searched for by name, in upper or lower case, because a settings table may lack
    // it.
    for (const QString& name : row->names()) {
        if (name.compare(QLatin1String("NDays"), Qt::CaseInsensitive) == 0) {
            const QVariant v = row->value(name);
            if (!v.isNull()) {
                s.nDays = qint16(v.toInt());
                model::writeLog(QStringLiteral("openDB"),
                                  QStringLiteral("have set nDays to ") + QString::number(s.nDays));
            }
            break;
        }
    }
}

void Loader::readIpusLineByQuery()
{
    auto& s = w.state;
    const auto rows = s.cn->query(QStringLiteral("SELECT id,date FROM ") + table().sql() + " WHERE zee=?",
                                  {model::ZEE_STRING});
    // A damaged file throws here, before the message box can report a count read from it.
    awaitFileCheck();
    // Both none and several are reported, but only none ends the step: with 2 lines the box shows
    // 2 and the first one returned is used.
    if (rows.size() != 1)
        platform::msgBox(QStringLiteral("number of ipus lines in DB is ") + QString::number(rows.size()),
                         MsgButtons::OK, MsgIcon::None, QStringLiteral("דונמר"), false, &w);
    if (rows.isEmpty()) {
        // No reset line at all: nothing to take; the second copy goes on without one.
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("no ipus line in this copy"));
        w.grid.ipusID.clear();
        return;
    }
    w.grid.ipusID = rows.first().value(0).toString();
    s.ipusDate = model::lineDateFromField(rows.first().value(1));
}

} // namespace startup
