// The consolidation window's computation and what the page and the task pane start from it:
// the cell events, the period reports, the conversion factors, the export and the print.
#include "charts/uctlTaskpaneButton.h"
#include "consolidation/BankReportPage.h"
#include "consolidation/CellEvents.h"
#include "consolidation/MergedKinds.h"
#include "consolidation/TransferEntry.h"
#include "consolidation/frmBankReportMain.h"
#include "consolidation/frmConvert.h"
#include "model/Trace.h"
#include "platform/PageWithFolder.h"
#include "platform/BusyCursor.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/PageScript.h"
#include "platform/Processes.h"
#include "shell/NotYetAvailable.h"
#include "shell/PagePrinting.h"
#include "shell/WindowPages.h"
#include "shell/frmMain.h"
#include "model/Formats.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cerrno>

namespace consolidation {

using model::TracedProc;

namespace {

QString programFile()
{
    return QDir(platform::folders::programDir())
        .filePath(QFileInfo(platform::processes::programPath()).fileName());
}

// The copies of the main manager that list a cell's lines or report the merged file by periods
// are not part of this program: the line they would be started with goes to the trace, and the
// user is told that the command is not available, so nothing waits for a copy that cannot run.
void refuseCopy(const QStringList& arguments, const QString& command)
{
    model::writeLog(QStringLiteral("s"), QStringLiteral("-->") + programFile() + QLatin1Char(' ')
                                               + arguments.join(QLatin1Char(' ')) + QStringLiteral("<--"));
    shell::notYetAvailable(command);
}

// The merged database lives in the temp folder, beside the page: a disk that takes no more of it
// is said in the words of a page that could not be written there.
std::optional<platform::FileWriteFailure> tempFolderFailure(const platform::DbError& e, const QString& folder)
{
    if (e.failure() == platform::DbFailure::DiskFull)
        return platform::FileWriteFailure{platform::FileWriteFailure::Step::Write, ENOSPC, folder};
    if (e.failure() == platform::DbFailure::DiskError && e.whileWriting())
        return platform::FileWriteFailure{platform::FileWriteFailure::Step::Write, EIO, folder};
    return std::nullopt;
}

} // namespace

QString frmBankReportMain::pageHtml(const QString& graphFolder, bool exported) const
{
    PageOptions o;
    o.showIncomeAndExpense = chkShowIncomeAndExpenseCols->getState() == tbsChecked;
    o.filesPerBlock = filesPerPrintBlock;
    o.graphFolder = graphFolder;
    o.exported = exported;
    return bankReportPageHtml(lastRun.report, o);
}

void frmBankReportMain::showRunFailure(const QString& detail)
{
    platform::msgBox(QStringLiteral("לא ניתן להכין את הדוח:\n") + detail, platform::MsgButtons::OK,
                     platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), true, this);
}

// A report whose page, graphs or merged database could not be written is not shown: its files are
// removed, the page says why in place of the report (no load of an earlier page goes on), the
// graphs are empty, the commands that act on a shown report wait, and once the page says it the
// user is told.
void frmBankReportMain::showPageNotWritten(const platform::FileWriteFailure& failure)
{
    for (QTimer* t : {timerNew, Timer5, Timer6})
        t->stop();
    if (!reportPagePath.isEmpty()) {
        QFile::remove(reportPagePath);
        QDir(QFileInfo(reportPagePath).absolutePath() + QStringLiteral("/bankReport_files")).removeRecursively();
        reportPagePath.clear();
    }
    for (uctlTaskpaneButton* b : {cmdDayReport, cmdWeekReport, cmdMonthReport, cmdExport, cmdPrintPreview,
                                  chkShowGraphs, chkShowIncomeAndExpenseCols})
        b->setEnabledState(false);
    lastRun.report = Consolidation();
    m_graphs->createBackBuffers();
    for (QLabel* graph : {picSeparateGraphs, picTotalGraph})
        graph->clear();
    if (!busy)
        busy.emplace();   // until the user is told
    shell::showPageNotWritten({wb}, failure, m_life, [this, failure] {
        const QPointer<frmBankReportMain> self(this);
        platform::msgBox(shell::pageNotWrittenText(failure), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), true, this);
        if (self)
            busy.reset();
    });
}

void frmBankReportMain::doReport(bool checkPasswords)
{
    TracedProc p(QStringLiteral("doReport"));
    if (!checkPasswords) {
        if (!w.state.currentFilePath.isEmpty()) {
            w.closeCn();
            w.reopenCon();
        }
        platform::runPageScript(wb->page(),
            QStringLiteral("(function(){var s=document.querySelector('#divscr #sums');"
                           "return s ? [s.scrollLeft, s.scrollTop] : null;})()"),
            m_life, [this](const QVariant& v) {
                const QVariantList xy = v.toList();
                if (xy.size() == 2) {
                    savedScrollLeft = xy[0].toInt();
                    savedScrollTop = xy[1].toInt();
                }
            });
    }
    show();
    if (!busy)
        busy.emplace();
    const QString folder = platform::folders::privateTempDir();
    if (folder.isEmpty()) {
        busy.reset();
        return showRunFailure(QStringLiteral("התיקייה הזמנית אינה זמינה"));
    }
    if (checkPasswords)   // a file that is back takes part again
        for (ListedFile& f : reportFiles)
            f.available = QFileInfo(f.path).isFile();
    const QString previousDb = lastRun.mergedDbPath;
    try {
        platform::BusyCursor::repaint();   // the shown window repaints before the run
        lastRun = runConsolidation(reportFiles, fromDate, toDate,
                                   checkPasswords ? askPasswordProc : PasswordCheck(), folder);
    } catch (const platform::DbError& e) {
        const QString reason = model::dbFailureForUser(p.name(), e);
        if (const auto failure = tempFolderFailure(e, folder))
            return showPageNotWritten(*failure);
        busy.reset();
        return showRunFailure(reason);
    }
    if (!previousDb.isEmpty() && previousDb != lastRun.mergedDbPath)
        QFile::remove(previousDb);
    for (const UnreadableFile& file : lastRun.unreadable)
        platform::msgBox(unreadableFileMessage(file), platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         platform::errorTitle, true, this);
    if (!lastRun.unreadable.isEmpty())
        refreshList();
    if (lastRun.report.nFiles() == 0) {
        busy.reset();
        platform::msgBox(QStringLiteral("הדוח לא יוצג מכיוון שלא כללת בו אף בנק"), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), false, this);
        close();
        return;
    }
    reportPagePath = folder + QStringLiteral("bankReport.htm");
    auto failure = saveGraphs(folder + QStringLiteral("bankReport_files"));
    if (!failure)
        failure = shell::writeWindowPage(reportPagePath, pageHtml(QStringLiteral("bankReport_files"), false), p.name());
    if (failure)
        return showPageNotWritten(*failure);
    redrawGraphs();
    timerNew->start();
}

// ---- page events -----------------------------------------------------------------------

bool frmBankReportMain::refreshMergedData(bool showWarnings)
{
    QVector<double> factors;
    QStringList paths;
    for (const FileFigures& f : lastRun.report.files) {
        factors << f.factor;
        paths << f.path;
    }
    try {
        const QStringList warnings = updateMergedBanksData(lastRun.mergedDbPath, paths, factors);
        for (const QString& warning : showWarnings ? warnings : QStringList())
            platform::msgBox(warning, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                             QStringLiteral("אזהרה"), false, this);
    } catch (const platform::DbError& err) {
        showRunFailure(model::dbFailureForUser(QStringLiteral("refreshMergedData"), err));
        return false;
    }
    return true;
}

void frmBankReportMain::cellEventHandler(const QString& value)
{
    TracedProc p(QStringLiteral("cellEventHandler"), true);
    if (value.isEmpty())
        return;
    const CellEvent e = parseCellEvent(value, lastRun.report.nReportDays, lastRun.report.nFiles());
    switch (e.kind) {
    case CellEvent::Kind::Conversion:
        showConversionDialog(e.file);
        return;
    case CellEvent::Kind::SplitError:
        // The page writes two or four fields; anything else did not come from it.
        p.log(QStringLiteral("error in split: ") + value);
        return;
    case CellEvent::Kind::Ignored:
        p.log(QStringLiteral("an event out of range"));
        return;
    case CellEvent::Kind::Cell:
        break;
    }
    const QString path = lastRun.report.files[e.file].path;
    if (!e.nonZero) {
        if (w.showAddLineProc)
            w.showAddLineProc(this, path, txtMessageHandle());
        else
            shell::notYetAvailable(QStringLiteral("הוספת שורה"));
        return;
    }
    if (!refreshMergedData(false))
        return;
    refuseCopy(detailArguments(txtMessageHandle(), e.type, lastRun.report.dayDate(e.day),
                               lastRun.report.files[e.file].factor, path),
               QStringLiteral("פירוט השורות"));
}

void frmBankReportMain::openPeriodReport(const QString& reportKind)
{
    TracedProc p(QStringLiteral("openPeriodReport"));
    if (lastRun.report.nFiles() == 0)
        return;
    if (!refreshMergedData(true))
        return;
    const QString command = reportKind == QLatin1String("ktrep")   ? cmdMonthReport->caption()
                            : reportKind == QLatin1String("ktrpw") ? cmdWeekReport->caption()
                                                                   : cmdDayReport->caption();
    refuseCopy(mergedArguments(reportKind, fromDate, toDate, txtMessageHandle(), lastRun.mergedDbPath),
               command);
}

// ---- conversion factors ----------------------------------------------------------------

double frmBankReportMain::conversionOf(int k) const
{
    const int listed = lastRun.listedIndexOf.value(k, -1);
    return listed >= 0 && listed < reportFiles.size() ? reportFiles[listed].factor : 0;
}

void frmBankReportMain::setConversion(int k, double factor)
{
    TracedProc p(QStringLiteral("setConversion"));
    const int listed = lastRun.listedIndexOf.value(k, -1);
    if (listed < 0 || listed >= reportFiles.size())
        return;
    reportFiles[listed].factor = factor;
    doReport(false);
}

void frmBankReportMain::showConversionDialog(int k)
{
    conversionFileIndex = k;
    frmConvert dlg(conversionOf(k), this);
    if (dlg.exec() == QDialog::Accepted)
        setConversion(k, dlg.factor());
}

// ---- the task pane's other commands ----------------------------------------------------

void frmBankReportMain::chkShowIncomeAndExpenseCols_Click()
{
    TracedProc p(QStringLiteral("chkShowIncomeAndExpenseCols_Click"), true);
    const bool shown = chkShowIncomeAndExpenseCols->getState() == tbsChecked;
    platform::runPageScript(wb->page(),
        QStringLiteral("(function(){document.getElementById('stl').textContent='%1';"
                       "document.querySelectorAll('#tst').forEach(function(e){e.colSpan=%2;});"
                       "document.querySelectorAll('#tstx').forEach(function(e){e.style.display='%3';});"
                       "if (typeof completeIt == 'function') completeIt();})()")
            .arg(incomeExpenseRule(shown), shown ? QStringLiteral("4") : QStringLiteral("2"),
                 shown ? QStringLiteral("none") : QString()));
}

void frmBankReportMain::cmdTransfer_Click()
{
    TracedProc p(QStringLiteral("cmdTransfer_Click"), true);
    if (showTransferDialog(w, this))
        doReport(false);
}

std::optional<platform::FileWriteFailure> frmBankReportMain::saveGraphs(const QString& folder)
{
    m_graphs->drawForFile(lastRun.report);
    return m_graphs->saveFileGraphs(folder);
}

QString frmBankReportMain::exportFileName() const
{
    const auto dotted = [](const QString& text) { return QString(text).replace(QLatin1Char('/'), QLatin1Char('.')); };
    return lastRun.includedFileNames + QStringLiteral(" - דוח איחוד בנקים מ- ") + dotted(txtFrom->text())
           + QStringLiteral(" עד ") + dotted(txtTo->text());
}

void frmBankReportMain::cmdExport_Click()
{
    TracedProc p(QStringLiteral("cmdExport_Click"), true);
    if (lastRun.report.nFiles() == 0)
        return;
    const QString suggested = QDir(defaultFolder.isEmpty() ? QDir::homePath() : defaultFolder)
                                  .filePath(exportFileName() + QStringLiteral(".htm"));
    // The page and its folder of graphs are one write: on any failure an export that was there
    // stays whole, and nothing new is left beside it.
    const QString written = shell::savePageAs(this, suggested, [this](const QString& path) {
        const QFileInfo file(path);
        const QString subfolder = model::getShortFileName(file.fileName()) + QStringLiteral("_files");
        const QString folder = file.absoluteDir().filePath(subfolder);
        m_graphs->drawForFile(lastRun.report);
        QList<platform::FileInFolder> pictures;
        auto failure = m_graphs->fileGraphs(folder, pictures);
        if (!failure)
            failure = platform::writePageWithFolder(path, pageHtml(subfolder, true).toUtf8(), folder, pictures);
        return failure;
    });
    if (written.isEmpty())
        p.log(QStringLiteral("was canceled"));
    cmdShow->setEnabledState(!reportFiles.isEmpty());
}

void frmBankReportMain::cmdPrintPreview_Click()
{
    TracedProc p(QStringLiteral("cmdPrintPreview_Click"), true);
    if (reportPagePath.isEmpty())
        return;
    // Drawn again as shown; where they cannot be written the graphs of the shown report stay (the
    // trace says why).
    saveGraphs(QFileInfo(reportPagePath).absolutePath() + QStringLiteral("/bankReport_files"));
    shell::printPage(wb, this);
}

} // namespace consolidation
