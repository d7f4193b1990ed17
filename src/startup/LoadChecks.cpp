// The loader's checks of the file: its line ids, its kinds, its reset line (asked for when it has
// none) and its lines without a valid date or amount (sent to a second copy).
#include "startup/LoadSteps.h"

#include "startup/LineIds.h"
#include "startup/frmNoIpus.h"

#include "model/CellRules.h"
#include "model/DatePredicates.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "model/MainRowCells.h"
#include "model/ResetLineChoice.h"
#include "model/ResetLinePlacement.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/StoredAmount.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"

#include <QTimer>

namespace startup {

using namespace detail;

namespace {
const QString kNoDatedLineForReset = QStringLiteral("לא נמצאה שורה עם תאריך תקין לסימון שורת האיפוס");
} // namespace

const QString detail::kBadLineFilter = [] {
    const QString kept = QStringLiteral(" BETWEEN -%1 AND %1").arg(platform::kMaxAmountAgorot / 100);
    return QStringLiteral(",category where kind=category.id and ("
                          "(CASE WHEN isodate([date]) THEN 0 ELSE not isdate([date]) END)"
                          " or (CASE WHEN typeof([in])='integer' AND [in]%1 THEN 0 ELSE not isnumeric([in]) END)"
                          " or (CASE WHEN typeof(out)='integer' AND out%1 THEN 0 ELSE not isnumeric(out) END))")
        .arg(kept);
}();

QString Loader::badLinesCountSql(const platform::TableName& table)
{
    return QStringLiteral("SELECT count(*) FROM ") + table.sql() + kBadLineFilter;
}

Loader::Step Loader::checkLineIds()
{
    const QString refusal = lineIdsRefusal(*w.state.cn, table());
    if (refusal.isEmpty())
        return Step::Continue;
    error(refusal);
    // Nothing more is done to a refused file: the end of the run does not tidy it either.
    w.closeCn();
    w.state.currentFilePath.clear();
    return Step::Stop;
}

Loader::Step Loader::checkKindTable()
{
    if (w.grid.classification.nCategories() > 0)
        return Step::Continue;
    // Without kinds every line would be deleted as a line with an unknown kind.
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("the kind table is empty"));
    error(QStringLiteral("טבלת הסיווגים בקובץ ריקה.") + QLatin1Char('\n')
          + QStringLiteral("לא נמחקה אף שורה והקובץ לא תוקן."));
    return Step::Stop;
}

Loader::Step Loader::checkNoIpus()
{
    TracedProc p(QStringLiteral("checkNoIpus"));
    auto& s = w.state;
    const platform::TableName T = table();
    p.log(QStringLiteral("gonna check for ipus line"));
    // Only whether a marker exists matters here; further markers are cleared by the load.
    const int markers = s.cn->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + T.sql()
                                         + " WHERE zee=?)",
                                     {model::ZEE_STRING})
                            .toInt();
    p.log(QStringLiteral("rs.RecordCount=") + QString::number(markers));
    if (markers >= 1)
        return Step::Continue;
    // Without a dated line neither answer could mark a line: the load goes on without a marker
    // (a file without lines then ends with "אין תנועות", undated lines go to a second copy).
    const bool dated = s.cn->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + T.sql() + " WHERE "
                                    + model::datedLine + ")")
                           .toInt()
                       != 0;
    if (!dated) {
        p.log(QStringLiteral("no dated line: no reset line to set"));
        return Step::Continue;
    }

    awaitFileCheck();
    s.noIpusAnswer.clear();
    s.noIpusAnswer = noIpusPromptProc ? noIpusPromptProc() : frmNoIpus::ask(&w);
    const QString answer = s.noIpusAnswer;
    if (answer.isEmpty()) {
        p.log(QStringLiteral("the prompt was closed"));
        // The user ended the run before the file was repaired.
        endsRunWith(model::ExitStatus::StoppedByUser);
        return Step::Stop;
    }
    if (answer == QLatin1String("*"))
        markFirstDatedLine();
    else
        markLineByDate(answer);
    return Step::Continue;
}

void Loader::markFirstDatedLine()
{
    const std::optional<QVariant> id = model::firstDatedLineId(*w.state.cn, table());
    if (!id) {
        error(kNoDatedLineForReset);
        return;
    }
    markChosenLine(*id);
}

void Loader::markLineByDate(const QString& answer)
{
    using Found = model::ResetLineChoice::Found;
    auto& s = w.state;
    const QDate typed = model::parseCellDate(answer);
    s.ipusDate = typed;
    const model::ResetLineChoice choice = model::resetLineForDate(*s.cn, table(), typed);
    if (choice.found != Found::Earlier)
        s.ipusDate = choice.date;
    switch (choice.found) {
    case Found::None:
        error(kNoDatedLineForReset);
        return;
    case Found::Earlier:
        resetDateMoved(choice.date, QStringLiteral("מכיוון שאין שורות בתאריך ") + model::shortDateText(typed));
        s.ipusDate = choice.date;
        break;
    case Found::FirstLater:
        resetDateMoved(choice.date, QStringLiteral("מכיוון שהשורה הראשונה היא מתאריך זה"));
        break;
    case Found::OnTheDate:
        break;
    }
    markChosenLine(choice.id);
}

void Loader::resetDateMoved(const QDate& date, const QString& why)
{
    platform::msgBox(QStringLiteral("תאריך האיפוס נקבע ל-") + model::shortDateText(date) + "," + '\n' + why,
                     MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("תאריך איפוס"), true, &w);
}

bool Loader::markChosenLine(const QVariant& id)
{
    exec(QStringLiteral("checkNoIpus"), QStringLiteral("UPDATE ") + table().sql() + " set zee = ? WHERE id = ?",
         {model::ZEE_STRING, id.toLongLong()});
    return true;
}

Loader::Step Loader::checkLinesWithoutDateOrAmount()
{
    TracedProc p(QStringLiteral("openDB"));
    p.log(QStringLiteral("gonna check for lines with a valid kind but without a valid date,in or out"));
    auto& cn = *w.state.cn;
    if (cn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + table().sql() + kBadLineFilter
                  + QStringLiteral(")"))
            .toInt()
        == 0)
        return Step::Continue;
    const int bad = cn.scalar(badLinesCountSql(table())).toInt();
    p.log(QStringLiteral("lines without a valid date or amount: ") + QString::number(bad));
    // The second copy changes the file: the run's copy is written before it starts, so neither
    // process writes before there is one.
    prepareFirstRepair();
    if (w.messages)
        w.messages->setCaption(QStringLiteral("dunmar messages"));
    if (w.timerCoordinationMessageChecker)
        w.timerCoordinationMessageChecker->start();
    w.setEnabled(false);
    w.newLineDialogType = 3;
    if (w.msfgMain)
        w.msfgMain->hide();
    openNewDialog(QStringLiteral("3"));
    return Step::Stop;
}

} // namespace startup
