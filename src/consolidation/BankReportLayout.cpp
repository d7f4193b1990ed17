// The consolidation window's controls and their layout: the page at the left, the task pane at
// the right edge (foldable to a narrow bar; its groups scroll where the window is lower than they
// are), the graph pane along the bottom (sliding in and out in 14 steps). Sizes in pixels.
#include "charts/uctlTaskpaneButton.h"
#include "consolidation/frmBankReportMain.h"
#include "platform/FittedItemDelegate.h"
#include "platform/Folders.h"
#include "platform/Mailbox.h"
#include "shell/LinkHookPage.h"
#include "shell/clsForward.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWebEngineView>

#include <cmath>

namespace consolidation {

namespace {

constexpr int kPaneWidth = 230;      // at least; wider when a caption needs it
constexpr int kGroupInset = 10;      // between the pane's edges and its groups
constexpr int kControlInset = 6;     // between a group's edges and its controls
constexpr int kBelowPane = 4;        // between the task pane and the folded graph pane's bar
constexpr int kButtonHeight = 26;
constexpr int kGroupsTop = 28;       // the groups start below the pane's fold button
// One step is made per tick of timerAnimate, whose interval is 10 ms, so a slide takes about 140
// ms.
constexpr int kSlideSteps = 14;

QTimer* makeTimer(QObject* parent, const char* name, int ms, bool singleShot)
{
    // The timer is created stopped and does nothing until start() is called, as animateGraphpane
    // does for timerAnimate.
    auto* t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(ms);
    t->setSingleShot(singleShot);
    return t;
}

uctlTaskpaneButton* taskButton(QWidget* parent, const char* name, const QString& caption,
                               const QString& downCaption = {})
{
    auto* b = new uctlTaskpaneButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCaption(caption);
    // A second caption turns the button into a check button with one text per state; without it
    // the button stays plain.
    if (!downCaption.isEmpty()) {
        b->setButtonType(QStringLiteral("check"));
        b->setDownCaption(downCaption);
    }
    return b;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setStyleSheet(QStringLiteral("color: white"));
    return l;
}

} // namespace

void frmBankReportMain::buildControls()
{
    setStyleSheet(QStringLiteral("frmBankReportMain { background: #2b3a55 }"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The same colour as #2b3a55 in the style sheet above, so the two have to be changed together.
    pal.setColor(QPalette::Window, QColor(43, 58, 85));
    setPalette(pal);
    wb = new QWebEngineView(this);
    // The graphs are pictures beside the report page, in the private temp folder; the page reads
    // no other file.
    LinkHookPage::guard(wb, platform::folders::privateTempDir());
    wb->setObjectName(QStringLiteral("wb"));
    txtMessage = new QLineEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->hide();
    mailbox = platform::Mailbox::create(this);
    pageForwarder = new clsForward(this);
    pageForwarder->setObjectName(QStringLiteral("pageForwarder"));
    pageForwarder->attach(wb->page());
    buildTaskPane();
    buildGraphPane();
    // The label pointers are copied here, so buildGraphPane must have run before; earlier they
    // would not yet point to the labels.
    m_graphs = std::make_unique<BankReportGraphs>(picSeparateGraphs, picTotalGraph,
                                                  picSprtGraphsForFile, picTtlGraphForFile);
    Timer1 = makeTimer(this, "Timer1", 500, true);
    timerSetInitialPageClickHandler = makeTimer(this, "timerSetInitialPageClickHandler", 100, true);
    timerNew = makeTimer(this, "timerNew", 100, true);
    Timer5 = makeTimer(this, "Timer5", 200, true);
    Timer6 = makeTimer(this, "Timer6", 500, true);
    // The timers from here on repeat until stopped, while those above fire once per start().
    timerAnimate = makeTimer(this, "timerAnimate", 10, false);
    timerTotalGraphHover = makeTimer(this, "timerTotalGraphHover", 250, false);
    timerSeparateGraphsHover = makeTimer(this, "timerSeparateGraphsHover", 250, false);
}

// Works in two passes. The lambdas group, place and finish create the boxes and note each
// control's top and height; once all captions are known, the pane's width is worked out and the
// widths are set. The groups stand from top to bottom in the order of the calls to group, not of
// their indices.
void frmBankReportMain::buildTaskPane()
{
    frameTaskPane = new QFrame(this);
    frameTaskPane->setObjectName(QStringLiteral("frameTaskPane"));
    frameTaskPane->setStyleSheet(QStringLiteral("#frameTaskPane { background: #3a4f7a; border: 1px solid #1d2a40 }"));
    // Only the 4 matters later: Form_Resize reads it back as the pane's top and sets x itself.
    frameTaskPane->move(0, 4);
    cmdHideTaskPane = new QPushButton(QStringLiteral(">>"), frameTaskPane);
    cmdHideTaskPane->setObjectName(QStringLiteral("cmdHideTaskPane"));
    // The groups scroll in the pane where the window is too low for them all.
    paneScroll = new QScrollArea(frameTaskPane);
    paneScroll->setObjectName(QStringLiteral("paneScroll"));
    paneScroll->setFrameShape(QFrame::NoFrame);
    paneScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paneScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    paneScroll->setStyleSheet(QStringLiteral("QScrollArea, #paneGroups { background: transparent }"));
    auto* groupsArea = new QWidget;
    groupsArea->setObjectName(QStringLiteral("paneGroups"));
    // The scroll area takes ownership of groupsArea, made without a parent. It leaves the widget's
    // size alone by default, so the fixed size set below decides whether there is something to
    // scroll.
    paneScroll->setWidget(groupsArea);

    // The controls are made first and placed once the pane's width is known: wide enough for
    // the longest caption of its buttons.
    struct Placed {
        QWidget* widget;
        int y;
        int height;
    };
    QVector<Placed> placed;
    QVector<QFrame*> boxes;
    // y is the top of the next group inside groupsArea, while gy below is the top of the next
    // control inside its own box.
    int y = 0;
    // The title takes the rows from 2 to 22 of the box, which is why the callers start their
    // controls at gy = 24. The index gives the object name and the slot in groupBoxes, and has no
    // say in the position.
    const auto group = [&](int index, const QString& title) {
        auto* box = new QFrame(groupsArea);
        box->setObjectName(QStringLiteral("picGroupLabel%1").arg(index));
        box->setStyleSheet(QStringLiteral("QFrame#%1 { background: #4d6696; border-radius: 6px }").arg(box->objectName()));
        // Without tracking, Qt sends mouse moves only while a button is held, and the event filter
        // would miss plain hovering.
        box->setMouseTracking(true);
        box->installEventFilter(this);
        groupBoxes[index] = box;
        placed << Placed{label(box, QStringLiteral("<b>") + title + QStringLiteral("</b>")), 2, 20};
        box->move(5, y);   // 6 from the pane's edge
        boxes << box;
        return box;
    };
    // Moves gy on by the control's height and a gap of 3, so the next call continues right below.
    const auto place = [&](QFrame* box, QWidget* widget, int& gy, int height) {
        widget->setParent(box);
        placed << Placed{widget, gy, height};
        gy += height + 3;
    };
    const auto finish = [&](QFrame* box, int gy) {
        // The width of 0 is provisional until the pane's width is known. For the files group gy
        // arrives as 24 + 83 + 3 * 29 = 194, so the box is 198 high and the next group starts at
        // 206.
        box->resize(0, gy + 4);
        y += gy + 4 + 8;
    };

    QFrame* g0 = group(0, QStringLiteral("קבצים"));
    int gy = 24;
    lstFiles = new QListWidget(g0);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A long file name keeps its beginning and ends with "…"; its tooltip names the whole path.
    lstFiles->setItemDelegate(new platform::FittedItemDelegate(lstFiles));
    place(g0, lstFiles, gy, 80);
    cmdAdd = taskButton(g0, "cmdAdd", QStringLiteral("הוסף"));
    place(g0, cmdAdd, gy, kButtonHeight);
    cmdRemove = taskButton(g0, "cmdRemove", QStringLiteral("הסר"));
    place(g0, cmdRemove, gy, kButtonHeight);
    cmdSaveInIni = taskButton(g0, "cmdSaveInIni", QStringLiteral("שמור רשימה"));
    place(g0, cmdSaveInIni, gy, kButtonHeight);
    finish(g0, gy);

    QFrame* g1 = group(1, QStringLiteral("תקופה"));
    gy = 24;
    place(g1, label(g1, QStringLiteral("מתאריך:")), gy, 16);
    txtFrom = new QLineEdit(g1);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    place(g1, txtFrom, gy, 22);
    place(g1, label(g1, QStringLiteral(" עד תאריך:")), gy, 16);
    txtTo = new QLineEdit(g1);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    place(g1, txtTo, gy, 22);
    cmdShow = taskButton(g1, "cmdShow", QStringLiteral("הצג"));
    place(g1, cmdShow, gy, kButtonHeight);
    finish(g1, gy);

    // Index 3 is built before index 2 and so stands above it.
    QFrame* g3 = group(3, QStringLiteral("סיכומים"));
    gy = 24;
    cmdMonthReport = taskButton(g3, "cmdMonthReport", QStringLiteral("סיכום חודשי"));
    place(g3, cmdMonthReport, gy, kButtonHeight);
    cmdWeekReport = taskButton(g3, "cmdWeekReport", QStringLiteral("סיכום שבועי"));
    place(g3, cmdWeekReport, gy, kButtonHeight);
    cmdDayReport = taskButton(g3, "cmdDayReport", QStringLiteral("סיכום יומי"));
    place(g3, cmdDayReport, gy, kButtonHeight);
    cmdTransfer = taskButton(g3, "cmdTransfer", QStringLiteral("העבר מחשבון לחשבון"));
    place(g3, cmdTransfer, gy, kButtonHeight);
    finish(g3, gy);

    QFrame* g2 = group(2, QStringLiteral("תצוגה"));
    gy = 24;
    chkShowIncomeAndExpenseCols = taskButton(g2, "chkShowIncomeAndExpenseCols",
                                             QStringLiteral("הצג טורי הכנסה והוצאה"),
                                             QStringLiteral("הסתר טורי הכנסה והוצאה"));
    place(g2, chkShowIncomeAndExpenseCols, gy, kButtonHeight);
    chkShowGraphs = taskButton(g2, "chkShowGraphs", QStringLiteral("הצג תרשימי יתרה"),
                               QStringLiteral("הסתר תרשימי יתרה"));
    place(g2, chkShowGraphs, gy, kButtonHeight);
    cmdExport = taskButton(g2, "cmdExport", QStringLiteral("יצא לקובץ"));
    place(g2, cmdExport, gy, kButtonHeight);
    cmdPrintPreview = taskButton(g2, "cmdPrintPreview", QStringLiteral("הדפס"));
    place(g2, cmdPrintPreview, gy, kButtonHeight);
    cmdClose = taskButton(g2, "cmdClose", QStringLiteral("יציאה"));
    place(g2, cmdClose, gy, kButtonHeight);
    finish(g2, gy);

    picTaskpaneLogo = new QLabel(QStringLiteral("<b>דונמר מזומנים</b>"), frameTaskPane);
    picTaskpaneLogo->setObjectName(QStringLiteral("picTaskpaneLogo"));
    picTaskpaneLogo->setAlignment(Qt::AlignCenter);
    picTaskpaneLogo->setStyleSheet(QStringLiteral("color: #ffd75e; font-size: 14pt"));

    int captions = 0;
    for (const Placed& p : placed)
        if (auto* b = qobject_cast<uctlTaskpaneButton*>(p.widget))
            captions = std::max(captions, b->captionsWidth());
    // A widest caption of 220 gives 220 + 20 + 12 = 252, and the buttons then get 252 - 20 - 12 =
    // 220 again. A widest caption of 150 would need 182, so the minimum of 230 holds.
    const int paneWidth = std::max(kPaneWidth, captions + 2 * kGroupInset + 2 * kControlInset);
    const int inner = paneWidth - 2 * kGroupInset;
    frameTaskPane->setFixedWidth(paneWidth);
    cmdHideTaskPane->setGeometry(paneWidth - 36, 4, 30, 20);
    for (QFrame* box : boxes)
        box->resize(inner, box->height());
    // The 2 are the pane's border of one pixel at each side; placeTaskPaneGroups adds them back to
    // get the unscrolled pane width from this widget.
    groupsArea->setFixedSize(paneWidth - 2, y);
    for (const Placed& p : placed)
        p.widget->setGeometry(kControlInset, p.y, inner - 2 * kControlInset, p.height);
    picTaskpaneLogo->setGeometry(6, 0, inner, 40);

    // Until a page is shown these wait.
    for (uctlTaskpaneButton* b : {cmdDayReport, cmdWeekReport, cmdMonthReport, cmdExport,
                                  cmdPrintPreview, chkShowGraphs, chkShowIncomeAndExpenseCols, cmdRemove})
        b->setEnabledState(false);

    frameMinimizedTaskpane = new QFrame(this);
    frameMinimizedTaskpane->setObjectName(QStringLiteral("frameMinimizedTaskpane"));
    frameMinimizedTaskpane->setFixedWidth(64);
    frameMinimizedTaskpane->move(0, 4);
    cmdShowTaskPane = new QPushButton(QStringLiteral("<< הצג"), frameMinimizedTaskpane);
    cmdShowTaskPane->setObjectName(QStringLiteral("cmdShowTaskPane"));
    cmdShowTaskPane->setGeometry(2, 4, 60, 22);
    // The pane and its narrow bar take turns: the two click handlers show one and hide the other,
    // and Form_Resize lays the page out beside whichever is showing.
    frameMinimizedTaskpane->hide();
}

// The sizes given to the screen boxes and the two frames are provisional, as Form_Resize stretches
// them. The positions are not: it reads the x of the frame and the x and y of picSeparateGraphs
// back as margins.
void frmBankReportMain::buildGraphPane()
{
    frameGraphpane = new QFrame(this);
    frameGraphpane->setObjectName(QStringLiteral("frameGraphpane"));
    frameGraphpane->setStyleSheet(QStringLiteral("#frameGraphpane { background: #3a4f7a }"));
    picSeparateGraphs = new QLabel(frameGraphpane);
    picSeparateGraphs->setObjectName(QStringLiteral("picSeparateGraphs"));
    picTotalGraph = new QLabel(frameGraphpane);
    picTotalGraph->setObjectName(QStringLiteral("picTotalGraph"));
    for (QLabel* box : {picSeparateGraphs, picTotalGraph}) {
        box->setMouseTracking(true);
        box->installEventFilter(this);
        box->move(8, 26);
        box->resize(400, 240);
    }
    cmdHideGraphpane = new QPushButton(QStringLiteral("הסתר"), frameGraphpane);
    cmdHideGraphpane->setObjectName(QStringLiteral("cmdHideGraphpane"));
    cmdHideGraphpane->setGeometry(4, 2, 60, 20);
    frameGraphpane->resize(600, graphpaneHeight);
    // Starts at the window's lower edge; animateGraphpane measures its way from wherever the frame
    // stands.
    frameGraphpane->move(5, height() - 5);
    frameGraphpane->hide();

    frameMinimizedGraphpane = new QFrame(this);
    frameMinimizedGraphpane->setObjectName(QStringLiteral("frameMinimizedGraphpane"));
    frameMinimizedGraphpane->setStyleSheet(QStringLiteral("#frameMinimizedGraphpane { background: #3a4f7a }"));
    frameMinimizedGraphpane->resize(600, 24);
    cmdShowGraphpane = new QPushButton(QStringLiteral("תרשימי יתרה"), frameMinimizedGraphpane);
    cmdShowGraphpane->setObjectName(QStringLiteral("cmdShowGraphpane"));
    cmdShowGraphpane->setGeometry(2, 2, 110, 20);

    // The graphs drawn for saving: a fixed size, never shown.
    picSprtGraphsForFile = new QLabel(this);
    picSprtGraphsForFile->setObjectName(QStringLiteral("picSprtGraphsForFile"));
    picTtlGraphForFile = new QLabel(this);
    picTtlGraphForFile->setObjectName(QStringLiteral("picTtlGraphForFile"));
    for (QLabel* box : {picSprtGraphsForFile, picTtlGraphForFile}) {
        // Form_Resize leaves these two alone, so saved graphs have the same size whatever the
        // window's size.
        box->resize(421, 204);
        box->hide();
    }
}

// The height lets all groups show without scrolling while the graph pane is folded. The four
// groups add up to 692, the pane to 28 + 692 + 10 = 730, and the window to 4 + 730 + 4 + 24 + 2 =
// 764, which is above the minimum of 720. It reads the built controls, so buildControls has to
// come first.
QSize frmBankReportMain::preferredSize() const
{
    const int paneHeight = kGroupsTop + paneScroll->widget()->height() + kGroupInset;
    return {1100, std::max(720, frameTaskPane->y() + paneHeight + kBelowPane + frameMinimizedGraphpane->height() + 2)};
}

// The task pane's groups below its fold button: all of them where the pane is tall enough, else
// as many as it holds, scrolled, the pane wider by the scroll bar so that each caption stays
// whole; the logo below the lowest group where it has room.
void frmBankReportMain::placeTaskPaneGroups(int paneHeight)
{
    QWidget* groups = paneScroll->widget();
    // Not below 0, as a very low window can leave less than the fold button's strip.
    const int room = std::max(0, paneHeight - kGroupsTop - 2);
    const bool scrolls = groups->height() > room;
    const int bar = scrolls ? paneScroll->verticalScrollBar()->sizeHint().width() : 0;
    // Worked out from the groups' fixed width and not from the pane's present one, so the pane
    // gets narrow again when the scroll bar goes and does not grow with each call.
    const int paneWidth = groups->width() + 2 + bar;
    if (frameTaskPane->width() != paneWidth) {
        frameTaskPane->setFixedWidth(paneWidth);
        cmdHideTaskPane->move(paneWidth - 36, cmdHideTaskPane->y());
    }
    paneScroll->setGeometry(1, kGroupsTop, paneWidth - 2, std::min(room, groups->height()));
    picTaskpaneLogo->move(picTaskpaneLogo->x(), paneHeight - picTaskpaneLogo->height() - 8);
    // With the groups 692 high the scroll area ends at 719. A pane of 728 would put the logo at
    // 680, over the groups, so it is hidden; from a height of 768 on it fits.
    picTaskpaneLogo->setVisible(!scrolls && paneScroll->geometry().bottom() < picTaskpaneLogo->y());
}

// Lays out everything that depends on the window's size, from the task pane to the graph buffers.
// The order matters: the page is fitted to the panes placed before it, and the buffers take the
// sizes of the boxes set just above them.
void frmBankReportMain::Form_Resize()
{
    const int W = width();
    const int H = height();
    const int paneTop = frameTaskPane->y();
    // The pane ends above the graph pane, or above its bar while it is folded, unless it was
    // extended over the graphs.
    const int barTop = H - frameMinimizedGraphpane->height() - 2;
    // How much of the window's bottom the task pane leaves free. With H = 800 and the graph pane
    // folded, barTop is 774 and the reach 30, so the pane is 800 - 4 - 30 - 2 = 764 high.
    const int graphReach = !graphpaneShown ? H - barTop + kBelowPane
                                           : (!taskPaneExtended ? H - frameGraphpane->y() : 0);
    const int paneHeight = std::max(0, H - paneTop - graphReach - 2);
    // Has to come before the pane is positioned, since it may change the width from which x is
    // reckoned.
    placeTaskPaneGroups(paneHeight);
    frameTaskPane->setGeometry(W - frameTaskPane->width() - 10, paneTop, frameTaskPane->width(), paneHeight);
    frameMinimizedTaskpane->setGeometry(W - frameMinimizedTaskpane->width() - 10, paneTop,
                                        frameMinimizedTaskpane->width(), frameTaskPane->height());
    frameGraphpane->resize(std::max(0, W - 2 * frameGraphpane->x() - 2), graphpaneHeight);
    frameMinimizedGraphpane->setGeometry(frameGraphpane->x(), H - frameMinimizedGraphpane->height() - 2,
                                         frameGraphpane->width(), frameMinimizedGraphpane->height());
    const int pageBottom = graphpaneShown ? frameGraphpane->y() : frameMinimizedGraphpane->y();
    // isVisibleTo asks whether the pane would show once the window does, so the choice is right
    // even before the window is first shown.
    QWidget* right = frameTaskPane->isVisibleTo(this) ? static_cast<QWidget*>(frameTaskPane)
                                                      : frameMinimizedTaskpane;
    wb->setGeometry(5, 5, std::max(0, right->x() - 5 - 5), std::max(0, pageBottom - 5 + 1));
    if (graphpaneShown) {
        QLabel* S = picSeparateGraphs;
        QLabel* T = picTotalGraph;
        const int h = std::max(20, frameGraphpane->height() - S->y() - 3);
        // Two equal boxes with three margins: a frame 988 wide gives (988 - 24) / 2 = 482, the
        // second box starts at 498 and ends 8 before the edge. The floor of 20 keeps a tiny window
        // from giving a box of zero or negative size.
        const int w = std::max(20, (frameGraphpane->width() - 3 * S->x()) / 2);
        S->resize(w, h);
        T->setGeometry(w + 2 * S->x(), S->y(), w, h);
    }
    // The buffers are made anew even when the boxes kept their size, so the graphs have to be
    // drawn again right after.
    m_graphs->createBackBuffers();
    redrawGraphs();
}

void frmBankReportMain::redrawGraphs()
{
    // The position and the half are normally those of the last drawing, and without the flag the
    // call would return at once.
    m_graphs->forceGraphRedraw = true;
    m_graphs->reallyScrollChart(lastRun.report, halfDays(lastRun.report.nReportDays), false);
}

void frmBankReportMain::cmdHideTaskPane_Click()
{
    frameTaskPane->hide();
    frameMinimizedTaskpane->show();
    // Called after the swap, because the layout looks at which of the two frames is showing.
    Form_Resize();
}

void frmBankReportMain::cmdShowTaskPane_Click()
{
    frameTaskPane->show();
    frameMinimizedTaskpane->hide();
    Form_Resize();
}

void frmBankReportMain::extendTaskPane()
{
    // Works only over an open graph pane, and the second test saves a new layout when the pane is
    // already extended.
    if (graphpaneShown && !taskPaneExtended) {
        taskPaneExtended = true;
        Form_Resize();
    }
}

void frmBankReportMain::toggleGraphpane()
{
    animateGraphpane();
    // The flag is up just while setState runs, marking the change as made here and not by a click
    // on the button. The new state is the opposite of the button's own, so button and pane must
    // agree beforehand.
    suspendChkShowGraphs = true;
    chkShowGraphs->setState(chkShowGraphs->getState() == tbsChecked ? tbsNormal : tbsChecked);
    suspendChkShowGraphs = false;
}

// Starts the slide and returns; timerAnimate_Timer does the moving. graphpaneShown changes at
// once, so during the slide it tells where the pane is going, not where it is.
void frmBankReportMain::animateGraphpane()
{
    const auto rounded = [](double v) { return int(std::nearbyint(v)); };
    if (graphpaneShown) {
        graphpaneShown = false;
        graphpaneStep = rounded((height() - frameGraphpane->y()) / double(kSlideSteps));
    } else {
        graphpaneShown = true;
        frameGraphpane->show();
        frameGraphpane->raise();
        frameMinimizedGraphpane->hide();
        // Negative, as the pane moves up. The step is in whole pixels: a way of 270 gives 19.29,
        // so 19, and 14 steps cover 266. Closing measures from the pane's real position, so such
        // remainders do not add up.
        graphpaneStep = rounded((height() - graphpaneHeight - 2 - frameGraphpane->y()) / double(kSlideSteps));
    }
    graphpaneStepCount = 1;
    timerAnimate->start();
}

void frmBankReportMain::timerAnimate_Timer()
{
    frameGraphpane->move(frameGraphpane->x(), frameGraphpane->y() + graphpaneStep);
    // The count starts at 1 and the move is made before this test, so the tick that finds 14 is
    // the fourteenth move and the last.
    if (graphpaneStepCount < kSlideSteps) {
        ++graphpaneStepCount;
        return;
    }
    // Stopped before the layout below, so graphpaneSliding already answers false there.
    timerAnimate->stop();
    frameGraphpane->setVisible(graphpaneShown);
    if (!graphpaneShown)
        frameMinimizedGraphpane->show();
    // The page and the graph buffers are fitted once at the end of the slide; the ticks before
    // only move the frame.
    Form_Resize();
}

bool frmBankReportMain::graphpaneSliding() const
{
    return timerAnimate->isActive();
}

} // namespace consolidation
