#pragma once
// The comparison window "השוואה": two slots, each a cash-flow file (opened read-only) and a
// period of it, compared by kinds and by types on two pages with difference and percent
// columns, a selection list beside each page and two paired-bar charts per view.
//
// The pages are written into the private temp folder and shown in browser views; a page is
// hooked (its `notifier` forwards clicks to the window) once it has loaded, with a time-out that
// loads it again. The lists come first; the first reports follow once both lists are hooked;
// "הצג", a reply word in txtMessage ("refresh", "closed", "nochange") and the period fields
// rebuild them. Ticks in a list show or hide rows and rewrite the totals on the page in place.
//
// Control arrays are named with their index: txtFrom_0, wbReport_1, optKindsOrTypes_0 …
// View 0 is the type view, view 1 the kind view.
#include "compare/CompareCharts.h"
#include "compare/CompareLayout.h"
#include "compare/ComparePages.h"
#include "compare/CompareSelection.h"
#include "compare/CompareSlot.h"
#include "platform/BusyCursor.h"
#include "platform/Lifetime.h"
#include "platform/WholeFile.h"
#include "shell/frmPassword.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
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

namespace compare {

class frmCompare : public QDialog {
    Q_OBJECT
public:
    explicit frmCompare(frmMain& main);
    ~frmCompare() override;

    // Opens the window modally over the main window (mnuCompare_Click has set mode 7). A file that
    // cannot be compared is refused with a message and the window does not open.
    static void run(frmMain& main);

    // False when a slot's file could not be opened (the window then does not open).
    bool isLoaded() const { return m_loaded; }

    // ---- public procedures -------------------------------------------------------------
    void createReports(bool silent, bool resetScroll);
    void listEventHandler(int view, const QString& text);
    void reportEventHandler(int view, const QString& text);
    int currentViewIndex() const;
    void Form_Resize();
    CompareCharts* charts() const { return m_charts; }

    // ---- controls ------------------------------------------------------------------------
    std::array<QGroupBox*, 2> frameFile{};
    std::array<QLineEdit*, 2> txtFileName{}, txtFrom{}, txtTo{};
    std::array<QPushButton*, 2> cmdBrowse{}, cmdLikeOther{};
    std::array<QRadioButton*, 2> optKindsOrTypes{};
    std::array<QWebEngineView*, 2> wbReport{}, wbList{};
    std::array<QLabel*, 2> picChartOut{}, picChartIn{};
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrintPreview = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHideTaskPane = nullptr;
    QPushButton* cmdShowTaskPane = nullptr;
    QPushButton* cmdHideTable = nullptr;
    QPushButton* cmdShowTable = nullptr;
    QCheckBox* chkPrintBGColors = nullptr;
    QFrame* frameTaskPane = nullptr;
    QFrame* frameTaskPaneBar = nullptr;
    QFrame* frameTableBar = nullptr;
    QFrame* frameLists = nullptr;
    QLineEdit* txtMessage = nullptr;   // hidden: the reply words of the detail copy and add-line dialog
    QLabel* lblBuilding = nullptr;     // over the charts while a build runs

    // How long a page may take to load before it is loaded again.
    static constexpr int kPageTimeoutMs = 15000;

signals:
    // The report pages of a build are shown and hooked.
    void reportsShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    bool initFile(int i, const QString& path);
    void cmdBrowse_Click(int i);
    void cmdShow_Click();
    void cmdLikeOther_Click(int i);
    void cmdSave_Click();
    void cmdPrintPreview_Click();
    void chkPrintBGColors_Click();
    void optKindsOrTypes_Click(int index);
    void txtMessage_Change();
    // False when its page could not be written (pageNotWritten has said so).
    bool createKindList();
    bool createTypeList();
    void pageNotWritten(const platform::FileWriteFailure& failure);
    // Whether a built report is shown: Save and Print act on it, and are offered only then.
    void setReportShown(bool shown);
    void timerCreateReports_Timer();
    void drawCharts(int view, bool animate);
    void applyListTicks(int view);
    // While a build runs, until its pages are shown: the busy cursor, and a text where the
    // charts go.
    void setBuilding(bool building);
    void startDetail(const reports::ReportEvent& e, int view);
    void enableAgain();
    void Form_Unload();
    bool dateFieldsValid();
    // Loads path into the view and calls ready once the page is hooked to its forwarder.
    void loadPage(QWebEngineView* view, clsForward* forwarder, const QString& path, std::function<void()> ready);
    PageSlots pageSlots() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    frmMain& w;
    shell::FilePasswords m_passwords;   // each file's password asked once in this window
    bool m_loaded = false;
    std::array<CompareSlot, 2> m_slots;
    // The lists as the list pages show them, and the reports as the report pages show them.
    reports::ReportKinds m_kinds;
    std::optional<reports::ReportTypes> m_types;   // nothing while the files' types differ
    QString m_kindListHtml, m_typeListHtml;
    bool m_kindListReady = false, m_typeListReady = false;
    struct BuiltKinds {
        reports::ReportKinds kinds;
        reports::KindReport report;
    };
    struct BuiltTypes {
        reports::ReportTypes types;
        reports::TypeReport report;
    };
    std::optional<BuiltKinds> m_builtKinds;
    std::optional<BuiltTypes> m_builtTypes;
    PageSlots m_builtSlots;
    bool m_reportsReady = false;
    std::array<clsForward*, 2> m_listForwarders{}, m_reportForwarders{};
    std::array<int, 4> m_loadGeneration{};   // per view: wbList_0, wbList_1, wbReport_0, wbReport_1
    QTimer timerCreateReports;
    CompareCharts* m_charts = nullptr;
    CompareLayout m_layout;
    bool m_taskPaneShown = true, m_reportShown = true;
    bool m_skipChartAnimation = false;
    bool m_pagesHookedOnce = false;
    std::array<QPoint, 2> m_scroll{};           // per view: the sums area's scroll position
    bool m_restoreScroll = false;
    QStringList m_reportedUnknownKinds;
    platform::Mailbox* m_mailbox = nullptr;
    bool m_unloaded = false;
    int m_buildCount = 0;
    std::optional<platform::BusyCursor> m_busy;   // from a build (the first: from the window's
                                                  // start) until its pages are shown
    // Last: its pages' answers (given as they are deleted with the window) reach it only while
    // it lives.
    platform::Lifetime m_life{this};
};

} // namespace compare
