#pragma once
// The bank consolidation window, caption "דו"ח איחוד בנקים": modeless, one instance. It
// consolidates the cash-flow files listed in merge.ini into one day-by-day page of income,
// expense, balance and credit excess per file and in total (`wb`), with the task pane of
// list, period, report, export and print commands at the right and the balance graphs in a pane
// that slides up from the bottom. It takes 560x400 pixels at the least, where the task pane's
// groups scroll.
//
// Start: the list is read from merge.ini 500 ms after the load. A listed file that is missing
// is named in one warning and shown as unavailable; it stays listed (and in merge.ini) but takes
// no part. The same file listed twice is refused. With files: computed at once (each protected
// file's password asked; a cancelled prompt leaves that file out until the list is shown
// again); without: the initial page, whose button adds files.
//
// Replies from the copies and dialogs started here arrive as words in the hidden `txtMessage`
// (its mailbox handle is the reply address): "refresh" and "closed" recompute without asking
// passwords and keep the scroll position, "nochange" only enables the task pane.
//
// The conversion factors live while the window is open, one per listed file.
#include "consolidation/BankReportGraphs.h"
#include "consolidation/BankReportRun.h"
#include "platform/BusyCursor.h"
#include "platform/Lifetime.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTimer;
class QWebEngineView;
class clsForward;
class frmMain;
class uctlTaskpaneButton;

namespace platform {
class Mailbox;
}

namespace consolidation {

class frmBankReportMain : public QWidget {
    Q_OBJECT
public:
    // The one instance: made and loaded on first use, brought up afterwards.
    static frmBankReportMain* load(frmMain& w);
    static frmBankReportMain* instance();
    ~frmBankReportMain() override;

    // ---- controls -----------------------------------------------------------------------
    QWebEngineView* wb = nullptr;
    QListWidget* lstFiles = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QLineEdit* txtMessage = nullptr;   // hidden: reply words of other processes
    QFrame* frameTaskPane = nullptr;
    QScrollArea* paneScroll = nullptr;   // the pane's groups, scrolled where the pane is too low
    QFrame* frameMinimizedTaskpane = nullptr;
    QPushButton* cmdHideTaskPane = nullptr;
    QPushButton* cmdShowTaskPane = nullptr;
    QLabel* picTaskpaneLogo = nullptr;
    QFrame* groupBoxes[4] = {};        // the task pane's groups 0 .. 3 (top to bottom 0, 1, 3, 2)
    QFrame* frameGraphpane = nullptr;
    QFrame* frameMinimizedGraphpane = nullptr;
    QPushButton* cmdHideGraphpane = nullptr;
    QPushButton* cmdShowGraphpane = nullptr;
    QLabel* picSeparateGraphs = nullptr;
    QLabel* picTotalGraph = nullptr;
    QLabel* picSprtGraphsForFile = nullptr;   // hidden, 421 x 204 pixels
    QLabel* picTtlGraphForFile = nullptr;
    uctlTaskpaneButton* cmdAdd = nullptr;
    uctlTaskpaneButton* cmdRemove = nullptr;
    uctlTaskpaneButton* cmdSaveInIni = nullptr;
    uctlTaskpaneButton* cmdShow = nullptr;
    uctlTaskpaneButton* cmdClose = nullptr;
    uctlTaskpaneButton* chkShowIncomeAndExpenseCols = nullptr;
    uctlTaskpaneButton* cmdDayReport = nullptr;
    uctlTaskpaneButton* cmdWeekReport = nullptr;
    uctlTaskpaneButton* cmdMonthReport = nullptr;
    uctlTaskpaneButton* cmdTransfer = nullptr;
    uctlTaskpaneButton* cmdExport = nullptr;
    uctlTaskpaneButton* cmdPrintPreview = nullptr;
    uctlTaskpaneButton* chkShowGraphs = nullptr;

    QTimer* Timer1 = nullptr;                          // 500: reads the list once
    QTimer* timerSetInitialPageClickHandler = nullptr; // 100
    QTimer* timerNew = nullptr;                        // 100
    QTimer* Timer5 = nullptr;                          // 200
    QTimer* Timer6 = nullptr;                          // 500
    QTimer* timerAnimate = nullptr;                    // 10: the graph pane's slide
    QTimer* timerTotalGraphHover = nullptr;            // 250
    QTimer* timerSeparateGraphsHover = nullptr;        // 250

    // ---- state --------------------------------------------------------------------------
    QVector<ListedFile> reportFiles;   // parallel to lstFiles
    QDate fromDate, toDate;
    QString defaultFolder;
    int filesPerPrintBlock = 4;
    RunResult lastRun;                 // the last computation
    QString reportPagePath;
    int savedScrollLeft = -9999, savedScrollTop = -9999;
    bool graphpaneShown = false;
    int graphpaneHeight = 300;         // pixels
    bool taskPaneExtended = false;
    int conversionFileIndex = 0;

    // A password check (tests replace it); the default asks with the file password prompt.
    PasswordCheck askPasswordProc;
    // The mailbox handle of txtMessage (0 when none could be opened).
    quint32 txtMessageHandle() const;

    // ---- procedures ---------------------------------------------------------------------
    void makeReport();
    void addFiles(const QStringList& paths);
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdSaveInIni_Click();
    void cmdShow_Click();
    void cmdClose_Click();
    void doReport(bool checkPasswords);
    void cellEventHandler(const QString& value);
    void openPeriodReport(const QString& reportKind);
    // Writes the merged database's file rows, kinds and types (updateMergedBanksData); shows its
    // warnings when asked. False (after a message) when the files could not be read.
    bool refreshMergedData(bool showWarnings);
    void showConversionDialog(int k);
    // Stores the factor of report index k and recomputes.
    void setConversion(int k, double factor);
    double conversionOf(int k) const;
    void txtMessage_Change();
    void chkShowIncomeAndExpenseCols_Click();
    void cmdTransfer_Click();
    void cmdExport_Click();
    void cmdPrintPreview_Click();
    // Draws the two file graphs and writes them into folder.
    std::optional<platform::FileWriteFailure> saveGraphs(const QString& folder);

    // Layout.
    void Form_Resize();
    // The window's size when the screen has room: tall enough for the whole task pane above the
    // folded graph pane's bar.
    QSize preferredSize() const;
    void cmdHideTaskPane_Click();
    void cmdShowTaskPane_Click();
    void extendTaskPane();
    // Graphs.
    void toggleGraphpane();
    void animateGraphpane();
    void redrawGraphs();
    bool graphpaneSliding() const;
    BankReportGraphs& graphs() { return *m_graphs; }

    QString exportFileName() const;

signals:
    // The page of a computation is loaded and its clicks are hooked.
    void pageReady();

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmBankReportMain(frmMain& w);
    void Form_Load();
    void buildControls();
    void buildTaskPane();
    void buildGraphPane();
    void connectControls();
    void refreshList();
    void showInitialPage();
    void placeTaskPaneGroups(int paneHeight);
    void showRunFailure(const QString& detail);
    void showPageNotWritten(const platform::FileWriteFailure& failure);
    void timerNew_Timer();
    void Timer6_Timer();
    void timerAnimate_Timer();
    void hoverTimer(bool total);
    bool checkDateField(QLineEdit* field, const QString& message);
    QString pageHtml(const QString& graphFolder, bool exported) const;

    frmMain& w;
    std::unique_ptr<BankReportGraphs> m_graphs;
    // The page's clicks: to cmdAdd_Click on the initial page, to cellEventHandler on a report
    // page (one forwarder: a page carries one bridge).
    clsForward* pageForwarder = nullptr;
    platform::Mailbox* mailbox = nullptr;
    int graphpaneStep = 0;
    int graphpaneStepCount = 0;
    bool suspendChkShowGraphs = false;
    bool totalGraphDirty = false, separateGraphsDirty = false;
    QPointF lastTotalMouse, lastSeparateMouse;
    bool closing = false;
    std::optional<platform::BusyCursor> busy;   // from a run's start until its page is complete
    // Last: its page's answers (given as it is deleted with the window) reach it only while it
    // lives.
    platform::Lifetime m_life{this};
};

} // namespace consolidation
