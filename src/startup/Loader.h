#pragma once
// Loading the open cash-flow file into memory and into msfgMain, repairing it on the way:
// openDB and the procedures of its phases. The loader is a child object of the main window
// (objectName "loader"); install() creates it and makes frmMain::openDB call it.
//
// openDB's result is also left in frmMain::grid.lastOpenDBResult:
//   Loaded             complete, no error shown;
//   LoadedWithError    the grid is filled but an error was shown ("error: no types",
//                      "no line with zee found", a failed statement after the lines were read);
//   SecondCopyStarted  lines with a known kind but no valid date or amount went to a second
//                      copy; the window waits for its answer;
//   Ended              the run must end in order (exitProg) without a success message:
//                      a file without lines ("אין תנועות"), the reset-line prompt closed, or a
//                      statement that failed before the lines were read.
#include "model/MainGridState.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

class frmMain;
class QFrame;

namespace model {
class ResetLinePlacement;
class TracedProc;
}
namespace platform {
class Connection;
class DbError;
}
namespace startup::detail {
class RecordReader;
struct LinesRead;
struct ReadRecord;
struct RecordsRead;
struct StoredAmountTexts;
using StoredAmountTextsById = QHash<qint64, StoredAmountTexts>;
}

namespace startup {

class Loader : public QObject {
    Q_OBJECT
public:
    explicit Loader(frmMain& window);

    // Creates the loader of this window (once) and routes frmMain::openDB to it.
    static Loader& install(frmMain& window);
    // Counts the lines with a known kind and no valid date, income or expense.
    static QString badLinesCountSql(const platform::TableName& table);
    static Loader* of(frmMain& window);

    OpenDBResult openDB(bool reasonIsRefresh);

    // ---- procedures of the phases
    void readInvoiceCategs();
    void checkBankNum();
    // Shows "אין תנועות" (except in a coordination copy of type 2); the caller ends the run.
    void handleZeroLines();
    void initMainGrid();
    void maybeDrawLine();
    int clipRowNum(int row) const;
    // The index in `lines` of the line with this id; -1 when none.
    int getLineIndexByID(const QString& id) const;

    // ---- hooks for procedures that other parts of the program build; empty hooks are skipped
    // Starts a second copy with the type text ("3": lines without a valid date or amount).
    // While it is empty the call is only recorded (lastOpenNewDialogType) and traced.
    std::function<void(const QString& type)> openNewDialogProc;
    // Asks the missing-reset-line question; returns noIpusAnswer. Default: frmNoIpus::ask.
    std::function<QString()> noIpusPromptProc;
    std::function<void(bool isConfirmed)> togglePaintProc;       // on the current row
    std::function<void()> refreshMainSummaryLabelsProc;
    std::function<void(int link)> highlightRowLinkProc;
    std::function<void(int dayIndex, bool focusMain)> scrollChartProc;

    // Called between counting the lines and reading them (tests let another process write there).
    std::function<void()> afterLinesCountedProc;

    QString lastOpenNewDialogType;   // what the last openNewDialog call asked for
    // The copy of the file written before this window's first repair; empty until then.
    QString repairCopyPath() const { return m_repairCopyPath; }
    QFrame* frameLine() const { return m_frameLine; }
    // True while openDB is reading or repairing the file (not while a second copy it started
    // works).
    bool isLoading() const { return m_loading; }
    // True while the window's first load is under way: the opening of the run (the repair run's
    // load of the file chosen, a second copy's load of its file). Every later load (a refresh, the
    // match search's, a reload once a second copy has answered, a line command's) reloads the file
    // of a working session.
    bool isOpeningLoad() const { return m_loading && m_opening; }
    // True while a loader of this process is in openDB; safe in a signal handler.
    static bool anyLoadUnderWay();

private:
    enum class Step { Continue, Stop };
    // What the steps give (LoadSteps.h).
    struct LineCount;
    struct LineRepairsFound;
    struct LinesInOrder;
    // Sets the copy of the file to be written before the load's first change to it.
    void copyBeforeFirstWrite(platform::Connection& cn, const QString& filePath);
    // The run, or Ended where the run is ending meanwhile (the load stops where it was).
    OpenDBResult runUntilStopped(bool reasonIsRefresh, model::TracedProc& p);
    // The load's steps, in their order.
    OpenDBResult run(bool reasonIsRefresh);
    // What a failed statement leaves: the message that says it, the status the run ends with.
    void sayLoadFailed(const platform::DbError& e, const QString& filePath);
    // The file's settings, kinds and types, and the checks that can refuse it before its lines.
    Step readSettings();
    // Counts the lines and sizes the arrays and the grid for them; none when the file has none.
    std::optional<LineCount> countLines();
    // Reads every record (as stored where the order can be told in memory, else in line order).
    detail::LinesRead readRecords(const LineCount& counted);
    void showReadProgress(detail::RecordReader& reader, int count);
    // Puts the lines read in line order and notes the repairs they call for.
    LinesInOrder putInLineOrder(detail::RecordsRead&& read, int previousLines);
    // The pass over the records in `order`: what each line calls for, where each line was read.
    struct LineOrderPass;
    LineOrderPass passInLineOrder(const detail::RecordsRead& read, const std::vector<int>& order);
    // A record in line order at `row` (the lines kept before it) told to the reset line's
    // placement; a further marker line is said.
    void noteResetMarker(const detail::ReadRecord& rec, int row, const QDate& firstDate,
                         model::ResetLinePlacement& placement);
    // Moves the lines to their places in line order (lineRead: for each, its line in reading
    // order), empties what the last load left beyond them and keeps room after them.
    void keepLines(const std::vector<int>& lineRead, bool readById, int previousLines);
    // The repairs met on the way (lines of an unknown kind, blank references, unsaved marks),
    // written together.
    Step writeRepairs(const LineRepairsFound& repairs);
    // The reset line: the red line's row, and the marker moved onto its line when needed.
    void placeResetLine(model::ResetLinePlacement& placement);
    void setStatus(const QString& text);
    void startState();
    void endState();
    platform::TableName table() const;
    int exec(const QString& proc, const QString& sql, const QVariantList& params = {});
    void readClassification();
    void readDefaults();
    void readIpusLineByQuery();
    // The lines query; unordered, the records come as they are stored.
    QString linesQuery(QString* countQuery, bool ordered = true) const;
    // Whether the lines read unordered can be put in the query's order in memory.
    bool canOrderLinesInMemory() const;
    Step checkNoIpus();
    // The answer "*": the first dated line is the reset line.
    void markFirstDatedLine();
    // A typed date: the last line on or before it is the reset line.
    void markLineByDate(const QString& answer);
    // Says that the reset date was set to `date`, and why.
    void resetDateMoved(const QDate& date, const QString& why);
    bool markChosenLine(const QVariant& id);
    Step checkLinesWithoutDateOrAmount();
    void prepareGrid(int rows);
    void fillGrid(const detail::StoredAmountTextsById& storedAmountTexts, bool zeeFound);
    // Shading, balances, heights and marks of the lines before their rows are made.
    void prepareLines();
    // The second copy's note above its lines on amounts that are no number.
    void showNoNumberNote(bool anyNoNumber);
    // The lines matched with the bank's are marked again.
    void paintMatchedLines();
    void restorePosition(bool reasonIsRefresh, int theRow);
    // After a refresh, the marked lines above the red line are toggled again (not confirmed).
    void togglePaintedAboveRed();
    void openNewDialog(const QString& type);
    // Before the first change to the file in this window's run: the copy
    // (prepareFirstRepair of RepairCopy.h); once per run.
    void prepareFirstRepair();
    // Waits for the file's check that runs while its lines are read (Connections::OpenCon); throws
    // the check's DbError when the file is damaged.
    void awaitFileCheck();
    // Shows the error once the file's check has found the file sound (awaitFileCheck): it
    // refuses the file.
    void error(const QString& text);
    // Shows a failure of the load, which a run that ends on this load ends with (endsRunWith).
    void showError(const QString& text, model::ExitStatus status);
    // The status a run that ends on this load ends with (grid.lastOpenDBStatus): the first one a
    // step gives.
    void endsRunWith(model::ExitStatus status);
    Step checkLineIds();
    Step checkKindTable();
    bool mainView() const;

    frmMain& w;
    QFrame* m_frameLine = nullptr;
    bool m_errorShown = false;
    bool m_loading = false;
    bool m_opening = false;     // the load under way is the window's first
    bool m_loadedOnce = false;  // a load has started before
    QString m_repairCopyPath;
    // The last load's lines by ascending id, as their places in the lines array, when that load
    // read them in that order: a reload finds there the texts it has already made
    // (detail::ReloadedLineTexts).
    std::vector<int> m_linePlacesById;
};

} // namespace startup
