#pragma once
// The period summary report window "סיכום יומי/שבועי/חודשי": the report by kinds or by types
// (categories and types) in a browser view on the left, and on the right a task pane with the
// range's dates, Show, the choice of view and the selection list of that view; above them Save,
// Print, Close and the background-printing box. The main window stays disabled while it is open.
//
// Building: the pages are written to the private temp folder and loaded; when every view has
// finished loading (or a time-out passed, with a message) the page events are hooked, the
// window is laid out, the scroll positions restored and the list boxes set from the window's
// flags. The window never reads a page synchronously: it keeps its own mirror of the shown
// flags and the scroll positions, and sends its changes to the pages in batches of script.
//
// While a build's pages load, Save, Print, Show and the choice of view are disabled; Save and
// Print stay disabled while no report is shown. A build whose page could not be written shows,
// in every view, why (never a page of before), and then says it in a message.
//
// Page events: a list click (Selection), a report cell (a zero cell opens the add-line dialog on
// the open file; a non-zero cell starts a copy that lists the cell's lines; this edition's copy
// refuses that command line and ends, which counts as "nochange"). Reply words arrive in the
// mailbox of txtMessage: "refresh", "closed", "nochange".
//
// Controls by objectName: cmdSave, cmdPrintPreview, cmdClose, chkPrintBGColors, chkTest,
// txtMessage, wbReport0 (types), wbReport1 (kinds), frameParams, Frame2, txtFrom, txtTo,
// cmdToggleTaskpane, cmdShow, optKindsOrTypes0, optKindsOrTypes1, frameLists, wbList0, wbList1.
#include "reports/PeriodReportBuild.h"
#include "reports/ReportPage.h"
#include "platform/BusyCursor.h"
#include "platform/Lifetime.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWebEngineView;
class clsForward;
class frmMain;

namespace platform {
class Mailbox;
class ProcessWatcher;
}

namespace reports {

class frmMonthReportMain : public QWidget {
    Q_OBJECT
public:
    // Opens the window for "d", "w" or "m" with the main window disabled (makePeriodReport).
    static frmMonthReportMain* makePeriodReport(frmMain& window, const QString& periodType);

    frmMonthReportMain(frmMain& window, PeriodKind kind);
    ~frmMonthReportMain() override;

    // The program a non-zero cell starts with the copy's command line: this program itself.
    QString detailProgram;

    int currentViewIndex() const;
    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    // While a build's pages load, or the window says that a page could not be written.
    bool isBusy() const { return m_pending > 0 || m_sayingNotWritten; }
    const std::optional<PeriodReport>& report() const { return m_report; }

    // Builds the pages for the range and loads them (silent: no warnings about moved dates;
    // resetScroll: the sums start at the right, the top).
    void createReports(bool silent, bool resetScroll);

    void cmdShow_Click();
    void cmdSave_Click();
    void cmdPrintPreview_Click();
    void cmdToggleTaskpane_Click();
    void optKindsOrTypes_Click(int index);
    void chkPrintBGColors_Click();
    void chkTest_Click();

    // The page events (through the forwarders) and the reply words (through txtMessage).
    Q_INVOKABLE void listEventHandler(const QString& text);
    Q_INVOKABLE void reportEventHandler(const QString& text);
    void txtMessage_Change(const QString& text);

signals:
    void pagesReady();   // a build's pages are loaded, hooked and laid out

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Save, Print, Show and the view choice wait while a build's pages load; Save and Print
    // also while no report is shown.
    void setCommandsEnabled(bool enabled);
    void showNotWritten(const PeriodReport& built);
    void loadPages();
    void viewLoaded(QWebEngineView* view, bool ok);
    void pagesLoaded();
    void Form_Resize();
    void syncPages(const QVector<PageRow>& kindRowsBefore, const QVector<PageRow>& typeRowsBefore);
    void restoreScroll();
    void rebuildKeepingScroll();
    void startDetail(const QString& style, const QString& code, int period);
    bool leaveDate(QLineEdit* field);
    void Form_Unload();

    frmMain& w;
    PeriodKind m_kind;
    QDate m_from, m_to;
    std::optional<PeriodReport> m_report;
    bool m_typeReportIncluded = true;
    bool m_testMode = false;
    bool m_unloaded = false;   // closed: a late word or answer writes no page that nobody removes
    bool suspendCheckHandler = true;
    bool savedPrintBGColors = false;
    int taskpaneWidth = 0;
    // Mirror of the sums' scroll positions (type page, kind page); nothing: as the pages open.
    std::optional<std::array<QPoint, 2>> m_scroll;
    int m_pending = 0;          // views still loading
    bool m_sayingNotWritten = false;   // from a build whose page was not written until the user is told
    QTimer m_loadTimeout;

    std::array<QWebEngineView*, 2> wbReport{};
    std::array<QWebEngineView*, 2> wbList{};
    std::array<clsForward*, 2> reportForwarder{};
    std::array<clsForward*, 2> listForwarder{};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrintPreview = nullptr;
    QPushButton* cmdClose = nullptr;
    QCheckBox* chkPrintBGColors = nullptr;
    QCheckBox* chkTest = nullptr;
    QLineEdit* txtMessage = nullptr;
    QFrame* frameParams = nullptr;
    QFrame* frameLists = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QPushButton* cmdToggleTaskpane = nullptr;
    QPushButton* cmdShow = nullptr;
    std::array<QRadioButton*, 2> optKindsOrTypes{};
    platform::Mailbox* m_mailbox = nullptr;
    // From the window's start, and from each build, until its pages are shown.
    std::optional<platform::BusyCursor> m_busy;
    // Last: its pages' answers (given as it is deleted with the window) reach it only while it
    // lives.
    platform::Lifetime m_life{this};
};

} // namespace reports
