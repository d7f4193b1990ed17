/*
 * Shows a modal dialog that compares two periods, one per slot, and both slots start on the file
 * the main window holds. List pages and report pages are written as HTML files and loaded into web
 * views. The reports are built once the list pages are ready, and a change of file or period waits
 * for a new build. Ticks in a list then change the built figures, the report page and the charts
 * without reading the files again. Clicks in a report lead to another copy of the program or to
 * the add-line procedure, whose answers come back through a mailbox. Index 0 is the view by types
 * and index 1 the view by kinds.
 */
#include "compare/frmCompare.h"

#include "compare/CompareDrill.h"
#include "compare/CompareSums.h"
#include "model/Trace.h"
#include "model/CellRules.h"
#include "model/Formats.h"
#include "model/MainRowCells.h"
#include "platform/BusyCursor.h"
#include "platform/EscapeKey.h"
#include "platform/Folders.h"
#include "platform/HebrewDialogs.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/PageScript.h"
#include "platform/Processes.h"
#include "reports/ReportEngine.h"
#include "reports/SelectionLists.h"
#include "shell/LinkHookPage.h"
#include "shell/PagePrinting.h"
#include "shell/WindowPages.h"
#include "shell/Settling.h"
#include "shell/ProgramCopies.h"
#include "shell/Connections.h"
#include "shell/clsForward.h"
#include "shell/frmMain.h"
#include "model/ClassificationModel.h"
#include "platform/FlexGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace compare {

namespace {

const QString kWarningTitle = QStringLiteral("אזהרה");
const QString kErrorTitle = QStringLiteral("שגיאה");
const QString kBadDate = QStringLiteral("התאריך אינו חוקי");

void warn(const QString& text, QWidget* parent, bool rightToLeft = false)
{
    platform::msgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, kWarningTitle, rightToLeft,
                     parent);
}

// A file the comparison cannot take: the title every refusal of a file has.
void refuseFile(const QString& text, QWidget* parent)
{
    platform::msgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, platform::errorTitle, false,
                     parent);
}

// Hands back the same pointer with its concrete type, so a widget can be created, named and stored
// in one expression.
template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A date typed in a period field: day/month/year, or ISO.
QDate fieldDate(const QString& text) { return model::parseCellDate(text); }

QString fieldText(const QDate& d) { return model::shortDateText(d); }

// The name is joined on as it is, so the folder text has to end with its separator.
QString pagePath(const QString& name) { return platform::folders::privateTempDir() + name; }

// The four page files of one comparison. A further page file has to be added to the removal loops
// in pageNotWritten and Form_Unload as well, or it stays on the disk after the dialog closes.
const QString kKindListFile = QStringLiteral("kindList.htm");
const QString kTypeListFile = QStringLiteral("typeList.htm");
const QString kKindReportFile = QStringLiteral("kindReport.htm");
const QString kTypeReportFile = QStringLiteral("typeReport.htm");

} // namespace

// The order matters: the controls must exist before initFile fills them, the slots must be open
// before the lists are chosen from them, and the forwarders must exist before a list page is
// loaded with one.
frmCompare::frmCompare(frmMain& main) : QDialog(&main), w(main), m_passwords(main.state)
{
    model::TracedProc p(QStringLiteral("Form_Load"));
    setObjectName(QStringLiteral("frmCompare"));
    setWindowTitle(QStringLiteral("השוואה"));
    setLayoutDirection(Qt::RightToLeft);
    buildControls();
    resize(1100, 640);
    // Settled once no build is queued or under way (its pages shown).
    shell::setSettledCheck(*this, [this] { return !m_busy && !timerCreateReports.isActive(); });

    w.switchToHebrew();
    // A file refused here ends the constructor with m_loaded still false. run() then returns
    // without showing the dialog, and Form_Unload does not end the program for it.
    for (int i = 0; i < 2; ++i) {
        if (!initFile(i, w.state.currentFilePath))
            return;
    }
    // Set before any page is written, so when a list page cannot be written the dialog still opens
    // and its views can give the reason.
    m_loaded = true;
    // From the first page to the first charts: the lists load first, the reports after them.
    setBuilding(true);
    // The view number is captured by value, so one pair of handlers serves both views and still
    // knows which page a click came from.
    for (int v = 0; v < 2; ++v) {
        m_listForwarders[v] = new clsForward(this);
        m_listForwarders[v]->Set_Destination([this, v](const QString& t) { listEventHandler(v, t); });
        m_reportForwarders[v] = new clsForward(this);
        m_reportForwarders[v]->Set_Destination([this, v](const QString& t) { reportEventHandler(v, t); });
    }
    // May be null. The comparison works without it: startDetail then passes a handle of zeros, and
    // the add-line step is left out.
    m_mailbox = platform::Mailbox::create(this);
    // A direct connection sets the text while the mailbox is still emitting its signal, so
    // txtMessage_Change runs before the emit returns and not from a later event.
    if (m_mailbox)
        connect(m_mailbox, &platform::Mailbox::textReceived, txtMessage, &QLineEdit::setText, Qt::DirectConnection);
    // Polls every 500 ms until the list pages are ready, then stops itself and starts the first
    // build. It is started only if both lists came through; types that differ between the files
    // also count as through, and the build then goes by kinds alone.
    timerCreateReports.setObjectName(QStringLiteral("timerCreateReports"));
    timerCreateReports.setInterval(500);
    connect(&timerCreateReports, &QTimer::timeout, this, &frmCompare::timerCreateReports_Timer);
    if (createKindList() && createTypeList())
        timerCreateReports.start();
}

// Covers a dialog that was never shown, because a file was refused. After a normal close done()
// has already unloaded and the second call returns at once.
frmCompare::~frmCompare()
{
    Form_Unload();
}

// The dialog lives on the stack and exec blocks until it closes, so it is destroyed before this
// method returns.
void frmCompare::run(frmMain& main)
{
    model::TracedProc p(QStringLiteral("showCompare"));
    frmCompare dlg(main);
    if (!dlg.isLoaded())
        return;
    dlg.exec();
}

// Layouts are used inside the task pane and the two narrow bars. The report views, chart labels,
// hide buttons and the pane itself have no layout: Form_Resize places them, so a new child of the
// dialog needs its geometry set there.
void frmCompare::buildControls()
{
    frameTaskPane = named(new QFrame(this), QStringLiteral("frameTaskPane"));
    frameTaskPane->setFrameShape(QFrame::StyledPanel);
    auto* pane = new QVBoxLayout(frameTaskPane);
    pane->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < 2; ++i) {
        frameFile[i] = named(new QGroupBox(slotCaption(i), frameTaskPane), QStringLiteral("frameFile_%1").arg(i));
        auto* box = new QGridLayout(frameFile[i]);
        box->setContentsMargins(4, 2, 4, 2);
        box->setVerticalSpacing(2);
        txtFileName[i] = named(new QLineEdit(frameFile[i]), QStringLiteral("txtFileName_%1").arg(i));
        txtFileName[i]->setReadOnly(true);
        txtFrom[i] = named(new QLineEdit(frameFile[i]), QStringLiteral("txtFrom_%1").arg(i));
        txtTo[i] = named(new QLineEdit(frameFile[i]), QStringLiteral("txtTo_%1").arg(i));
        cmdBrowse[i] = named(new QPushButton(QStringLiteral("עיון..."), frameFile[i]), QStringLiteral("cmdBrowse_%1").arg(i));
        cmdLikeOther[i] = named(new QPushButton(i == 0 ? QStringLiteral("כמו ב'") : QStringLiteral("כמו א'"), frameFile[i]),
                                QStringLiteral("cmdLikeOther_%1").arg(i));
        box->addWidget(new QLabel(QStringLiteral("שם קובץ:"), frameFile[i]), 0, 0);
        box->addWidget(txtFileName[i], 0, 1);
        box->addWidget(cmdBrowse[i], 0, 2);
        box->addWidget(new QLabel(QStringLiteral("מתאריך:"), frameFile[i]), 1, 0);
        box->addWidget(txtFrom[i], 1, 1);
        box->addWidget(cmdLikeOther[i], 1, 2);
        box->addWidget(new QLabel(QStringLiteral(" עד תאריך:"), frameFile[i]), 2, 0);
        box->addWidget(txtTo[i], 2, 1);
        pane->addWidget(frameFile[i]);
        // eventFilter tidies the dates typed in these fields and moves on with Enter.
        for (QLineEdit* e : {txtFrom[i], txtTo[i]}) {
            e->installEventFilter(this);
            // room for a whole date with the field's frame and margins
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
        }
        connect(cmdBrowse[i], &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
        connect(cmdLikeOther[i], &QPushButton::clicked, this, [this, i] { cmdLikeOther_Click(i); });
    }
    cmdShow = named(new QPushButton(QStringLiteral("הצג"), frameTaskPane), QStringLiteral("cmdShow"));
    // Push buttons in a QDialog are auto-default, which lets Enter press them. That is turned off
    // here and for the buttons further down.
    cmdShow->setAutoDefault(false);
    pane->addWidget(cmdShow);
    connect(cmdShow, &QPushButton::clicked, this, &frmCompare::cmdShow_Click);
    auto* views = new QHBoxLayout;
    optKindsOrTypes[0] = named(new QRadioButton(QStringLiteral("לפי סוגים"), frameTaskPane), QStringLiteral("optKindsOrTypes_0"));
    optKindsOrTypes[1] = named(new QRadioButton(QStringLiteral("לפי סיווגים"), frameTaskPane), QStringLiteral("optKindsOrTypes_1"));
    // Checked before the toggled signals are connected, because optKindsOrTypes_Click uses wbList,
    // which is not created until further down.
    optKindsOrTypes[1]->setChecked(true);
    // The view by types stays closed until createTypeList finds a list of types that suits both
    // files.
    optKindsOrTypes[0]->setEnabled(false);
    for (int v = 0; v < 2; ++v) {
        views->addWidget(optKindsOrTypes[v]);
        connect(optKindsOrTypes[v], &QRadioButton::toggled, this, [this, v](bool on) {
            // A switch toggles both radio buttons, one off and one on. Only the one turned on
            // acts, so the layout is done once.
            if (on)
                optKindsOrTypes_Click(v);
        });
    }
    pane->addLayout(views);
    frameLists = named(new QFrame(frameTaskPane), QStringLiteral("frameLists"));
    auto* lists = new QVBoxLayout(frameLists);
    lists->setContentsMargins(0, 0, 0, 0);
    for (int v = 0; v < 2; ++v) {
        wbList[v] = named(new QWebEngineView(frameLists), QStringLiteral("wbList_%1").arg(v));
        LinkHookPage::guard(wbList[v]);
        lists->addWidget(wbList[v]);
    }
    // Done by hand to match the view by kinds checked above, since the click handler has not run.
    wbList[0]->hide();
    pane->addWidget(frameLists, 1);
    auto* tools = new QGridLayout;
    cmdSave = named(new QPushButton(QStringLiteral("שמור"), frameTaskPane), QStringLiteral("cmdSave"));
    cmdPrintPreview = named(new QPushButton(QStringLiteral("הדפס"), frameTaskPane), QStringLiteral("cmdPrintPreview"));
    chkPrintBGColors = named(new QCheckBox(QStringLiteral("הדפס צבעי רקע"), frameTaskPane), QStringLiteral("chkPrintBGColors"));
    cmdClose = named(new QPushButton(QStringLiteral("סגור"), frameTaskPane), QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdSave, cmdPrintPreview, cmdClose})
        b->setAutoDefault(false);
    tools->addWidget(cmdSave, 0, 0);
    tools->addWidget(cmdPrintPreview, 0, 1);
    tools->addWidget(chkPrintBGColors, 1, 0);
    tools->addWidget(cmdClose, 1, 1);
    pane->addLayout(tools);
    // Needs cmdSave and cmdPrintPreview to exist, as it disables both until a report is shown.
    setReportShown(false);
    connect(cmdSave, &QPushButton::clicked, this, &frmCompare::cmdSave_Click);
    connect(cmdPrintPreview, &QPushButton::clicked, this, &frmCompare::cmdPrintPreview_Click);
    connect(chkPrintBGColors, &QCheckBox::toggled, this, &frmCompare::chkPrintBGColors_Click);
    // QDialog::reject goes through done(), so this button and Escape, which clicks it, both unload
    // the dialog.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    platform::cancelOnEscape(this, [this] { cmdClose->click(); });

    cmdHideTaskPane = named(new QPushButton(QStringLiteral(">"), this), QStringLiteral("cmdHideTaskPane"));
    cmdHideTaskPane->setToolTip(QStringLiteral("הסתר >>"));
    frameTaskPaneBar = named(new QFrame(this), QStringLiteral("frameTaskPaneBar"));
    cmdShowTaskPane = named(new QPushButton(QStringLiteral("<"), frameTaskPaneBar), QStringLiteral("cmdShowTaskPane"));
    frameTableBar = named(new QFrame(this), QStringLiteral("frameTableBar"));
    cmdShowTable = named(new QPushButton(QStringLiteral("<"), frameTableBar), QStringLiteral("cmdShowTable"));
    cmdHideTable = named(new QPushButton(QStringLiteral(">"), this), QStringLiteral("cmdHideTable"));
    // A bar is the narrow strip left in place of a hidden pane. It holds a single button, so
    // findChild without a name finds the right one.
    for (QFrame* bar : {frameTaskPaneBar, frameTableBar}) {
        auto* l = new QVBoxLayout(bar);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(bar->findChild<QPushButton*>());
        l->addStretch();
        bar->hide();
    }
    for (QPushButton* b : {cmdHideTaskPane, cmdShowTaskPane, cmdHideTable, cmdShowTable})
        b->setAutoDefault(false);
    // These four buttons change just a flag; Form_Resize derives all visibility and geometry from
    // m_taskPaneShown and m_reportShown.
    connect(cmdHideTaskPane, &QPushButton::clicked, this, [this] { m_taskPaneShown = false; Form_Resize(); });
    connect(cmdShowTaskPane, &QPushButton::clicked, this, [this] { m_taskPaneShown = true; Form_Resize(); });
    connect(cmdHideTable, &QPushButton::clicked, this, [this] { m_reportShown = false; Form_Resize(); });
    connect(cmdShowTable, &QPushButton::clicked, this, [this] { m_reportShown = true; Form_Resize(); });

    for (int v = 0; v < 2; ++v) {
        wbReport[v] = named(new QWebEngineView(this), QStringLiteral("wbReport_%1").arg(v));
        LinkHookPage::guard(wbReport[v]);
        wbReport[v]->setZoomFactor(1.0);
        picChartOut[v] = named(new QLabel(this), QStringLiteral("picChartOut_%1").arg(v));
        picChartIn[v] = named(new QLabel(this), QStringLiteral("picChartIn_%1").arg(v));
    }
    m_charts = new CompareCharts({picChartOut[0], picChartOut[1]}, {picChartIn[0], picChartIn[1]},
                                 {slotCaption(0), slotCaption(1)}, this);
    // The charts ask the dialog which view is current and call back for a redraw. Such a redraw is
    // not animated.
    m_charts->currentViewProc = [this] { return currentViewIndex(); };
    m_charts->redrawProc = [this] { drawCharts(currentViewIndex(), false); };

    lblBuilding = named(new QLabel(QStringLiteral("מכין את ההשוואה, נא להמתין..."), this), QStringLiteral("lblBuilding"));
    lblBuilding->setAlignment(Qt::AlignCenter);
    lblBuilding->hide();

    // A hidden field that serves as the inbox for reply words. A change of its text is what runs
    // txtMessage_Change.
    txtMessage = named(new QLineEdit(this), QStringLiteral("txtMessage"));
    txtMessage->hide();
    connect(txtMessage, &QLineEdit::textChanged, this, &frmCompare::txtMessage_Change);
    // Must stay after the connect of the check box and after the report views are made. The change
    // from unchecked to checked runs chkPrintBGColors_Click, which writes the setting to both
    // views.
    chkPrintBGColors->setChecked(true);
}

// Opens the file at path for slot i. The slot and its fields are replaced only after openSlot has
// succeeded, so a refused file or a cancelled password leaves them as they were. The password
// check runs as a callback with the open connection, and it uses path by reference while openSlot
// is running.
bool frmCompare::initFile(int i, const QString& path)
{
    QString error;
    auto slot = openSlot(path, &error, [this, &path](platform::Connection& cn) {
        return m_passwords.allows(cn, path, this);
    });
    if (!slot) {
        if (!error.isEmpty())   // else its password prompt was cancelled
            refuseFile(error + QStringLiteral(": ") + model::ltrText(QFileInfo(path).fileName()), this);
        return false;
    }
    m_slots[i] = std::move(*slot);
    txtFileName[i]->setText(model::getShortFileName(path));
    txtFrom[i]->setText(fieldText(m_slots[i].from));
    txtTo[i]->setText(fieldText(m_slots[i].to));
    return true;
}

// The number returned also indexes wbList, wbReport, the forwarders and the charts, so 0 must mean
// types and 1 kinds in all of them.
int frmCompare::currentViewIndex() const
{
    return optKindsOrTypes[0]->isChecked() ? 0 : 1;
}

// Takes a copy of the names, periods and amounts that head the pages. createReports keeps it as
// m_builtSlots, so later updates of the totals and the title of a saved page describe the periods
// that were built, even after other dates are typed or another file is chosen.
PageSlots frmCompare::pageSlots() const
{
    PageSlots s;
    for (int i = 0; i < 2; ++i) {
        s.fileNames[i] = txtFileName[i]->text();
        s.fromTexts[i] = fieldText(m_slots[i].from);
        s.toTexts[i] = fieldText(m_slots[i].to);
        s.openings[i] = m_slots[i].opening;
        s.credits[i] = m_slots[i].data.credit;
    }
    return s;
}

// ---- pages and their loading ----------------------------------------------------------------

void frmCompare::loadPage(QWebEngineView* view, clsForward* forwarder, const QString& path,
                          std::function<void()> ready)
{
    // One generation counter per view: lists use 0 and 1, reports 2 and 3. Loading wbReport[0],
    // for example, takes counter 2.
    const int slot = view == wbList[0] ? 0 : view == wbList[1] ? 1 : view == wbReport[0] ? 2 : 3;
    // A newer load of the same view makes the older one void. If the counter goes from 4 to 5,
    // each later step of the load that captured 4 sees the difference and returns, so its ready
    // function is not called.
    const int generation = ++m_loadGeneration[slot];
    forwarder->attach(view->page());
    auto finished = std::make_shared<bool>(false);
    // Held through a shared pointer so that the step can schedule itself again. Once the page has
    // loaded it tries to hook the page, repeats after 200 ms while that fails, and calls ready
    // when it succeeds.
    auto hook = std::make_shared<std::function<void()>>();
    *hook = m_life.guard([this, forwarder, ready, generation, slot, hook] {
        if (m_loadGeneration[slot] != generation)
            return;
        forwarder->hookButton(m_life, [this, ready, generation, slot, hook](bool hooked) {
            // The answer of hookButton comes through a callback, and a newer load may have begun
            // before it, so the generation is compared a second time.
            if (m_loadGeneration[slot] != generation)
                return;
            if (hooked)
                ready();
            else
                QTimer::singleShot(200, this, *hook);
        });
    });
    // The connection is kept so that the handler can remove itself on the first loadFinished;
    // otherwise later loads in the same view would run it again. The success flag of the signal is
    // not used: a failed load also goes on to the hooking step.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(view, &QWebEngineView::loadFinished, this, [connection, finished, hook](bool) {
        QObject::disconnect(*connection);
        *finished = true;
        (*hook)();
    });
    view->load(QUrl::fromLocalFile(path));
    // If loadFinished has not come in time, the same page is loaded again with the same ready
    // function. The new call raises the generation, so a late finish of the first attempt is
    // ignored, and it sets its own timeout.
    QTimer::singleShot(kPageTimeoutMs, this, [this, view, forwarder, path, ready, finished, generation, slot] {
        if (*finished || m_loadGeneration[slot] != generation)
            return;
        model::writeLog(QStringLiteral("loadPage"), QStringLiteral("loading again: ") + path);
        loadPage(view, forwarder, path, ready);
    });
}

// Returns false only when the page could not be written, and pageNotWritten has then already dealt
// with it. A warning about the two lists of kinds does not stop the build.
bool frmCompare::createKindList()
{
    const KindChoice choice = chooseKinds(m_slots[0].data.kinds, m_slots[1].data.kinds,
                                          m_slots[0].filePath == m_slots[1].filePath);
    if (!choice.warning.isEmpty())
        warn(choice.warning, this);
    m_kinds = choice.kinds;
    const QString html = reports::kindListHtml(m_kinds);
    // With the same HTML the page in the view is kept, and nothing is written or loaded.
    if (html == m_kindListHtml) {
        m_kindListReady = true;
        return true;
    }
    m_kindListHtml = html;
    m_kindListReady = false;
    const QString path = pagePath(kKindListFile);
    if (const auto failure = shell::writeWindowPage(path, html, QStringLiteral("createKindList"))) {
        pageNotWritten(*failure);
        return false;
    }
    // On the first build no report is ready yet, so applyListTicks does nothing here and the ticks
    // are put on at the end of createReports. When the list arrives after the report, this call
    // puts them on.
    loadPage(wbList[1], m_listForwarders[1], path, [this] {
        m_kindListReady = true;
        applyListTicks(1);
    });
    optKindsOrTypes[1]->setEnabled(true);
    return true;
}

// Two files without a common list of types are not a failure: the user is warned and the result is
// true, so the comparison goes on by kinds. False means that the page could not be written.
bool frmCompare::createTypeList()
{
    m_types = chooseTypes(m_slots[0].data.types, m_slots[1].data.types,
                          m_slots[0].filePath == m_slots[1].filePath);
    if (!m_types) {
        // The current view is moved to kinds before the button for types is disabled, so that the
        // dialog is not left on a view it cannot fill.
        if (optKindsOrTypes[0]->isChecked())
            optKindsOrTypes[1]->setChecked(true);
        // Stands for no page at all. It differs from the HTML of a list, so the next usable list
        // of types is written and loaded.
        m_typeListHtml = QStringLiteral("(no list)");
        m_typeListReady = false;
        optKindsOrTypes[0]->setEnabled(false);
        warn(kTypesDiffer, this);
        return true;
    }
    const QString html = reports::typeListHtml(*m_types);
    if (html != m_typeListHtml) {
        m_typeListHtml = html;
        m_typeListReady = false;
        const QString path = pagePath(kTypeListFile);
        if (const auto failure = shell::writeWindowPage(path, html, QStringLiteral("createTypeList"))) {
            pageNotWritten(*failure);
            return false;
        }
        loadPage(wbList[0], m_listForwarders[0], path, [this] {
            m_typeListReady = true;
            applyListTicks(0);
        });
    } else {
        m_typeListReady = true;
    }
    optKindsOrTypes[0]->setEnabled(true);
    return true;
}

// A page of the comparison that could not be written: no report is shown. Its pages are removed,
// every view says why in place of its page, the build ends and the user is told; choosing a file
// or showing again builds anew, the lists too.
void frmCompare::pageNotWritten(const platform::FileWriteFailure& failure)
{
    // The timer could otherwise start a build from lists whose pages are being removed.
    timerCreateReports.stop();
    setReportShown(false);
    m_kindListReady = m_typeListReady = false;
    // With the old HTML kept, createKindList and createTypeList would take an unchanged list as
    // still in place and not write it. The empty text of the kinds list is also what tells
    // createReports to make both lists again.
    m_kindListHtml.clear();
    m_typeListHtml.clear();
    m_builtKinds.reset();
    m_builtTypes.reset();
    // A load of an earlier page still on its way is not acted on when it ends, and the charts of
    // the report shown before go with it.
    for (int& generation : m_loadGeneration)
        ++generation;
    m_charts->clear();
    for (const QString& name : {kKindListFile, kTypeListFile, kKindReportFile, kTypeReportFile})
        QFile::remove(pagePath(name));
    setBuilding(false);
    // setBuilding has just cleared m_busy. Setting it again keeps the dialog from counting as
    // settled between the end of the build and the message.
    m_busy.emplace();   // until the user is told
    shell::showPageNotWritten({wbList[0], wbList[1], wbReport[0], wbReport[1]}, failure, m_life, [this, failure] {
        // The message box runs its own event loop, in which the dialog may be destroyed. The
        // guarded pointer is checked before a member is touched again.
        const QPointer<frmCompare> self(this);
        warn(shell::pageNotWrittenText(failure), this, true);
        if (self)
            m_busy.reset();
    });
}

// m_reportsReady does more than enable two buttons: list ticks, clicks in a report, saving and
// chart drawing are all refused while it is false.
void frmCompare::setReportShown(bool shown)
{
    m_reportsReady = shown;
    cmdSave->setEnabled(shown);
    cmdPrintPreview->setEnabled(shown);
}

void frmCompare::timerCreateReports_Timer()
{
    // Without a common list of types there is no page to wait for, so m_typeListReady counts only
    // if m_types is set.
    if (!m_kindListReady || (m_types && !m_typeListReady))
        return;
    // Stopped before the build, because a build can show messages and a running timer would start
    // another one meanwhile.
    timerCreateReports.stop();
    createReports(true, false);
}

// Runs in stages: reopen the main connection, note the scroll position, read both slots, compute
// the reports, write the pages, load them. The reports count as shown only when the last page has
// been hooked, well after this method has returned. silent leaves out the warnings about a period;
// resetScroll starts the tables afresh and does not keep their position.
void frmCompare::createReports(bool silent, bool resetScroll)
{
    model::TracedProc p(QStringLiteral("createReports"));
    try {
        w.closeCn();
        w.reopenCon();
    } catch (const platform::DbError& e) {
        // The file is no longer the one the window holds (another file put at its path, damaged
        // or gone): nothing more is read from it or written to it, and the run ends as it ends
        // for a file refused when it is opened.
        const QString path = w.state.currentFilePath;
        model::dbFailureForUser(p.name(), e);
        // The path is copied first because the message needs it, and cleared before the message
        // and the exit, so that no path of a refused file is left in the state.
        w.state.currentFilePath.clear();
        shell::Connections::sayCannotOpen(path, e.failure());
        w.exitProg(model::exitStatusOf(e.failure()));
        return;
    }
    // Lists that a page not written took away are written again first.
    if (m_kindListHtml.isEmpty() && !(createKindList() && createTypeList()))
        return;
    // A browser limits a scroll position to its range, so 99999 means as far across as the table
    // goes, and 0 means the top row.
    if (resetScroll) {
        m_scroll = {QPoint(99999, 0), QPoint(99999, 0)};
        m_restoreScroll = true;
    } else if (!silent && m_reportsReady) {
        // Asked of the old pages while they are still in the views. The answer comes later and is
        // used when the new pages are ready. A page without the sums box returns null, which gives
        // an empty list and leaves the stored position alone.
        for (int v = 0; v < 2; ++v) {
            platform::runPageScript(wbReport[v]->page(),
                QStringLiteral("(function(){var s=document.getElementById('divscr');s=s&&s.querySelector('[id=\"sums\"]');"
                               "return s?[s.scrollLeft,s.scrollTop]:null;})()"),
                m_life, [this, v](const QVariant& r) {
                    const QVariantList xy = r.toList();
                    if (xy.size() == 2) {
                        m_scroll[v] = QPoint(xy[0].toInt(), xy[1].toInt());
                        m_restoreScroll = true;
                    }
                });
        }
    }
    const platform::BusyCursor busy(true);   // two long periods take a while to read and sum
    std::array<SlotLines, kSlots> lines;
    for (int i = 0; i < 2; ++i) {
        CompareSlot& slot = m_slots[i];
        const QStringList warnings = fitSlotPeriod(slot, i);
        if (!silent) {
            for (const QString& text : warnings)
                warn(text, this, true);
        }
        // Written back after the period was fitted, so the fields show the dates that are read
        // below.
        txtFrom[i]->setText(fieldText(slot.from));
        txtTo[i]->setText(fieldText(slot.to));
        p.log(QStringLiteral("fromDates(%1)=").arg(i) + slot.from.toString(Qt::ISODate));
        p.log(QStringLiteral("toDates(%1)=").arg(i) + slot.to.toString(Qt::ISODate));
        // Both slots are read before any built result is replaced. If either fails, the reports
        // built before stay in place with their pages.
        try {
            readOpening(slot);
            lines[i] = {slotRange(slot), readSlotLines(slot), slot.data.factors};
        } catch (const std::exception& e) {
            setBuilding(false);
            refuseFile(QStringLiteral("לא ניתן לקרוא את הקובץ: ") + model::dbFailureForUser(p.name(), e), this);
            return;
        }
    }
    setBuilding(true);
    QStringList unknownKinds;
    m_builtKinds = BuiltKinds{m_kinds, compareKinds(m_kinds, lines, &unknownKinds)};
    // A kind is reported once in the life of the dialog. If the first build meets kind A and the
    // next one A and B, the second message names B alone.
    QStringList newUnknown;
    for (const QString& k : unknownKinds) {
        if (!m_reportedUnknownKinds.contains(k))
            newUnknown << k;
    }
    if (!newUnknown.isEmpty()) {
        m_reportedUnknownKinds << newUnknown;
        warn(QStringLiteral("שורות עם סיווג שאינו ברשימת הסיווגים נספרו כלא מסווגות: ") + newUnknown.join(QStringLiteral(", ")),
             this);
    }
    // Taken after both slots were read, and before the pages that print it are made.
    m_builtSlots = pageSlots();
    // The earlier result by types is dropped even if no new one follows, so no click is applied to
    // old figures. The kinds must be computed first, because compareTypes takes their
    // balanceMovements.
    m_builtTypes.reset();
    if (m_types && optKindsOrTypes[0]->isEnabled()) {
        // One code per type, in the order of the types. reportEventHandler derives its accepted
        // codes in the same way, so both must change together or clicks in the page are refused.
        QVector<int> codes;
        for (const typeRecord& t : m_types->types)
            codes << model::getIndexOfTypeNum(w.grid.classification, t.TypeNum);
        m_builtTypes = BuiltTypes{*m_types, compareTypes(*m_types, lines, m_builtKinds->report.balanceMovements)};
        if (const auto failure = shell::writeWindowPage(
                pagePath(kTypeReportFile), typeCompareHtml(*m_types, m_builtTypes->report, m_builtSlots, codes),
                p.name()))
            return pageNotWritten(*failure);
    }
    if (const auto failure = shell::writeWindowPage(
            pagePath(kKindReportFile), kindCompareHtml(m_kinds, m_builtKinds->report, m_builtSlots), p.name()))
        return pageNotWritten(*failure);
    // The built results are already newer than the pages in the views. Until the new pages are
    // hooked, clicks in lists and reports are refused.
    setReportShown(false);
    // Counts the pages still to come. With both views, the first page takes it from 2 to 1 and
    // returns, and the second takes it to 0 and finishes the build. Without types it starts at 1.
    auto pending = std::make_shared<int>(m_builtTypes ? 2 : 1);
    const auto oneReady = [this, pending] {
        if (--*pending > 0)
            return;
        setReportShown(true);
        // The flag has to be set before Form_Resize, which draws the charts and then clears it. So
        // the first charts appear without animation.
        if (!m_pagesHookedOnce) {
            m_pagesHookedOnce = true;
            m_skipChartAnimation = true;
        }
        Form_Resize();
        // Comes after Form_Resize, whose script gives the sums box its size; a position set on a
        // box of another size could be cut to a different range.
        if (m_restoreScroll) {
            for (int v = 0; v < 2; ++v)
                platform::runPageScript(wbReport[v]->page(),
                    QStringLiteral("(function(){var s=document.getElementById('divscr');s=s&&s.querySelector('[id=\"sums\"]');"
                                   "if(s){s.scrollLeft=%1;s.scrollTop=%2;}})()")
                        .arg(m_scroll[v].x())
                        .arg(m_scroll[v].y()));
        }
        // Possible only now, since applyListTicks returns while the reports are not ready.
        applyListTicks(0);
        applyListTicks(1);
        setBuilding(false);
        // The build's number on each page: what a test waits for after a rebuild.
        ++m_buildCount;
        for (QWebEngineView* view : wbReport)
            platform::runPageScript(view->page(),
                QStringLiteral("document.body.setAttribute('data-shown','%1')").arg(m_buildCount));
        emit reportsShown();
    };
    optKindsOrTypes[1]->setEnabled(true);
    loadPage(wbReport[1], m_reportForwarders[1], pagePath(kKindReportFile), oneReady);
    if (m_builtTypes)
        loadPage(wbReport[0], m_reportForwarders[0], pagePath(kTypeReportFile), oneReady);
}

// Calling it again with true during a build keeps the m_busy that is already there. The label lies
// over the area of the charts.
void frmCompare::setBuilding(bool building)
{
    if (building && !m_busy)
        m_busy.emplace();
    else if (!building)
        m_busy.reset();
    lblBuilding->setVisible(building);
}

// Puts the ticks of the built report on its list page (once both are there).
void frmCompare::applyListTicks(int view)
{
    if (!m_reportsReady)
        return;
    // The list may belong to a file chosen after the last build. The ticks are left alone when the
    // number of rows differs.
    if (view == 1 && m_builtKinds && m_kindListReady && m_builtKinds->kinds.rows.size() == m_kinds.rows.size())
        platform::runPageScript(wbList[1]->page(), setTicksScript(ticksOf(m_builtKinds->report)));
    if (view == 0 && m_builtTypes && m_typeListReady)
        platform::runPageScript(wbList[0]->page(), setTicksScript(ticksOf(m_builtTypes->report)));
}

// ---- selection lists -------------------------------------------------------------------------

void frmCompare::listEventHandler(int view, const QString& text)
{
    // Handles a click in a list page without reading a file: parse the event, read the boxes,
    // apply both to the built report, then send the new ticks, row visibility and totals back to
    // the two pages. An event that does not fit the list's present number of items and categories
    // is logged and dropped.
    model::TracedProc p(QStringLiteral("listEventHandler"));
    const bool typeList = view == 0;
    const int nItems = typeList ? (m_types ? int(m_types->types.size()) : 0) : int(m_kinds.rows.size());
    const int nCategories = typeList && m_types ? int(m_types->categories.size()) : 0;
    const auto event = reports::parseListEvent(text, typeList, nItems, nCategories);
    if (!event) {
        p.log(QStringLiteral("refused: ") + text);
        return;
    }
    // The list and the report must describe the same rows; until they do, the ticks stay as built.
    const bool matches = typeList ? (m_builtTypes && m_types && m_builtTypes->types.types.size() == m_types->types.size())
                                  : (m_builtKinds && m_builtKinds->kinds.rows.size() == m_kinds.rows.size());
    if (!m_reportsReady || !matches) {
        applyListTicks(view);
        return;
    }
    // The boxes are read asynchronously, so the event is captured by value, and the handler checks
    // again that no build has taken the reports away.
    platform::runPageScript(wbList[view]->page(), readTicksScript(), m_life, [this, view, e = *event](const QVariant& result) {
        if (!m_reportsReady)
            return;
        const ListTicks ticks = ticksFromScript(result);
        QString rowsScript, totalsScript;
        ListTicks after;
        if (view == 1) {
            BuiltKinds& b = *m_builtKinds;
            applyKindClick(b.report, b.kinds, e, ticks);
            rowsScript = rowDisplayScript(kindRowsShown(b.kinds, b.report));
            // Uses the copied slots of the build, so updated totals agree with the headings
            // already on the page.
            totalsScript = cellUpdatesScript(kindTotalCells(b.kinds, b.report, m_builtSlots));
            after = ticksOf(b.report);
        } else {
            BuiltTypes& b = *m_builtTypes;
            applyTypeClick(b.report, b.types, e, ticks);
            rowsScript = rowDisplayScript(typeRowsShown(b.types, b.report));
            totalsScript = cellUpdatesScript(typeTotalCells(b.types, b.report, m_builtSlots));
            after = ticksOf(b.report);
        }
        if (e.kind == reports::ListEvent::Kind::Item)
            after.items.clear();   // the item boxes are as the user left them
        platform::runPageScript(wbList[view]->page(), setTicksScript(after));
        platform::runPageScript(wbReport[view]->page(), rowsScript + QLatin1Char(';') + totalsScript);
        drawCharts(view, false);
    });
}

// Switches the list pages here; the report and charts follow in Form_Resize, which asks
// currentViewIndex which view is checked.
void frmCompare::optKindsOrTypes_Click(int index)
{
    for (int v = 0; v < 2; ++v) {
        wbList[v]->setVisible(v == index);
    }
    Form_Resize();
}

// ---- charts ------------------------------------------------------------------------------

void frmCompare::drawCharts(int view, bool animate)
{
    if (view == 1 && m_builtKinds) {
        const auto& b = *m_builtKinds;
        QStringList names;
        for (const reports::KindItem& k : b.kinds.rows)
            names << k.desc;
        // The rows hold the expense kinds first and the income kinds after them, so one number
        // splits them. With 12 rows and nExpense 8, the first chart takes rows 0 to 7 and the
        // second 8 to 11.
        const int nExpense = b.kinds.nExpense;
        m_charts->draw(1, chartSeries(names, b.report.sums, b.report.shown, 0, nExpense),
                       chartSeries(names, b.report.sums, b.report.shown, nExpense, int(names.size())), animate);
    } else if (view == 0 && m_builtTypes) {
        const auto& b = *m_builtTypes;
        QStringList names;
        // Starts at the number of types, meaning no income type, and is set at the first one
        // found. For five types of which the last two are income it becomes 3, giving the ranges 0
        // to 2 and 3 to 4; with no income type the second range is empty. The types must therefore
        // have all expenses before all income.
        int firstIncome = int(b.types.types.size());
        for (int t = 0; t < b.types.types.size(); ++t) {
            names << b.types.types[t].TypeName;
            if (b.types.types[t].isIncome && firstIncome == b.types.types.size())
                firstIncome = t;
        }
        m_charts->draw(0, chartSeries(names, b.report.sums, b.report.shown, 0, firstIncome),
                       chartSeries(names, b.report.sums, b.report.shown, firstIncome, int(names.size())), animate);
    }
}

// ---- layout --------------------------------------------------------------------------------

void frmCompare::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

// The one place that turns the size, the two pane flags and the current view into geometry and
// visibility. It also draws the charts and adjusts the report page, so it is called after each
// change of these and at the end of a build.
void frmCompare::Form_Resize()
{
    model::TracedProc p(QStringLiteral("Form_Resize"));
    // A resize can arrive before buildControls has made the pane, and there is nothing to place
    // then.
    if (!frameTaskPane)
        return;
    const int v = currentViewIndex();
    // layoutCompare is given the previous layout along with the new size and flags, so m_layout
    // has to be kept between calls.
    m_layout = layoutCompare({width(), height(), m_taskPaneShown, m_reportShown}, m_layout);
    frameTaskPane->setGeometry(m_layout.taskPane);
    frameTaskPane->setVisible(m_taskPaneShown);
    // Cuts the button to 40 pixels from the top of its strip. For a strip 600 high, the bottom
    // edge moves by -600 + 40 = -560, which leaves 40.
    cmdHideTaskPane->setGeometry(m_layout.hideTaskPane.adjusted(0, 0, 0, -m_layout.hideTaskPane.height() + 40));
    cmdHideTaskPane->setVisible(m_taskPaneShown);
    frameTaskPaneBar->setGeometry(m_layout.taskPaneBar);
    frameTaskPaneBar->setVisible(!m_taskPaneShown);
    frameTableBar->setGeometry(m_layout.tableBar);
    frameTableBar->setVisible(!m_reportShown);
    cmdHideTable->setGeometry(m_layout.hideTable.adjusted(0, 0, 0, -m_layout.hideTable.height() + 40));
    cmdHideTable->setVisible(m_reportShown);
    // Both views share the same rectangles; visibility alone decides which one is seen.
    for (int i = 0; i < 2; ++i) {
        wbReport[i]->setGeometry(m_layout.report);
        wbReport[i]->setVisible(m_reportShown && i == v);
        picChartOut[i]->setGeometry(m_layout.chartOut);
        picChartIn[i]->setGeometry(m_layout.chartIn);
        picChartOut[i]->setVisible(i == v);
        picChartIn[i]->setVisible(i == v);
    }
    lblBuilding->setGeometry(m_layout.chartOut.united(m_layout.chartIn));
    lblBuilding->raise();
    // Drawing needs built figures and an area that is not empty, as a hidden or squeezed chart has
    // no size to make a buffer for.
    if (m_reportsReady && m_layout.chartOut.width() > 0 && m_layout.chartOut.height() > 0) {
        m_charts->makeBuffers(v);
        drawCharts(v, !m_skipChartAnimation);
        m_skipChartAnimation = false;
    }
    // Fits the scrolling boxes of the page to the view. For a view 605 high, 605 / 1.1 = 550, less
    // 58 is 492; with a title at offset 10 and 42 high, the sums and names boxes become 440 high.
    // For a view 1100 wide with a names column of 200, 800 is left, and a sums table of 600 gives
    // min(800, 620) = 620. A page that lacks one of the elements is left as it is.
    platform::runPageScript(wbReport[v]->page(),
        QStringLiteral("(function(){var t=document.getElementById('tblTitle');var d=document.getElementById('divscr');"
                       "if(!t||!d)return;var s=d.querySelector('[id=\"sums\"]'),k=d.querySelector('[id=\"kinds_or_types\"]'),"
                       "h=d.querySelector('[id=\"hdrs\"]'),a=d.querySelector('[id=\"tblallsums\"]');if(!s||!k||!h||!a)return;"
                       "var z=1.1;var hh=%1/z-58-t.offsetTop-t.offsetHeight;s.style.height=hh+'px';k.style.height=hh+'px';"
                       // the names column as wide as its table: the header's corner would keep it wider
                       "var n=d.querySelector('[id=\"tblperiodkinds\"],[id=\"tblperiodtypes\"]');var nw=n?n.offsetWidth+20:k.offsetWidth;"
                       "d.querySelectorAll('[id=\"hdrsdatetopdiv\"],[id=\"tblalldatehdrs\"]').forEach(function(x){x.style.width=nw+'px';});"
                       "k.style.width=nw+'px';"
                       "var ww=Math.min(%2/z-nw,a.offsetWidth+20);s.style.width=ww+'px';h.style.width=ww+'px';"
                       "if(typeof handle_load==='function')handle_load();})()")
            .arg(m_layout.report.height())
            .arg(m_layout.report.width()));
}

// ---- the period fields ------------------------------------------------------------------------

bool frmCompare::eventFilter(QObject* watched, QEvent* event)
{
    // Serves the four date fields; other objects fall through to QDialog.
    for (int i = 0; i < 2; ++i) {
        if (watched != txtFrom[i] && watched != txtTo[i])
            continue;
        auto* field = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn) {
            // Delayed until the current event is done, because the mouse press that gives the
            // focus also places the cursor and would drop the selection.
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            // An empty field may be left without a message. A valid date is rewritten in the
            // standard form.
            const QString text = field->text().trimmed();
            if (!text.isEmpty()) {
                const QDate d = fieldDate(text);
                if (d.isValid()) {
                    field->setText(fieldText(d));
                } else if (isVisible() && isEnabled()) {
                    // The focus is still moving at this point, so taking it back waits for the
                    // event to end. Asking for a visible and enabled dialog keeps the message away
                    // while the dialog closes or waits for a detail copy.
                    QTimer::singleShot(0, field, [this, field] {
                        field->setFocus();
                        platform::msgBox(kBadDate, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                                         kErrorTitle, false, this);
                    });
                }
            }
        } else if (event->type() == QEvent::KeyPress) {
            // Enter leads through the fields: from a start date to the end date of the same slot,
            // from the first end date to the second, and from the second to cmdShow_Click. An
            // invalid end date leads back to the start date of its slot.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                break;
            if (watched == txtFrom[i]) {
                txtTo[i]->setFocus();
            } else if (fieldDate(field->text()).isValid()) {
                field->setText(fieldText(fieldDate(field->text())));
                if (i == 1)
                    cmdShow_Click();
                else
                    txtTo[1]->setFocus();
            } else {
                txtFrom[i]->setFocus();
            }
            // The key is used up here, so the dialog does not also take Enter as a press of a
            // default button.
            return true;
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Also stores what it reads: when it returns true, m_slots holds the periods that createReports
// will use. The first invalid field gets the focus and ends the check.
bool frmCompare::dateFieldsValid()
{
    for (int i = 0; i < 2; ++i) {
        for (QLineEdit* field : {txtFrom[i], txtTo[i]}) {
            const QDate d = fieldDate(field->text());
            if (!d.isValid()) {
                field->setFocus();
                platform::msgBox(kBadDate, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, kErrorTitle,
                                 false, this);
                return false;
            }
            (field == txtFrom[i] ? m_slots[i].from : m_slots[i].to) = d;
        }
        // Equal dates pass, so a period of a single day is allowed.
        if (m_slots[i].to < m_slots[i].from) {
            platform::msgBox(QStringLiteral("תאריך הסיום של התקופה ה") + slotName(i)
                                 + QStringLiteral(" מוקדם מתאריך ההתחלה שלה"),
                             platform::MsgButtons::OK, platform::MsgIcon::Exclamation, kErrorTitle, false, this);
            txtTo[i]->setFocus();
            return false;
        }
    }
    return true;
}

// Starts the tables afresh and shows the warnings about the periods, unlike the first build, which
// is silent.
void frmCompare::cmdShow_Click()
{
    model::TracedProc p(QStringLiteral("cmdShow_Click"), true);
    if (dateFieldsValid())
        createReports(false, true);
}

// Copies the typed text; the slots take the dates when the comparison is shown. The focus goes to
// the last date field, where Enter starts the comparison.
void frmCompare::cmdLikeOther_Click(int i)
{
    txtFrom[i]->setText(txtFrom[1 - i]->text());
    txtTo[i]->setText(txtTo[1 - i]->text());
    txtTo[1]->setFocus();
}

// A newly chosen file renews the lists, while the reports stay as built until the user asks for
// them. That is why the tick handling compares the rows of the list with those of the built
// report.
void frmCompare::cmdBrowse_Click(int i)
{
    model::TracedProc p(QStringLiteral("cmdBrowse_Click"), true);
    p.log(QStringLiteral("going to show the dialog"));
    // A cancelled dialog gives an empty list, and value(0) then returns an empty string, which
    // changes nothing.
    const QString chosen =
        platform::chooseFiles({this, QStringLiteral("בחר קובץ ") + slotName(i), QFileInfo(m_slots[i].filePath).path()})
            .value(0);
    p.log(QStringLiteral(".FileName: -->") + chosen + QStringLiteral("<--"));
    if (!chosen.isEmpty() && chosen != m_slots[i].filePath) {
        const CompareSlot previous = m_slots[i];
        if (!initFile(i, chosen)) {
            m_slots[i] = previous;   // the slot keeps its file
        } else if (createKindList()) {
            createTypeList();
        }
    }
    txtFrom[i]->setFocus();
}

// ---- drill-down and replies ---------------------------------------------------------------------

void frmCompare::reportEventHandler(int view, const QString& text)
{
    model::TracedProc p(QStringLiteral("reportEventHandler"));
    if (text.isEmpty() || !m_reportsReady)
        return;
    // Only codes of rows in the built report are accepted, so a text from the page that names
    // another code is logged and dropped.
    QSet<QString> codes;
    if (view == 1 && m_builtKinds) {
        for (const reports::KindItem& k : m_builtKinds->kinds.rows)
            codes.insert(k.id);
    } else if (view == 0 && m_builtTypes) {
        for (const typeRecord& t : m_builtTypes->types.types)
            codes.insert(QString::number(model::getIndexOfTypeNum(w.grid.classification, t.TypeNum)));
    }
    const auto e = reports::parseReportEvent(text, view == 1 ? kKindStyle : kTypeStyle, codes, kSlots);
    if (!e) {
        p.log(QStringLiteral("refused: ") + text);
        return;
    }
    // A non-zero event opens the lines behind the cell in another copy of the program. Any other
    // event offers a new line in the file of that period, provided the main window has set such a
    // procedure and there is a mailbox for the reply.
    if (e->nonZero) {
        startDetail(*e, view);
        return;
    }
    if (w.showAddLineProc && m_mailbox)
        w.showAddLineProc(this, m_slots[e->period].filePath, m_mailbox->handle());
}

// Passes the file, period and code to another copy of the program on its command line. The reply
// comes back as a word in txtMessage.
void frmCompare::startDetail(const reports::ReportEvent& e, int view)
{
    Q_UNUSED(view);
    const CompareSlot& slot = m_slots[e.period];
    DetailRequest r;
    r.merged = w.state.isMergedFile;
    r.replyHandle = m_mailbox ? m_mailbox->handleText() : QStringLiteral("00000000");
    r.style = e.style;
    r.from = slot.from;
    r.to = slot.to;
    r.code = e.code;
    r.filePath = slot.filePath;
    const QStringList args = detailArguments(r);
    model::writeLog(QStringLiteral("reportEventHandler"),
                      QStringLiteral("s: -->") + args.join(QLatin1Char(' ')) + QStringLiteral("<--"));
    // Disabled before the copy starts, so that no second click can start another while it works. A
    // reply of closed or nochange enables the dialog again.
    setEnabled(false);
    // A copy that ends without a reply word changed nothing.
    if (!shell::startProgramCopy(platform::processes::programPath(), args, this, [this] {
            // Still disabled means that neither closing word arrived; without this step the dialog
            // would stay locked after the copy has ended.
            if (!isEnabled()) {
                model::writeLog(QStringLiteral("frmCompare"),
                                  QStringLiteral("the detail copy ended without a reply"));
                enableAgain();
            }
        }))
        warn(QStringLiteral("לא ניתן להפעיל את התוכנה להצגת השורות"), this);
}

// The window of the other copy had the front, so enabling alone would leave the dialog behind it.
void frmCompare::enableAgain()
{
    setEnabled(true);
    raise();
    activateWindow();
}

// The word refresh rebuilds and leaves the dialog disabled while the copy is still open, closed
// enables it and rebuilds, and nochange only enables it.
void frmCompare::txtMessage_Change()
{
    const QString word = txtMessage->text();
    if (word.isEmpty())
        return;
    model::TracedProc p(QStringLiteral("txtMessage_Change"));
    if (word == QLatin1String("refresh") || word == QLatin1String("closed")) {
        if (word == QLatin1String("closed"))
            enableAgain();
        // Keeps the scroll position, so the user returns to the place of the click.
        createReports(false, false);
        p.log(QStringLiteral(".Visible=") + (w.isVisible() ? QStringLiteral("True") : QStringLiteral("False")));
        if (w.isVisible())
            w.cmdRefresh_Click();
    } else if (word == QLatin1String("nochange")) {
        enableAgain();
    }
    // Setting a text that is already there emits no textChanged, so without clearing, a second
    // equal word would go unnoticed. The clearing runs this method once more, and it returns at
    // the empty text.
    txtMessage->clear();
}

// ---- save, print ----------------------------------------------------------------------------

void frmCompare::cmdSave_Click()
{
    model::TracedProc p(QStringLiteral("cmdSave_Click"), true);
    const int v = currentViewIndex();
    // The figures by types may be absent, and then there is no report page to save for that view.
    if (!m_reportsReady || (v == 0 && !m_builtTypes))
        return;
    QStringList title{v == 1 ? QStringLiteral("השוואה לפי סיווגים") : QStringLiteral("השוואה לפי סוגים")};
    // Uses the copied slots of the build and not the fields, so the suggested name fits the page
    // that is saved.
    for (int i = 0; i < 2; ++i)
        title << slotCaption(i) + QStringLiteral(": ") + m_builtSlots.fileNames[i] + QLatin1Char(' ')
                     + m_builtSlots.fromTexts[i] + QLatin1Char('-') + m_builtSlots.toTexts[i];
    const QString name = suggestedSaveName(title.join(QLatin1Char('\n'))) + QStringLiteral(".htm");
    platform::readPageHtml(wbReport[v]->page(), m_life, [this, name](const QString& html) {
        // On screen the scrolling boxes are hidden and moved by the page's script; the saved copy
        // gets its own scroll bars. The replacement looks for exactly this text, so the style in
        // the page must keep this wording.
        QString page = html;
        page.replace(QStringLiteral("style=\"overflow: hidden;\""), QStringLiteral("style=\"overflow: scroll;\""));
        shell::savePageAs(this, QDir(QDir::homePath()).filePath(name), page);
    });
}

void frmCompare::cmdPrintPreview_Click()
{
    model::TracedProc p(QStringLiteral("cmdPrintPreview_Click"), true);
    // Prints the report of the current view, whichever way its rows are ticked.
    shell::printPage(wbReport[currentViewIndex()], this);
}

// Set on both report views, so the choice holds after a switch of view.
void frmCompare::chkPrintBGColors_Click()
{
    for (QWebEngineView* view : wbReport)
        view->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, chkPrintBGColors->isChecked());
}

// ---- closing ----------------------------------------------------------------------------------

void frmCompare::done(int result)
{
    // Closing by button, Escape or the window frame comes through here, so the files are released
    // before exec returns.
    Form_Unload();
    QDialog::done(result);
}

// Runs once, whether done() or the destructor comes first. It stops the timer, lets go of the
// connections and removes the page files, then returns control to the main window.
void frmCompare::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    model::TracedProc p(QStringLiteral("Form_Unload"));
    timerCreateReports.stop();
    for (CompareSlot& slot : m_slots)
        slot.cn.reset();
    for (const QString& name : {kKindListFile, kTypeListFile, kKindReportFile, kTypeReportFile})
        QFile::remove(pagePath(name));
    p.log(QStringLiteral(".Visible=") + (w.isVisible() ? QStringLiteral("True") : QStringLiteral("False")));
    // With a visible main window the user goes back to its grid. With a hidden one there is
    // nothing to return to, so the end of a loaded comparison ends the program.
    if (w.isVisible()) {
        w.setEnabled(true);
        if (w.msfgMain)
            w.msfgMain->setFocus();
    } else if (m_loaded) {
        w.exitProg(model::ExitStatus::Done);
    }
}

} // namespace compare
