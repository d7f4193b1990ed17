/*
 * Shows a period report in two pairs of web views, a report page with its selection list: index 0
 * is the type view and index 1 the kind view in every array here. createReports builds the report
 * and its page files, loadPages loads them, viewLoaded counts them in, and pagesLoaded hooks their
 * buttons and opens the window for use. A click in a list changes the flags in m_report, and
 * syncPages carries the change to the pages without a rebuild. A click on a figure starts another
 * copy of the program, whose answer comes back through the mailbox and may cause a rebuild.
 * m_busy, the disabled commands and suspendCheckHandler keep clicks out while this runs.
 */
#include "platform/Twips.h"
#include "reports/frmMonthReportMain.h"

#include "model/CellRules.h"
#include "model/Trace.h"
#include "platform/BusyCursor.h"
#include "platform/Connection.h"
#include "platform/EscapeKey.h"
#include "platform/FlexGrid.h"
#include "platform/Folders.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/PageScript.h"
#include "platform/Processes.h"
#include "reports/PeriodReportDates.h"
#include "reports/PrintBackground.h"
#include "reports/ReportEngine.h"
#include "reports/ReportEvents.h"
#include "reports/ReportPages.h"
#include "reports/ReportSelection.h"
#include "shell/LinkHookPage.h"
#include "shell/PagePrinting.h"
#include "shell/WindowPages.h"
#include "shell/Settling.h"
#include "shell/ProgramCopies.h"
#include "shell/clsForward.h"
#include "shell/frmMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <tuple>
#include <vector>

namespace reports {

using platform::pixels;

using model::TracedProc;

namespace {
constexpr int kParked = 40000;               // twips: the view pair that is not shown
constexpr int kLoadTimeoutMs = 60000;
constexpr int kHookRetryMs = 100;
// Form_Resize divides view pixels by this to get page pixels: a view 650 px high counts as 590
// there, and 532 once the 58 px allowance is taken off.
constexpr double kZoom = 1.1;
const QString kErrorTitle = QStringLiteral("שגיאה");

// The focus is moved after the message is closed, so that the user lands in the field to correct.
// With a null focus nothing is moved.
void refuse(QWidget* owner, const QString& message, QWidget* focus)
{
    platform::msgBox(message, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, kErrorTitle, true, owner);
    if (focus)
        focus->setFocus();
}

QString dateText(const QDate& d)
{
    return formatTheDate(d);
}
} // namespace

// The main window stays disabled until Form_Unload enables it again. The report deletes itself
// when closed, so the caller must not delete the returned pointer or rely on it after that.
frmMonthReportMain* frmMonthReportMain::makePeriodReport(frmMain& window, const QString& periodType)
{
    PeriodKind kind = PeriodKind::Day;
    periodKindFromCode(periodType, &kind);
    window.setEnabled(false);
    const platform::BusyCursor busy(true);   // the report's browsers take a while to start
    auto* report = new frmMonthReportMain(window, kind);
    report->show();
    return report;
}

frmMonthReportMain::frmMonthReportMain(frmMain& window, PeriodKind kind)
    : QWidget(nullptr, Qt::Window), w(window), m_kind(kind)
{
    // Not a child of the main window, which is disabled while this window is open.
    connect(&window, &QObject::destroyed, this, [this] { delete this; });
    TracedProc p(QStringLiteral("Form_Load"), true);
    // Held from here until the pages are hooked, so that clicks on Show, Save or a list are
    // ignored while the first report is still on its way.
    m_busy.emplace();
    setObjectName(QStringLiteral("frmMonthReportMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("סיכום ") + periodWord(kind));
    resize(pixels(11160), pixels(9315));
    // The smallest the window takes: its buttons in one row left of the task pane, the pane whole
    // (its dates, Show, the views and a few entries of the list), and beside it the report's names
    // with the total's and the first period's figures, a few rows of them.
    setMinimumSize(600, 400);
    buildControls();
    detailProgram = platform::processes::programPath();
    // Settled once its pages are built and shown and no word from a copy waits to be acted on.
    shell::setSettledCheck(*this, [this] { return !m_busy && txtMessage->text().isEmpty(); });

    // The order matters: the user's setting is read before the box is ticked, because ticking it
    // runs chkPrintBGColors_Click, which with suspendCheckHandler false writes the setting.
    // Form_Unload puts the saved value back.
    savedPrintBGColors = mustPrintBGColors();
    suspendCheckHandler = false;
    chkPrintBGColors->setChecked(true);   // background printing is on while the window is open
    chkTest->setVisible(w.state.hasDeveloperMarker);
    w.switchToHebrew();
    // From here until the pages are ready, list clicks are ignored, and the background box changes
    // the views but not the stored setting.
    suspendCheckHandler = true;

    // A merged file brings its own range and has a type report only if it holds categories;
    // otherwise the range is worked out from the period kind and ipusDate.
    if (w.state.isMergedFile) {
        m_typeReportIncluded = w.state.cn->scalar(QStringLiteral("SELECT count(*) FROM TypesCategories")).toLongLong() > 0;
        m_from = w.state.reportFrom;
        m_to = w.state.reportTo;
    } else {
        m_typeReportIncluded = true;
        std::tie(m_from, m_to) = defaultReportRange(kind, w.state.ipusDate);
    }
    optKindsOrTypes[0]->setEnabled(m_typeReportIncluded);
    txtFrom->setText(dateText(m_from));
    txtTo->setText(dateText(m_to));

    // The mailbox may be missing; the window still shows reports then, but startDetail opens
    // nothing, as a copy would have nowhere to answer.
    m_mailbox = platform::Mailbox::create(this);
    if (m_mailbox)
        connect(m_mailbox, &platform::Mailbox::textReceived, this, [this](const QString& text) {
            // Kept in the hidden field until txtMessage_Change clears it, which makes the settled
            // check above wait for the message to be acted on.
            txtMessage->setText(text);
            // Acted on after the sender (a modal dialog, a copy) has been answered.
            QTimer::singleShot(0, this, [this, text] { txtMessage_Change(text); });
        }, Qt::DirectConnection);

    for (int i = 0; i < 2; ++i) {
        listForwarder[i] = new clsForward(this);
        listForwarder[i]->Set_Destination(this, QStringLiteral("listEventHandler"));
        listForwarder[i]->attach(wbList[i]->page());
        reportForwarder[i] = new clsForward(this);
        reportForwarder[i]->Set_Destination(this, QStringLiteral("reportEventHandler"));
        reportForwarder[i]->attach(wbReport[i]->page());
        for (QWebEngineView* v : {wbList[i], wbReport[i]})
            connect(v, &QWebEngineView::loadFinished, this, [this, v](bool ok) { viewLoaded(v, ok); });
    }
    m_loadTimeout.setSingleShot(true);
    m_loadTimeout.setInterval(kLoadTimeoutMs);
    // Setting m_pending to 0 gives up the wait for good: a page that finishes later fails the
    // count test in viewLoaded and cannot start pagesLoaded. The commands come back, so the user
    // can try Show again.
    connect(&m_loadTimeout, &QTimer::timeout, this, [this] {
        m_pending = 0;
        m_busy.reset();
        setCommandsEnabled(true);
        suspendCheckHandler = false;
        platform::msgBox(QStringLiteral("דפי הדוח לא נטענו"), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, kErrorTitle, true, this);
    });
    // Left to the event loop, so that the constructor returns and makePeriodReport can show the
    // window before the long build starts.
    QTimer::singleShot(0, this, [this] { createReports(true, false); });
}

frmMonthReportMain::~frmMonthReportMain() = default;

void frmMonthReportMain::buildControls()
{
    // Positions and sizes are passed in twips and converted here, like the other geometry in this
    // method.
    auto button = [this](const char* name, const QString& caption, QWidget* parent, int l, int t, int wd, int h) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(pixels(l), pixels(t), pixels(wd), pixels(h));
        b->setAutoDefault(false);
        return b;
    };
    cmdSave = button("cmdSave", QStringLiteral("שמור"), this, 120, 60, 855, 375);
    cmdPrintPreview = button("cmdPrintPreview", QStringLiteral("הדפס"), this, 1020, 60, 855, 375);
    cmdClose = button("cmdClose", QStringLiteral("סגור"), this, 1920, 60, 975, 375);
    chkPrintBGColors = new QCheckBox(QStringLiteral("הדפס צבעי רקע"), this);
    chkPrintBGColors->setObjectName(QStringLiteral("chkPrintBGColors"));
    chkPrintBGColors->setGeometry(pixels(3150), pixels(135), pixels(1620), pixels(240));
    chkTest = new QCheckBox(QStringLiteral("test"), this);
    chkTest->setObjectName(QStringLiteral("chkTest"));
    chkTest->setGeometry(pixels(4800), pixels(105), pixels(1005), pixels(270));
    chkTest->hide();
    txtMessage = new QLineEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->hide();

    for (int i = 0; i < 2; ++i) {
        wbReport[i] = new QWebEngineView(this);
        LinkHookPage::guard(wbReport[i]);
        wbReport[i]->setObjectName(QStringLiteral("wbReport") + QString::number(i));
        wbReport[i]->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The kind pair starts in view, matching the radio button ticked below. The other pair is not
    // hidden but placed far below the window, and optKindsOrTypes_Click swaps the two by their y
    // positions.
    wbReport[1]->setGeometry(pixels(90), pixels(480), pixels(7065), pixels(8100));
    wbReport[0]->setGeometry(pixels(120), pixels(kParked), pixels(7065), pixels(7950));

    frameParams = new QFrame(this);
    frameParams->setObjectName(QStringLiteral("frameParams"));
    frameParams->setFrameShape(QFrame::StyledPanel);
    frameParams->setGeometry(pixels(7230), pixels(390), pixels(3840), pixels(8280));
    // The full width of the pane, to which cmdToggleTaskpane_Click returns and by which it knows
    // whether the pane is folded.
    taskpaneWidth = frameParams->width();
    auto* frame2 = new QFrame(frameParams);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setFrameShape(QFrame::StyledPanel);
    frame2->setGeometry(pixels(900), pixels(180), pixels(2235), pixels(975));
    txtFrom = new QLineEdit(frame2);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    txtFrom->setGeometry(pixels(165), pixels(210), pixels(1095), pixels(285));
    txtTo = new QLineEdit(frame2);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    txtTo->setGeometry(pixels(165), pixels(570), pixels(1095), pixels(285));
    for (QLineEdit* e : {txtFrom, txtTo})
        e->installEventFilter(this);
    auto* fromLabel = new QLabel(QStringLiteral("מתאריך:"), frame2);
    fromLabel->setGeometry(pixels(1365), pixels(270), pixels(645), pixels(195));
    auto* toLabel = new QLabel(QStringLiteral(" עד תאריך:"), frame2);
    toLabel->setGeometry(pixels(1365), pixels(630), pixels(840), pixels(195));
    cmdToggleTaskpane = button("cmdToggleTaskpane", QStringLiteral(">>\r\nהסתר"), frameParams, 90, 195, 630, 750);
    cmdShow = button("cmdShow", QStringLiteral("הצג"), frameParams, 900, 1290, 2235, 330);
    // (Down to the list's frame, not into it.)
    optKindsOrTypes[0] = new QRadioButton(QStringLiteral("קטגוריות וסוגים"), frameParams);
    optKindsOrTypes[0]->setGeometry(pixels(1230), pixels(1950), pixels(1515), pixels(330));
    optKindsOrTypes[1] = new QRadioButton(QStringLiteral("סיווגים"), frameParams);
    optKindsOrTypes[1]->setGeometry(pixels(2775), pixels(1950), pixels(900), pixels(330));
    optKindsOrTypes[1]->setChecked(true);
    frameLists = new QFrame(frameParams);
    frameLists->setObjectName(QStringLiteral("frameLists"));
    frameLists->setGeometry(pixels(105), pixels(2280), pixels(3570), pixels(5805));
    for (int i = 0; i < 2; ++i) {
        optKindsOrTypes[i]->setObjectName(QStringLiteral("optKindsOrTypes") + QString::number(i));
        // Connected to clicked, which setChecked does not emit, so the views are swapped only by
        // the user's choice.
        connect(optKindsOrTypes[i], &QRadioButton::clicked, this, [this, i] { optKindsOrTypes_Click(i); });
        wbList[i] = new QWebEngineView(frameLists);
        LinkHookPage::guard(wbList[i]);
        wbList[i]->setObjectName(QStringLiteral("wbList") + QString::number(i));
        wbList[i]->setContextMenuPolicy(Qt::NoContextMenu);
    }
    wbList[1]->setGeometry(pixels(75), pixels(165), pixels(3420), pixels(5520));
    wbList[0]->setGeometry(pixels(75), pixels(kParked), pixels(3420), pixels(5385));

    connect(cmdSave, &QPushButton::clicked, this, &frmMonthReportMain::cmdSave_Click);
    connect(cmdPrintPreview, &QPushButton::clicked, this, &frmMonthReportMain::cmdPrintPreview_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        TracedProc p(QStringLiteral("cmdClose_Click"), true);
        close();
    });
    // Goes through the button, so that Escape and a click close the window the same way.
    platform::cancelOnEscape(this, [this] { cmdClose->click(); });
    connect(cmdShow, &QPushButton::clicked, this, &frmMonthReportMain::cmdShow_Click);
    connect(cmdToggleTaskpane, &QPushButton::clicked, this, &frmMonthReportMain::cmdToggleTaskpane_Click);
    // Connected to toggled, which setChecked does emit: the constructor depends on this to switch
    // background printing on.
    connect(chkPrintBGColors, &QCheckBox::toggled, this, &frmMonthReportMain::chkPrintBGColors_Click);
    connect(chkTest, &QCheckBox::clicked, this, &frmMonthReportMain::chkTest_Click);
}

// The Close button is not touched, so the window can be closed during a build or a load;
// m_unloaded then stops a build that is still queued.
void frmMonthReportMain::setCommandsEnabled(bool enabled)
{
    cmdShow->setEnabled(enabled);
    optKindsOrTypes[1]->setEnabled(enabled);
    optKindsOrTypes[0]->setEnabled(enabled && m_typeReportIncluded);
    // Save and Print act on the report shown: none is offered while there is none.
    cmdSave->setEnabled(enabled && m_report);
    cmdPrintPreview->setEnabled(enabled && m_report);
}

// The result indexes wbReport, wbList, the forwarders and m_scroll alike.
int frmMonthReportMain::currentViewIndex() const
{
    return optKindsOrTypes[0]->isChecked() ? 0 : 1;
}

void frmMonthReportMain::createReports(bool silent, bool resetScroll)
{
    TracedProc p(QStringLiteral("createReports of frmMonthReportMain"));
    // A timer or a page's answer can still arrive after the window was closed, when its page files
    // are already removed and must not be written anew.
    if (m_unloaded)
        return;
    // 99999 lies beyond any likely width, and the browser stops at the furthest position it
    // allows; the rows start at the top. Without a reset the positions in m_scroll are used again.
    if (resetScroll)
        m_scroll = std::array<QPoint, 2>{QPoint(99999, 0), QPoint(99999, 0)};
    PeriodReportRequest request;
    request.kind = m_kind;
    request.from = m_from;
    request.to = m_to;
    request.merged = w.state.isMergedFile;
    request.silent = silent;
    request.filePath = w.state.currentFilePath;
    request.testMode = m_testMode;
    std::optional<PeriodReport> built;
    setCommandsEnabled(false);
    // A database error is told to the user and leaves built empty, so it takes the same way out as
    // a build without a result.
    try {
        const platform::BusyCursor busy(true);   // a long period takes a while to sum and write
        built = reports::createReports(*w.state.cn, request);
    } catch (const platform::DbError& e) {
        refuse(this, QStringLiteral("לא ניתן להכין את הדוח: ") + model::dbFailureForUser(p.name(), e), nullptr);
    }
    if (built && built->notWritten)
        return showNotWritten(*built);
    // m_report has not been touched yet, so a report shown before stays on the screen and the
    // commands go on serving it.
    if (!built) {
        m_busy.reset();
        setCommandsEnabled(true);
        suspendCheckHandler = false;
        return;
    }
    m_report = std::move(built);
    // Without a type report its radio button stays disabled and its two views are left out of
    // loading, hooking and scrolling.
    if (!m_report->types)
        m_typeReportIncluded = false;
    // The fields and members take the range the report holds, so the name that Save proposes
    // agrees with the page.
    m_from = m_report->range.from;
    m_to = m_report->range.to;
    txtFrom->setText(dateText(m_from));
    txtTo->setText(dateText(m_to));
    if (!m_busy)
        m_busy.emplace();
    loadPages();
}

// A build whose page could not be written shows no report: its pages that were written, and those
// of the report shown before, are removed, every view says why in place of its page (no load of
// an earlier page is waited for any more), and once they all say it the user is told; Save and
// Print wait for a report. The dates asked for stay in their fields, to show again.
void frmMonthReportMain::showNotWritten(const PeriodReport& built)
{
    for (const QString& page : {built.kindListPath, built.typeListPath, built.kindReportPath, built.typeReportPath})
        if (!page.isEmpty())
            QFile::remove(page);
    // Dropped before the commands are enabled again, since setCommandsEnabled offers Save and
    // Print only while there is a report.
    m_report.reset();
    m_loadTimeout.stop();
    m_pending = 0;
    m_sayingNotWritten = true;
    if (!m_busy)
        m_busy.emplace();
    const QList<QWebEngineView*> views{wbReport[0], wbReport[1], wbList[0], wbList[1]};
    // Clears the mark of pages still loading, so that viewLoaded does not count the loads that end
    // from now on.
    for (QWebEngineView* v : views)
        v->setProperty("loadingPage", false);
    // Copied, because built belongs to createReports and is gone by the time the views have all
    // shown their message.
    const platform::FileWriteFailure failure = *built.notWritten;
    shell::showPageNotWritten(views, failure, m_life, [this, failure] {
        // The window may be deleted while the message is open, so no member is touched afterwards
        // until this pointer has been checked.
        const QPointer<frmMonthReportMain> self(this);
        platform::msgBox(shell::pageNotWrittenText(failure), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, kErrorTitle, true, this);
        if (!self)
            return;
        m_sayingNotWritten = false;
        m_busy.reset();
        setCommandsEnabled(true);
        suspendCheckHandler = false;
    });
}

void frmMonthReportMain::loadPages()
{
    // Counts the pages to wait for, 2 or, with the type report, 4. The loadingPage mark is what
    // lets viewLoaded tell these loads from others in the same view.
    m_pending = 0;
    const auto load = [this](QWebEngineView* v, const QString& path) {
        ++m_pending;
        v->setProperty("loadingPage", true);
        v->load(QUrl::fromLocalFile(path));
    };
    load(wbReport[1], m_report->kindReportPath);
    load(wbList[1], m_report->kindListPath);
    if (m_typeReportIncluded) {
        load(wbReport[0], m_report->typeReportPath);
        load(wbList[0], m_report->typeListPath);
    }
    // One time limit for all the pages together, started again with each build.
    m_loadTimeout.start();
}

void frmMonthReportMain::viewLoaded(QWebEngineView* view, bool ok)
{
    if (!view->property("loadingPage").toBool())
        return;
    // Cleared at once, so that each page is counted only once even if the view reports another
    // finished load.
    view->setProperty("loadingPage", false);
    // A failed page is logged but still counted; otherwise the window would wait for the time
    // limit although nothing more is coming.
    if (!ok)
        model::writeLog(QStringLiteral("frmMonthReportMain"), QStringLiteral("a page failed to load: ") + view->objectName());
    if (m_pending > 0 && --m_pending == 0) {
        m_loadTimeout.stop();
        pagesLoaded();
    }
}

void frmMonthReportMain::pagesLoaded()
{
    TracedProc p(QStringLiteral("pagesLoaded"));
    // Each shown page's button is hooked; a page whose script world is not ready yet is tried
    // again shortly.
    auto remaining = std::make_shared<int>(0);
    // The order is needed: the scroll areas get their size before they are scrolled, and the lists
    // get their ticks before clicks are let in. List pages are written with every box ticked, so
    // the scripts clear those of the items that start hidden.
    auto finish = [this] {
        Form_Resize();
        restoreScroll();
        if (m_report) {
            platform::runPageScript(wbList[1]->page(), kindListBoxesScript(m_report->kinds));
            if (m_typeReportIncluded && m_report->types)
                platform::runPageScript(wbList[0]->page(), typeListBoxesScript(*m_report->types));
        }
        m_busy.reset();
        setCommandsEnabled(true);
        // Skipped while the window is disabled, as it is when a refresh comes from a copy that is
        // still open.
        if (isEnabled())
            activateWindow();
        suspendCheckHandler = false;
        emit pagesReady();
    };
    std::vector<clsForward*> forwarders{listForwarder[1], reportForwarder[1]};
    if (m_typeReportIncluded) {
        forwarders.push_back(listForwarder[0]);
        forwarders.push_back(reportForwarder[0]);
    }
    *remaining = int(forwarders.size());
    auto hook = std::make_shared<std::function<void(clsForward*)>>();
    std::weak_ptr<std::function<void(clsForward*)>> weakHook = hook;
    *hook = [this, remaining, finish, weakHook](clsForward* f) {
        f->hookButton(m_life, [this, f, remaining, finish, weakHook](bool hooked) {
            if (!hooked) {
                // The retry holds the hook until it runs.
                if (auto again = weakHook.lock())
                    QTimer::singleShot(kHookRetryMs, this, [f, again] { (*again)(f); });
                return;
            }
            // Counts down from the number of forwarders, 2 or 4, so finish runs once, with the
            // last button hooked.
            if (--*remaining == 0)
                finish();
        });
    };
    for (clsForward* f : forwarders)
        (*hook)(f);
}

// Works from the outside in, each step using the size set before it: the pane, the list frame
// inside it, the list, then the report up to the pane's left edge. The lower limits keep sizes
// positive in a small window. Only the pair in view is sized.
void frmMonthReportMain::Form_Resize()
{
    const int i = currentViewIndex();
    frameParams->move(width() - frameParams->width() - 10, frameParams->y());
    frameParams->resize(frameParams->width(), std::max(height() - frameParams->y() - 10, 100));
    frameLists->resize(frameLists->width(), std::max(frameParams->height() - frameLists->y() - 5, 50));
    wbList[i]->resize(wbList[i]->width(), std::max(frameLists->height() - wbList[i]->y() - 3, 50));
    QWebEngineView* v = wbReport[i];
    // The script receives the view's height and width in page pixels. It calls handle_load before
    // measuring and again after the new sizes are set, and a page that lacks these parts is left
    // as it is.
    v->resize(std::max(frameParams->x() - v->x() - 5, 100), std::max(height() - v->y() - 10, 100));
    // The sums area and the names column fill the view; the header row and names follow them,
    // the names giving way to the figures where the view is narrow.
    platform::runPageScript(v->page(), QStringLiteral(
        "(function(H,W){try{pageWidth=W;handle_load();var d=document.getElementById('divscr');"
        "var part=function(id){return d.querySelector('[id=\"'+id+'\"]');};"
        "var s=part('sums'),n=part('kinds_or_types'),t=document.getElementById('tblTitle');"
        "var h=H-t.offsetTop-t.offsetHeight;s.style.height=h+'px';n.style.height=h+'px';"
        "var wd=Math.min(W-n.offsetWidth,part('tblallsums').offsetWidth+20);"
        "s.style.width=wd+'px';part('hdrs').style.width=wd+'px';handle_load();}catch(e){}})(%1,%2);")
                                 .arg(int(v->height() / kZoom) - 58)
                                 .arg(int(v->width() / kZoom)));
}

// Does nothing until positions have been stored, so the first report opens where the browser puts
// it.
void frmMonthReportMain::restoreScroll()
{
    if (!m_scroll)
        return;
    for (int i = 0; i < 2; ++i) {
        if (i == 0 && !m_typeReportIncluded)
            continue;
        platform::runPageScript(wbReport[i]->page(),
            QStringLiteral("(function(){try{var s=document.getElementById('divscr').querySelector('[id=\"sums\"]');"
                           "s.scrollLeft=%1;s.scrollTop=%2;}catch(e){}})();")
                .arg((*m_scroll)[i].x())
                .arg((*m_scroll)[i].y()));
    }
}

// Rebuilds from m_from and m_to, the range of the report shown, and not from what may have been
// typed into the date fields since.
void frmMonthReportMain::rebuildKeepingScroll()
{
    setCommandsEnabled(false);
    if (!m_busy)
        m_busy.emplace();   // from the pages' scroll positions on
    // The pages' scroll positions come back asynchronously; the build follows the last answer.
    auto positions = std::make_shared<std::array<QPoint, 2>>();
    // The number of answers still to come. The script returns 0, 0 even when it fails inside, so a
    // page without a scroll area does not hold up the build.
    auto remaining = std::make_shared<int>(m_typeReportIncluded ? 2 : 1);
    for (int i = 0; i < 2; ++i) {
        if (i == 0 && !m_typeReportIncluded)
            continue;
        platform::runPageScript(wbReport[i]->page(),
            QStringLiteral("(function(){try{var s=document.getElementById('divscr').querySelector('[id=\"sums\"]');"
                           "return [s.scrollLeft,s.scrollTop];}catch(e){return [0,0];}})();"),
            m_life, [this, positions, remaining, i](const QVariant& v) {
                // An answer that is not a list of two numbers reads as 0, 0, the top of the page.
                const QVariantList xy = v.toList();
                (*positions)[i] = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
                if (--*remaining == 0) {
                    // Stored only when complete, and createReports is told not to reset it;
                    // restoreScroll uses it once the new pages are loaded.
                    m_scroll = *positions;
                    createReports(false, false);
                }
            });
    }
}

// Takes the rows as they were before the click and compares them with the rows m_report gives now.
// An empty list means that the page was not concerned and is left alone.
void frmMonthReportMain::syncPages(const QVector<PageRow>& kindRowsBefore, const QVector<PageRow>& typeRowsBefore)
{
    if (!m_report)
        return;
    if (!kindRowsBefore.isEmpty()) {
        platform::runPageScript(wbReport[1]->page(),
            pageRowsUpdateScript(kindRowsBefore, kindPageRows(m_report->data, m_report->kinds), false));
        // The browser has already changed the clicked box by itself; the script sets the others
        // that follow from it, such as the side box or the rows below it.
        platform::runPageScript(wbList[1]->page(), kindListBoxesScript(m_report->kinds));
    }
    if (!typeRowsBefore.isEmpty() && m_report->types) {
        const QVector<int> codes = mainTypeListPositions(m_report->data.types);
        platform::runPageScript(wbReport[0]->page(),
            pageRowsUpdateScript(typeRowsBefore, typePageRows(m_report->data, *m_report->types, codes), true));
        platform::runPageScript(wbList[0]->page(), typeListBoxesScript(*m_report->types));
    }
}

void frmMonthReportMain::listEventHandler(const QString& text)
{
    TracedProc p(QStringLiteral("listEventHandler"));
    if (suspendCheckHandler || !m_report || isBusy())
        return;
    PeriodReport& r = *m_report;
    // "kin", "kex" and "knd3" belong to the kind list; texts such as "tin", "ctg2" and "typ5" go
    // to the other branch, which needs a type report.
    if (text.startsWith(QLatin1Char('k'))) {
        const auto e = parseListEvent(text, false, int(r.data.kinds.rows.size()), 0);
        if (!e)
            return p.log(QStringLiteral("refused: ") + text);
        // Has to be taken before the event is applied, because applyKindListEvent changes r.kinds
        // in place and the old rows could not be had afterwards.
        const QVector<PageRow> before = kindPageRows(r.data, r.kinds);
        applyKindListEvent(r.data, r.kinds, *e, r.openingBalance);
        syncPages(before, {});
    } else if (r.types) {
        const auto e = parseListEvent(text, true, int(r.data.types.types.size()), int(r.data.types.categories.size()));
        if (!e)
            return p.log(QStringLiteral("refused: ") + text);
        // The same order as for kinds: first the old rows, then the change, then the comparison in
        // syncPages.
        const QVector<PageRow> before = typePageRows(r.data, *r.types, mainTypeListPositions(r.data.types));
        applyTypeListEvent(r.data, *r.types, *e, r.openingBalance);
        syncPages({}, before);
    }
}

void frmMonthReportMain::reportEventHandler(const QString& text)
{
    TracedProc p(QStringLiteral("reportEventHandler"));
    if (text.isEmpty() || !m_report || isBusy())
        return;
    // The page writes four fields; anything else did not come from it.
    if (text.split(QLatin1Char(' ')).size() != 4)
        return p.log(QStringLiteral("error in split: ") + text);
    // Only the pair in view can be clicked, so the chosen view decides which event style and which
    // codes are valid.
    const int view = currentViewIndex();
    // The codes that rows of this report can have: kind ids in the kind view, list positions
    // written as numbers in the type view. A click naming another code is refused.
    QSet<QString> codes;
    if (view == 1) {
        for (const KindItem& k : m_report->data.kinds.rows)
            codes.insert(k.id);
    } else {
        for (int code : mainTypeListPositions(m_report->data.types))
            codes.insert(QString::number(code));
    }
    const auto e = parseReportEvent(text, view == 1 ? kKindEventStyle : kTypeEventStyle, codes,
                                    m_report->range.nPeriods);
    if (!e)
        return p.log(QStringLiteral("refused: ") + text);
    // A cell without an amount has no lines to show in detail, so it leads to adding a line
    // instead, with this window's mailbox as the place to answer.
    if (!e->nonZero) {
        if (w.showAddLineProc && m_mailbox)
            w.showAddLineProc(this, w.state.currentFilePath, m_mailbox->handle());
        return;
    }
    startDetail(QString::number(e->style), e->code, e->period);
}

void frmMonthReportMain::startDetail(const QString& style, const QString& code, int period)
{
    if (!m_mailbox)
        return;
    const QStringList args = detailArguments(w.state.isMergedFile, m_mailbox->handle(), style.toInt(),
                                             cellDates(m_report->range, period), code, w.state.currentFilePath);
    const QString program = detailProgram;
    model::writeLog(QStringLiteral("reportEventHandler"),
                      QStringLiteral("s: -->") + program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral("<--"));
    // Disabled until the copy answers. "closed" and "nochange" enable it again in
    // txtMessage_Change; "refresh" does not, as the copy is then still open.
    setEnabled(false);
    // A copy that ends (or cannot start) without having answered changed nothing.
    shell::startProgramCopy(program, args, this, [this] {
        // Still being disabled means that no closing answer was handled. The end is then treated
        // as "nochange", which gives the window back without a rebuild.
        if (!isEnabled()) {
            model::writeLog(QStringLiteral("detail copy"), QStringLiteral("ended without a reply"));
            txtMessage_Change(QStringLiteral("nochange"));
        }
    });
}

// Acts on a copy's answer: "refresh" rebuilds while the window stays as it is, "closed" enables it
// and rebuilds, "nochange" only enables it. Any other text just empties the field, which lets the
// settled check pass.
void frmMonthReportMain::txtMessage_Change(const QString& text)
{
    TracedProc p(QStringLiteral("txtMessage_Change"));
    p.log(QStringLiteral("text=") + text);
    if (text == QLatin1String("refresh")) {
        rebuildKeepingScroll();
    } else if (text == QLatin1String("closed") || text == QLatin1String("nochange")) {
        setEnabled(true);
        raise();
        activateWindow();
        if (text == QLatin1String("closed"))
            rebuildKeepingScroll();
    }
    txtMessage->clear();
}

// An empty field may be left; a valid date is rewritten in the standard form. For anything else
// the user is told and brought back to the field, and the result is false.
bool frmMonthReportMain::leaveDate(QLineEdit* field)
{
    const QString t = field->text().trimmed();
    if (t.isEmpty())
        return true;
    const QDate d = model::parseCellDate(t);
    if (d.isValid()) {
        field->setText(dateText(d));
        return true;
    }
    refuse(this, field == txtFrom ? QStringLiteral("תאריך ההתחלה אינו חוקי") : QStringLiteral("תאריך הסיום אינו חוקי"),
           field);
    return false;
}

bool frmMonthReportMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == txtFrom || field == txtTo)) {
        if (event->type() == QEvent::FocusIn) {
            // Delayed until the mouse press that gave the focus has been handled, since that press
            // would set the cursor and undo the selection.
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another window or opening a popup is not leaving the field, so a
            // half-typed date raises no message then.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, this, [this, field] {
                    // By now the focus may have returned or the window may have closed, and
                    // neither case calls for a check.
                    if (!field->hasFocus() && isVisible())
                        leaveDate(field);
                });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves from the first date to the second, and there starts the report if
                // the second date is valid. An empty second date sends the focus back to the
                // first; a wrong one is also reported by leaveDate as the focus leaves it.
                if (field == txtFrom) {
                    txtTo->setFocus();
                } else if (model::parseCellDate(txtTo->text()).isValid()) {
                    txtTo->setText(dateText(model::parseCellDate(txtTo->text())));
                    cmdShow_Click();
                } else {
                    txtFrom->setFocus();
                }
                // The key is used up here and does not reach the field or the window.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Both dates are checked before either member is changed, so a refused entry leaves m_from and
// m_to describing the report still shown. Equal dates are accepted and give a range of one day.
void frmMonthReportMain::cmdShow_Click()
{
    TracedProc p(QStringLiteral("cmdShow_Click"), true);
    if (isBusy())
        return;
    const QDate from = model::parseCellDate(txtFrom->text());
    if (!from.isValid())
        return refuse(this, model::msgDateInvalid, txtFrom);
    const QDate to = model::parseCellDate(txtTo->text());
    if (!to.isValid())
        return refuse(this, model::msgDateInvalid, txtTo);
    if (to < from)
        return refuse(this, QStringLiteral("תאריך הסיום מאוחר מתאריך ההתחלה"), txtTo);
    m_from = from;
    m_to = to;
    // The new range can have other rows and columns, so the old scroll positions are not kept.
    createReports(false, true);
}

void frmMonthReportMain::cmdToggleTaskpane_Click()
{
    // Narrower than its full width means folded; no separate flag is kept.
    if (frameParams->width() < taskpaneWidth) {
        frameParams->resize(taskpaneWidth, frameParams->height());
        cmdToggleTaskpane->setText(QStringLiteral(">>\r\nהסתר"));
        frameLists->show();
    } else {
        // Folded, the pane is just wide enough for the button that opens it again.
        frameParams->resize(cmdToggleTaskpane->x() + cmdToggleTaskpane->width() + 7, frameParams->height());
        cmdToggleTaskpane->setText(QStringLiteral("<<\r\nהצג"));
        frameLists->hide();
    }
    // The report view ends at the pane's left edge, so it has to take or give up the room.
    Form_Resize();
}

// The y positions in twips repeat those in buildControls and must be changed together with them.
void frmMonthReportMain::optKindsOrTypes_Click(int index)
{
    const int other = 1 - index;
    wbReport[index]->move(wbReport[index]->x(), pixels(480));
    wbReport[other]->move(wbReport[other]->x(), pixels(kParked));
    wbList[index]->move(wbList[index]->x(), pixels(165));
    wbList[other]->move(wbList[other]->x(), pixels(kParked));
    // The pair just brought into view may still have the size of an earlier window, as Form_Resize
    // passes over the pair that is out of view.
    Form_Resize();
}

void frmMonthReportMain::chkPrintBGColors_Click()
{
    TracedProc p(QStringLiteral("chkPrintBGColors_Click"), true);
    p.log(QStringLiteral("suspendCheckHandler=") + (suspendCheckHandler ? QStringLiteral("True") : QStringLiteral("False")));
    const bool on = chkPrintBGColors->isChecked();
    // Set on both report views, so that the choice also holds after a change of view.
    for (QWebEngineView* v : wbReport)
        v->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, on);
    if (!suspendCheckHandler)
        setPrintBGColors(on);
}

void frmMonthReportMain::chkTest_Click()
{
    // Only the next build uses it, which is why the report is shown again at once.
    m_testMode = chkTest->isChecked();
    cmdShow_Click();
}

void frmMonthReportMain::cmdSave_Click()
{
    TracedProc p(QStringLiteral("cmdSave_Click"), true);
    if (!m_report || isBusy())
        return;
    const bool typeView = currentViewIndex() == 0;
    const QString name = savedReportName(model::getShortFileName(w.state.currentFilePath), m_kind, typeView,
                                         m_from, m_to);
    // Proposes a file beside the open data file, under a name made of its short name, the period
    // kind, the view and the range.
    const QString suggested = QFileInfo(w.state.currentFilePath).absolutePath() + QLatin1Char('/') + name
                              + QStringLiteral(".htm");
    // The page as shown (hidden rows and changed totals included), with scroll bars on its body.
    platform::runPageScript(
        wbReport[currentViewIndex()]->page(),
        QStringLiteral("(function(){document.body.style.overflow='scroll';"
                       "var h=document.getElementsByTagName('html')[0].outerHTML;"
                       "document.body.style.overflow='hidden';return h;})();"),
        m_life, [this, suggested](const QVariant& html) {
            // Runs later, when the page has answered, so the suggested name was copied into the
            // call beforehand.
            shell::savePageAs(this, suggested, html.toString() + QStringLiteral("\r\n"));
        });
}

void frmMonthReportMain::cmdPrintPreview_Click()
{
    TracedProc p(QStringLiteral("cmdPrintPreview_Click"), true);
    if (!m_report || isBusy())
        return;
    // Remembered in the shared state, which outlives this window; Form_Unload clears it before the
    // view is gone.
    w.state.printBrowser = wbReport[currentViewIndex()];
    shell::printPage(wbReport[currentViewIndex()], this);
}

// The resize in the constructor comes before buildControls, but Qt delivers the event of a hidden
// widget only when it is shown, so the controls exist by then.
void frmMonthReportMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMonthReportMain::closeEvent(QCloseEvent* event)
{
    // Done before the window goes: it is deleted after an accepted close, and the clean-up still
    // needs the report, the views and the main window.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmMonthReportMain::Form_Unload()
{
    TracedProc p(QStringLiteral("Form_Unload"), true);
    // Set first, so that a build started by a late timer or answer returns at once and writes no
    // new pages.
    m_unloaded = true;
    // The page files belong to this window and are removed with it. After a failed write there is
    // no report and showNotWritten has removed them already.
    if (m_report)
        for (const QString& page : {m_report->kindListPath, m_report->typeListPath, m_report->kindReportPath,
                                    m_report->typeReportPath})
            if (!page.isEmpty())
                QFile::remove(page);
    setPrintBGColors(savedPrintBGColors);
    // Cleared only if it points to one of these views; another window's view is left in place.
    if (w.state.printBrowser == wbReport[0] || w.state.printBrowser == wbReport[1])
        w.state.printBrowser = nullptr;
    p.log(QStringLiteral(".Visible=") + (w.isVisible() ? QStringLiteral("True") : QStringLiteral("False")));
    if (w.isVisible()) {
        // Enabled before the focus is set, because a disabled widget cannot take it.
        w.setEnabled(true);
        w.cmdRefresh_Click();
        w.msfgMain->setFocus();
    } else {
        // With the main window not visible there is nothing to return to, so closing the report
        // ends the program.
        w.exitProg(model::ExitStatus::Done);
    }
}

} // namespace reports
