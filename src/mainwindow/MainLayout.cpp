#include "mainwindow/MainLayout.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <array>
#include <cmath>

namespace mainwindow {

const QStringList layoutControlNames = {
    // grids and panes
    "msfgMain", "msfgBank", "wbMain", "txtDebug",
    // labels above the grids
    "lblFileName", "Label1", "lblBankInfo", "Label2", "lblNewLines", "lblMainTotalIn",
    "lblMainTotalOut", "lblMainLinesSelected", "lblBankTotalIn", "lblBankTotalOut",
    "lblBankLinesSelected",
    // the strip and what stands in it
    "frameButtons", "cmbColors", "lblColor", "lblTotal", "lblTotalIncome", "lblTotalExpense",
    "cmdTzefi", "cmdSubtractFromTzefi", "cmdIpus", "cmdGoToIpusLine", "cmdAdd", "cmdDel",
    "cmdMove", "cmdRefresh", "cmdFind", "cmdSpecialFind", "cmdNext", "cmdPrev", "cmdClose",
    "cmdBankCoordination", "cmdGoToAutomaticCoordination", "cmdReport", "cmdMonthReport",
    "cmdExitCoordination", "cmdSetTargetDate", "cmdCoordinate", "chkShowCoordinatedRows",
    // the OK row of the second copy
    "cmdOK", "cmdCancel", "cmdSubt1", "cmdDelAll",
    // the chart band of the daily-summary split
    "lblChart", "lblMin", "HScrollChart", "lblMax", "picChart",
};

const QStringList stripControlNames = {
    "cmdMove", "cmdDel", "chkShowCoordinatedRows", "cmdNext", "cmdPrev", "cmdSpecialFind",
    "cmdMonthReport", "cmdSetTargetDate", "cmdFind", "cmdExitCoordination", "cmdCoordinate",
    "cmdBankCoordination", "cmdSubtractFromTzefi", "cmdTzefi", "cmbColors", "cmdGoToIpusLine",
    "cmdClose", "cmdRefresh", "cmdAdd", "cmdIpus", "cmdGoToAutomaticCoordination", "cmdReport",
    "lblTotalExpense", "lblTotalIncome", "lblTotal", "lblColor",
};

const QStringList layoutMenuNames = {"mnuFindMatches", "mnuSetIpusLine", "mnuClose"};

int twipsToPixels(double twips)
{
    return static_cast<int>(std::nearbyint(twips / 15.0));
}

namespace {

// Whole numbers from real ones: half to even (the default rounding mode).
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// The steps work on a copy of the placements. A size that a control would refuse (negative) is
// skipped and the control keeps its previous size: one step that cannot be done leaves that
// control as it was and the other steps go on.
class Layout {
public:
    explicit Layout(Placements& p) : m_p(p)
    {
        for (const QString& n : layoutControlNames) {
            if (!m_p.contains(n))
                m_p.insert(n, Placement{QRect(), false});
        }
    }
    Placement& at(const QString& n) { return m_p[n]; }
    int left(const QString& n) { return at(n).twips.x(); }
    int top(const QString& n) { return at(n).twips.y(); }
    int width(const QString& n) { return at(n).twips.width(); }
    int height(const QString& n) { return at(n).twips.height(); }
    int right(const QString& n) { return left(n) + width(n); }
    bool visible(const QString& n) { return at(n).visible; }

    void setLeft(const QString& n, double v) { at(n).twips.moveLeft(roundEven(v)); }
    void setTop(const QString& n, double v) { at(n).twips.moveTop(roundEven(v)); }
    void setWidth(const QString& n, double v)
    {
        const int w = roundEven(v);
        if (w >= 0 && w <= 32767 * 15)
            at(n).twips.setWidth(w);
    }
    void setHeight(const QString& n, double v)
    {
        const int h = roundEven(v);
        if (h >= 0 && h <= 32767 * 15)
            at(n).twips.setHeight(h);
    }
    void setVisible(const QString& n, bool v) { at(n).visible = v; }

    // A left of B: A.Left = B.Left - A.Width.
    void leftOf(const QString& a, const QString& b) { setLeft(a, left(b) - width(a)); }
    // A right of B plus g: A.Left = B.Left + B.Width + g.
    void rightOf(const QString& a, const QString& b, int gap = 0) { setLeft(a, right(b) + gap); }

private:
    Placements& m_p;
};

void putAwayCoordinationControls(Layout& L, LayoutResult& r)
{
    L.setVisible("cmdCoordinate", false);
    r.putAwayCoordinationControls = true;
    for (const char* n : {"chkShowCoordinatedRows", "cmdSpecialFind", "cmdNext", "cmdPrev",
                          "cmdSetTargetDate", "cmdExitCoordination"})
        L.setVisible(n, false);
}

// Left of the column's cell within the grid: in a right-to-left grid the columns run from the
// right edge of the grid's area for cells leftwards.
int cellLeft(const LayoutInput& in, const QVector<int>& widths, int col, int gridWidth, bool vsb)
{
    int before = 0;
    for (int i = 0; i < col && i < widths.size(); ++i)
        before += widths[i];
    if (!in.gridRightToLeft)
        return before;
    const int area = gridWidth - 80 - (vsb ? 270 : 0);
    return area - before - (col < widths.size() ? widths[col] : 0);
}

// The right-hand chain of the strip: the controls that take the second row of a split screen's
// strip when the row is too short for them and the left-hand group.
const QStringList stripChainNames = {
    "cmdTzefi", "cmdSubtractFromTzefi", "cmdIpus", "cmdGoToIpusLine", "cmdSetTargetDate", "cmdAdd",
    "cmdDel", "cmdMove", "cmdRefresh", "cmdFind", "cmdClose",
};

// Whether the strip's visible controls stand in one row: no control of the chain overlaps one of
// the left-hand group, none leaves the strip's width, and cmdCoordinate keeps room for its caption.
bool stripFitsOneRow(const Placements& controls)
{
    const int stripWidth = controls.value("frameButtons").twips.width();
    QVector<QRect> chain, group;
    for (const QString& n : stripControlNames) {
        const Placement p = controls.value(n);
        if (!p.visible || p.twips.isEmpty())
            continue;
        if (p.twips.left() < 0 || p.twips.left() + p.twips.width() > stripWidth)
            return false;
        (stripChainNames.contains(n) ? chain : group).append(p.twips);
    }
    for (const QRect& c : chain) {
        for (const QRect& g : group) {
            if (c.intersects(g))
                return false;
        }
    }
    const Placement coordinate = controls.value("cmdCoordinate");
    return !coordinate.visible || coordinate.twips.width() >= coordinate.captionWidth;
}

// The layout with the split screens' strip in one row or in two: when two, the left-hand group
// keeps the first row and the right-hand chain takes the second, as in the file modes. Each step
// places one part of the window on the placements the steps before it left.
class StripLayout {
public:
    StripLayout(const LayoutInput& in, int stripRows)
        : in(in), stripRows(stripRows), twoRowStrip(stripRows >= 2), mode(in.progMode), W(in.window.width()),
          H(in.window.height())
    {
        r.controls = in.controls;
        r.enableResizing = in.enableResizing;
        r.isFirstResize = in.isFirstResize;
    }

    LayoutResult run()
    {
        Layout L(r.controls);
        if (!stripHeightAndAllowedRect(L))
            return r;
        detailCopyFirstHeight();
        newLinesLabel(L);
        if (W < 500 || H < 500) {   // the smallest size: nothing more is placed
            if (mode == 4)
                L.setVisible("frameButtons", false);
            return r;
        }
        r.fullLayout = true;
        L.setWidth("msfgMain", W - 2 * in.sideMargin);
        gridHeight(L);
        L.setTop("msfgMain", L.top("lblNewLines") + L.height("lblNewLines"));
        r.vertScrollBarIsVisible = in.mainRows * in.mainRowHeight1 + 45 > L.height("msfgMain");
        labelsAboveGrids(L);
        if (mode == 3)
            detailCopyStrip(L);
        totalsLabels(L);
        strip(L);
        firstRow(L);
        rightHandChain(L);
        for (const char* n : {"lblTotalExpense", "lblTotalIncome", "lblTotal"})
            L.setVisible(n, mode == 3);   // the totals of a detail copy
        leftHandGroup(L);
        leftHandGroupTops(L);
        panesBelowStrip(L);
        const QVector<int> w = columns(L);
        if (mode == 6)
            daySummaryBand(L, w);
        else
            bankGridUnderLines(L, w);
        if (twoRowStrip || mode == 1 || mode == 2)
            r.stripRows = wrapChain(L);
        // The closing steps are the window's; the second copy hides the strip.
        if (mode == 4)
            L.setVisible("frameButtons", false);
        return r;
    }

private:
    // The strip's height and, for a copy started by a calling program, the allowed rectangle.
    // False when a constrained layout is cut short.
    bool stripHeightAndAllowedRect(Layout& L)
    {
        if (!(in.startedByCaller && mode != 4)) {
            const int rows = (mode == 1 || mode == 2) ? std::max(2, stripRows) : stripRows;
            L.setHeight("frameButtons", rows == 1 ? 440 : 900 + (rows - 2) * chainRowStep(L));
            return true;
        }
        L.setHeight("frameButtons", 440);
        if (!in.enableResizing) {
            r.runClosingSteps = false;
            return false;
        }
        r.enableResizing = false;
        r.restoreWindowState = in.windowMaximized;
        const QRect g(in.allowedLeft, in.allowedTop, in.allowedRight - in.allowedLeft,
                      in.allowedBottom - in.allowedTop);
        r.windowGeometry = g;
        W = g.width();
        H = g.height();
        return true;
    }

    // The first layout of a detail copy: half the screen's height.
    void detailCopyFirstHeight()
    {
        if (mode == 3 && in.isFirstResize && in.windowStateNormal) {
            r.isFirstResize = false;
            r.windowHeight = roundEven(in.screen.height() / 2.0);
            H = *r.windowHeight;
        }
    }

    void newLinesLabel(Layout& L)
    {
        if (!(mode == 4 && in.newLineDialogType != 0))
            L.setHeight("lblNewLines", 0);
        L.setTop("lblNewLines", L.top("lblFileName") + L.height("lblFileName"));
    }

    // The lines grid's height by mode, and the OK row of the second copy under it.
    void gridHeight(Layout& L)
    {
        const int T = L.top("msfgMain");
        const int newLinesBottom = L.top("lblNewLines") + L.height("lblNewLines");
        const int stripH = L.height("frameButtons");
        double gridH = 0;
        if ((mode == 0 || mode == 6) && (L.visible("msfgBank") || mode == 6)) {
            gridH = (H - in.bottomMargin - newLinesBottom - stripH - L.height("lblBankInfo") - 35
                     - 495)
                    / 2.0;
        } else if (mode == 0) {
            gridH = (H - T - in.gridBottomMargin - in.bottomMargin - 400) / 2.0;
            const double screenPx = in.screen.height() / 15.0;
            if (screenPx <= 600)
                gridH = gridH / 17 * 12;
            else if (screenPx <= 768)
                gridH = gridH / 17 * 13;
        } else if (mode == 1 || mode == 2) {
            gridH = H - T - in.gridBottomMargin - 1300;
        } else if (mode == 4) {
            gridH = H - T - stripH - 345 - L.height("cmdOK");
        } else {
            gridH = H - T - stripH - 545;
        }
        if (mode == 6) {
            // The chart box under the day grid's strip no lower than its chart needs, where the
            // lines grid can give up the height (half its share at the most).
            const int chartNeeds = in.chartReadableHeight + chartStripHeight() + 30;
            chartExtra = std::clamp(chartNeeds - roundEven(gridH), 0, roundEven(gridH / 2));
            gridH -= chartExtra;
        }
        L.setHeight("msfgMain", gridH);
        if (mode == 4)
            secondCopyButtons(L);
    }

    void secondCopyButtons(Layout& L)
    {
        L.setTop("cmdOK", L.top("msfgMain") + L.height("msfgMain") + 45);
        L.setTop("cmdCancel", L.top("cmdOK"));
        L.setLeft("cmdCancel", L.left("msfgMain") + L.width("msfgMain") / 2.0 - L.width("cmdCancel"));
        L.rightOf("cmdOK", "cmdCancel", 45);
        if (in.newLineDialogType == 1) {
            L.setVisible("cmdSubt1", true);
            L.setTop("cmdSubt1", L.top("cmdOK"));
        } else if (in.newLineDialogType == 3) {
            L.setTop("cmdDelAll", L.top("cmdOK"));
            L.rightOf("cmdDelAll", "cmdOK", 45);
        }
    }

    void labelsAboveGrids(Layout& L)
    {
        for (const char* n : {"lblFileName", "Label1", "lblBankInfo", "Label2"}) {
            L.setLeft(n, L.left("msfgMain"));
            L.setWidth(n, L.width("msfgMain"));
        }
        L.setTop("Label2", L.top("lblBankInfo") - L.height("lblBankInfo"));
    }

    // A detail copy: the strip at the grid and its chain from the right.
    void detailCopyStrip(Layout& L)
    {
        L.setLeft("frameButtons", L.left("msfgMain"));
        L.setWidth("frameButtons", L.width("msfgMain"));
        L.setLeft("cmdClose", L.width("frameButtons") - L.width("cmdClose") - 15);
        L.leftOf("cmdFind", "cmdClose");
        if (L.visible("cmdSpecialFind") || L.visible("cmdNext")) {
            L.leftOf("cmdSpecialFind", "cmdFind");
            L.setLeft("cmdNext", L.left("cmdSpecialFind"));
            L.rightOf("cmdPrev", "cmdNext");
            L.leftOf("cmdAdd", "cmdSpecialFind");
        } else {
            L.leftOf("cmdAdd", "cmdFind");
        }
        L.leftOf("cmdDel", "cmdAdd");
        L.leftOf("cmdMove", "cmdDel");
        L.leftOf("cmdRefresh", "cmdMove");
        L.setLeft("cmbColors", 15);
        L.rightOf("lblColor", "cmbColors", 45);
    }

    void totalsLabels(Layout& L)
    {
        for (const char* n : {"lblMainTotalIn", "lblMainTotalOut", "lblBankTotalIn",
                              "lblBankTotalOut", "lblMainLinesSelected", "lblBankLinesSelected"})
            L.setVisible(n, mode == 0);
    }

    void strip(Layout& L)
    {
        L.setTop("frameButtons", L.top("msfgMain") + L.height("msfgMain") + 15);
        L.setLeft("frameButtons", L.left("msfgMain"));
        L.setWidth("frameButtons", L.width("msfgMain"));
        r.stripColor = QColor(128, 128, 128);
        stripLeft = L.left("frameButtons");
        stripRight = stripLeft + L.width("frameButtons");
    }

    void firstRow(Layout& L)
    {
        if (mode == 1 || mode == 2) {
            L.setTop("cmdTzefi", 30);
            buttonRowTop = L.top("cmdTzefi") + L.height("cmdTzefi") + 15;
            L.setVisible("cmdTzefi", true);
            L.setLeft("cmdTzefi", stripRight - L.width("cmdTzefi") - 450);
            L.leftOf("cmdSubtractFromTzefi", "cmdTzefi");
            return;
        }
        if (twoRowStrip)
            buttonRowTop = 30 + L.height("cmdIpus") + 15;
        L.setVisible("cmdTzefi",
                     mode == 6 || (mode == 3 && (in.detailMode == 3 || in.detailMode == 4)));
        if (L.visible("wbMain")) {
            L.setVisible("cmdIpus", true);
            L.setVisible("cmdSubtractFromTzefi", true);
            L.setVisible("cmdClose", true);
            r.enableIpusAndCloseMenus = true;
        }
    }

    void rightHandChain(Layout& L)
    {
        L.setLeft("cmdIpus", stripRight - L.width("cmdIpus") - 450);
        L.leftOf("cmdGoToIpusLine", "cmdIpus");
        for (const char* n : {"cmdIpus", "cmdGoToIpusLine", "cmdAdd", "cmdDel", "cmdMove",
                              "cmdRefresh", "cmdClose", "cmdFind", "cmdSpecialFind", "cmdNext",
                              "cmdPrev"})
            L.setTop(n, buttonRowTop);
        if (mode == 3) {
            if (in.detailMode == 3 || in.detailMode == 4) {
                L.setTop("cmdTzefi", buttonRowTop);
                L.setLeft("cmdTzefi", stripRight - L.width("cmdTzefi") - 450);
                L.leftOf("cmdAdd", "cmdTzefi");
            } else {
                L.setLeft("cmdAdd", stripRight - L.width("cmdAdd") - 450);
            }
        } else {
            L.leftOf("cmdAdd", "cmdGoToIpusLine");
        }
        L.leftOf("cmdDel", "cmdAdd");
        L.leftOf("cmdMove", "cmdDel");
        L.leftOf("cmdRefresh", "cmdMove");
        L.leftOf("cmdFind", "cmdRefresh");
        if (mode != 6) {
            L.leftOf("cmdClose", "cmdFind");
            L.setTop("cmdSubtractFromTzefi", 30);
        }
        if (mode == 0) {
            L.setTop("cmdSubtractFromTzefi", buttonRowTop);
            L.leftOf("cmdSubtractFromTzefi", "cmdClose");
        }
    }

    void leftHandGroup(Layout& L)
    {
        L.setLeft("cmbColors", 15);
        L.rightOf("lblColor", "cmbColors", 60);
        L.rightOf("cmdBankCoordination", "lblColor", 60);
        if (L.visible("cmdGoToAutomaticCoordination")) {
            L.rightOf("cmdGoToAutomaticCoordination", "cmdBankCoordination", 60);
            L.rightOf("cmdReport", "cmdGoToAutomaticCoordination", 60);
            L.rightOf("cmdMonthReport", "cmdReport", 60);
            putAwayCoordinationControls(L, r);
        } else if (mode == 0) {
            coordinationGroup(L);
        } else {
            L.rightOf("cmdReport", "cmdBankCoordination");
            L.rightOf("cmdMonthReport", "cmdReport");
            putAwayCoordinationControls(L, r);
        }
    }

    // The coordination screen's left-hand group.
    void coordinationGroup(Layout& L)
    {
        // The row starts after the colour's label where it is shown (it stands right of the
        // combo box).
        if (L.visible("lblColor"))
            L.rightOf("cmdExitCoordination", "lblColor", 60);
        else
            L.rightOf("cmdExitCoordination", "cmbColors", 45);
        L.rightOf("cmdBankCoordination", "cmdExitCoordination");
        L.rightOf("cmdSpecialFind", "cmdBankCoordination");
        L.setLeft("cmdNext", L.left("cmdSpecialFind"));
        L.rightOf("cmdPrev", "cmdNext");
        L.rightOf("chkShowCoordinatedRows", "cmdSpecialFind");
        // cmdCoordinate fills the row up to cmdFind, or up to the chain's right end when the
        // chain has a row of its own.
        const int chkRight = L.right("chkShowCoordinatedRows");
        const int rowEnd = twoRowStrip ? L.right("cmdIpus") : L.left("cmdFind");
        L.setWidth("cmdCoordinate", std::min(5430, rowEnd - chkRight - 30));
        L.setLeft("cmdCoordinate", chkRight);
        L.setLeft("cmdCoordinate",
                  L.left("cmdCoordinate") + (rowEnd - L.right("cmdCoordinate")) / 2.0);
        L.rightOf("cmdReport", "cmdExitCoordination");
        L.rightOf("cmdSetTargetDate", "cmdGoToIpusLine");
        L.rightOf("cmdMonthReport", "cmdReport");
    }

    void leftHandGroupTops(Layout& L)
    {
        // The left-hand group keeps the strip's first row (the daily summary places its own
        // chain's buttons after this, so their tops of an earlier layout say nothing).
        L.setTop("cmdBankCoordination", 30);
        for (const char* n : {"cmdGoToAutomaticCoordination", "cmdCoordinate", "cmdReport",
                              "cmdMonthReport", "cmdExitCoordination", "cmdSetTargetDate"})
            L.setTop(n, L.top("cmdBankCoordination"));
        if (twoRowStrip) {
            // The target date stands in the chain, in the place of cmdIpus; the coordination's
            // find buttons stand in the left-hand group.
            L.setTop("cmdSetTargetDate", buttonRowTop);
            for (const char* n : {"cmdSpecialFind", "cmdNext", "cmdPrev"})
                L.setTop(n, L.top("cmdBankCoordination"));
        }
        L.setTop("chkShowCoordinatedRows", L.top("cmdBankCoordination")
                                               + L.height("cmdBankCoordination") / 2.0
                                               - L.height("chkShowCoordinatedRows") / 2.0);
    }

    void panesBelowStrip(Layout& L)
    {
        if (mode == 0 || mode == 6) {
            L.setTop("wbMain", L.top("frameButtons") + L.height("frameButtons") + 20);
            L.setWidth("wbMain", L.width("msfgMain"));
            L.setHeight("wbMain", H - L.top("wbMain") - in.bottomMargin - 500);
            L.setTop("lblBankInfo", L.top("wbMain"));
            L.setHeight("msfgBank", L.height("msfgMain") + (mode == 0 ? 30 : 2 * chartExtra));
            L.setTop("msfgBank", L.top("lblBankInfo")
                                     + (L.visible("lblBankInfo") ? L.height("lblBankInfo") : 0));
        } else {
            L.setVisible("wbMain", false);
        }
        L.at("txtDebug").twips = L.at("wbMain").twips;
    }

    // The lines grid's columns and the controls that follow them; the widths.
    QVector<int> columns(Layout& L)
    {
        const ColumnIndexes& c = in.idx;
        MainColumnsInput ci;
        ci.screenWidth = in.screen.width();
        ci.progMode = mode;
        ci.isMergedFile = in.isMergedFile;
        ci.gridWidth = L.width("msfgMain");
        ci.vertScrollBarIsVisible = r.vertScrollBarIsVisible;
        ci.idx = c;
        ci.currentWidths = in.mainColWidths;
        ci.boldDateWidth = in.boldDateWidth;
        ci.figureWidths = in.figureWidths;
        const QVector<int> w = mainColumnWidths(ci);
        r.mainColWidths = w;
        int subtLeft = L.left("msfgMain") + L.width("msfgMain");
        for (int i = 0; i <= c.colDate(); ++i)
            subtLeft -= w[i];
        L.setLeft("cmdSubt1", subtLeft);
        r.savedColWidths = snapshotColWidths(w);
        totalsUnderColumns(L, w);
        return w;
    }

    void totalsUnderColumns(Layout& L, const QVector<int>& w)
    {
        const ColumnIndexes& c = in.idx;
        const bool vsb = r.vertScrollBarIsVisible;
        const int gridLeft = L.left("msfgMain");
        const int gridWidth = L.width("msfgMain");
        const int vsbShift = vsb ? 275 : 0;
        // The columns' left edges as the grid shows them.
        const int inLeft = gridLeft + cellLeft(in, w, c.colIn(), gridWidth, vsb) + vsbShift;
        const int outLeft = gridLeft + cellLeft(in, w, c.colOut(), gridWidth, vsb) + vsbShift;
        L.setWidth("lblTotalIncome", w[c.colIn()]);
        L.setLeft("lblTotalIncome", inLeft - 180);
        const MarkedTotalsColumns columns{inLeft, w[c.colIn()], outLeft, w[c.colOut()]};
        r.markedTotalsColumns = columns;
        for (const auto& [band, names, texts] :
             {std::tuple{"lblFileName", std::array{"lblMainTotalIn", "lblMainTotalOut", "lblMainLinesSelected"},
                         in.mainTotalsTexts},
              std::tuple{"lblBankInfo", std::array{"lblBankTotalIn", "lblBankTotalOut", "lblBankLinesSelected"},
                         in.bankTotalsTexts}}) {
            const MarkedTotalsPlaces p = markedTotalsPlaces(L.at(band).twips, columns, texts);
            L.at(names[0]).twips = p.in;
            L.at(names[1]).twips = p.out;
            L.at(names[2]).twips = p.count;
        }
        L.setWidth("lblTotalExpense", w[c.colOut()]);
        L.setLeft("lblTotalExpense", L.left("lblTotalIncome") - L.width("lblTotalIncome") - 15);
        L.setLeft("lblTotal", L.left("lblTotalIncome") + L.width("lblTotalIncome") + 60);
    }

    // The daily summary split: the day grid under the lines grid's right end, its strip of
    // buttons, and the chart band left of it.
    void daySummaryBand(Layout& L, const QVector<int>& w)
    {
        // Never narrower than its caption ("יציאה" here).
        L.setWidth("cmdClose", std::max(750, L.at("cmdClose").captionWidth));
        L.leftOf("cmdTzefi", "cmdFind");
        L.leftOf("cmdSubtractFromTzefi", "cmdTzefi");
        L.leftOf("cmdClose", "cmdSubtractFromTzefi");
        for (const char* n : {"cmdTzefi", "cmdSubtractFromTzefi", "cmdClose"})
            L.setTop(n, buttonRowTop);
        L.setVisible("cmdBankCoordination", false);
        L.setVisible("cmdReport", false);
        // The monthly report takes the place of the two hidden buttons.
        L.setLeft("cmdMonthReport", L.left("cmdBankCoordination"));
        const ColumnIndexes& c = in.idx;
        const int dateW = w[c.colDate()];
        const int inW = w[c.colIn()];
        const int balW = w[c.colBalance()];
        r.bankFixedCols = 0;
        r.bankCols = 7;
        r.bankColWidths = {15, dateW, inW, inW, inW, balW, balW + 150};
        // The columns, and room for the grid's frame and its vertical scroll bar (as the lines
        // grid keeps): a day grid exactly as wide as its columns scrolls sideways. Where the chart
        // band beside it would be left narrower than it needs to stay readable, the grid gives
        // way: it shows as many whole columns as it has room for, from the day on (the day and
        // its income always), and scrolls sideways to the others; it is then exactly as wide as
        // its frame, its scroll bar and those columns, so that no part of the next one shows.
        const int right = L.left("msfgMain") + L.width("msfgMain");
        const int room = right - stripLeft - 30 - chartBandLeastWidth();
        const QVector<int>& cols = r.bankColWidths;
        int sum = 80 + 270;
        for (int x : cols)
            sum += x;
        if (sum > room && in.bankScrollBarExtent > 0) {
            // its rows beside the horizontal scroll bar it then shows: taller than the rest, with
            // a vertical one
            const int rowsRoom = L.height("msfgBank") - in.bankFrameWidth - in.bankScrollBarExtent;
            sum = in.bankFrameWidth + (in.bankRowsHeight > rowsRoom ? in.bankScrollBarExtent : 0);
            for (int i = 0; i < int(cols.size()) && (i <= 2 || sum + cols[i] <= room); ++i)
                sum += cols[i];
        }
        if (sum <= 32767) {   // a width beyond the 16-bit range is not set: the grid keeps its own
            L.setWidth("msfgBank", sum);
            // its right edge under the lines grid's, inside the file's band
            L.setLeft("msfgBank", right - L.width("msfgBank"));
        }
        chartBand(L);
    }

    // The chart band's least width, twips: its chart's readable width, and room in its strip for
    // the scale's numbers, a scroll bar of 40 pixels and the caption, as chartBand places them
    // (0 while they are unknown).
    int chartBandLeastWidth() const
    {
        int strip = 0;
        if (in.chartCaptionWidth > 0)
            strip = 30 + (in.chartMinWidth + 60) + 60 + 600 + 30 + (in.chartMaxWidth + 60) + 30
                    + in.chartCaptionWidth + 60;
        return std::max(in.chartReadableWidth, strip);
    }

    // The chart's strip is as tall as its texts; the chart below gives up what it takes beyond
    // the day grid's heading row.
    int chartStripHeight() const { return std::max(in.bankRowHeight0 - 30, in.chartTextHeight + 30); }

    void chartBand(Layout& L)
    {
        const int bankLeft = L.left("msfgBank");
        const int rh0 = in.bankRowHeight0;
        const int stripTop = L.top("msfgBank") + 45;
        const int stripHeight = chartStripHeight();
        const int bandRight = bankLeft - 30;
        L.setLeft("lblChart", stripLeft);
        L.setTop("lblChart", stripTop);
        L.setHeight("lblChart", stripHeight);
        L.setWidth("lblChart", bandRight - stripLeft);
        // The caption reads from the strip's right end; the scale's numbers and the scroll bar
        // stay to its left.
        const int captionLeft = bandRight - in.chartCaptionWidth - 60;
        L.setTop("lblMin", stripTop);
        L.setLeft("lblMin", stripLeft + 30);
        L.setHeight("lblMin", stripHeight);
        if (in.chartMinWidth > 0)
            L.setWidth("lblMin", in.chartMinWidth + 60);
        L.rightOf("HScrollChart", "lblMin", 60);
        L.setTop("HScrollChart", stripTop);
        L.setHeight("HScrollChart", stripHeight);
        const int maxWidth = in.chartMaxWidth > 0 ? in.chartMaxWidth + 60 : L.width("lblMax");
        double barWidth = (bandRight - L.left("HScrollChart")) * 0.7;
        if (in.chartCaptionWidth > 0)
            barWidth = std::min(barWidth,
                                double(captionLeft - 30 - maxWidth - L.left("HScrollChart")));
        L.setWidth("HScrollChart", std::max(barWidth, 0.0));
        L.setTop("lblMax", stripTop);
        L.rightOf("lblMax", "HScrollChart", 30);
        L.setHeight("lblMax", stripHeight);
        L.setWidth("lblMax", maxWidth);
        L.setLeft("picChart", stripLeft);
        L.setTop("picChart", stripTop + stripHeight);
        L.setHeight("picChart", L.height("msfgBank") - rh0 - (stripHeight - (rh0 - 30)));
        L.setWidth("picChart", bankLeft - L.left("picChart") - 30);
    }

    // From one row of the chain to the next, twips.
    static int chainRowStep(Layout& L) { return L.height("cmdIpus") + 15; }

    // The chain's row, read from its right end: a control that would start left of the strip
    // starts a row of its own below, at the same right end, and those after it follow it there.
    // The rows of the strip that takes them all (the left-hand group's and the chain's).
    int wrapChain(Layout& L)
    {
        QVector<QString> row;
        for (const QString& n : stripChainNames)
            if (L.visible(n) && L.top(n) == buttonRowTop && L.width(n) > 0)
                row << n;
        std::stable_sort(row.begin(), row.end(), [&L](const QString& a, const QString& b) { return L.right(a) > L.right(b); });
        if (row.isEmpty())
            return 2;
        const int rowRight = L.right(row.first());
        int rows = 2, shift = 0;
        for (const QString& n : row) {
            if (L.left(n) + shift < 15 && L.right(n) + shift < rowRight) {
                ++rows;
                shift = rowRight - L.right(n);
            }
            L.setLeft(n, L.left(n) + shift);
            L.setTop(n, buttonRowTop + (rows - 2) * chainRowStep(L));
        }
        return rows;
    }

    void bankGridUnderLines(Layout& L, const QVector<int>& w)
    {
        L.setWidth("msfgBank", L.width("msfgMain"));
        L.setLeft("msfgBank", L.left("msfgMain"));
        r.bankFixedCols = in.idx.fixedCols;
        r.bankCols = in.idx.colBalance() + 1;
        r.bankColWidths = w.mid(0, r.bankCols);
    }

    const LayoutInput& in;
    const int stripRows;
    const bool twoRowStrip;
    const int mode;
    int W;
    int H;
    LayoutResult r;
    int stripLeft = 0;
    int stripRight = 0;
    int chartExtra = 0;   // the height the lines grid gives the day grid and its chart
    int buttonRowTop = 30;
};

LayoutResult layoutWithStrip(const LayoutInput& in, int stripRows)
{
    return StripLayout(in, stripRows).run();
}
} // namespace

MarkedTotalsPlaces markedTotalsPlaces(const QRect& band, const MarkedTotalsColumns& columns,
                                      const MarkedTotalsTexts& texts)
{
    // A total reads from a little inside its column's right edge, as the grid's amounts do, and
    // starts a little inside its left edge, so that the two totals keep a gap between them; a
    // text wider than that starts further left. The total on the right is placed first; the
    // other ends a gap short of it.
    constexpr int gap = 90;
    const auto under = [&band](int left, int width, int rightInset, int text, int rightLimit) {
        const int right = std::min(left + width - rightInset, rightLimit);
        const int start = std::min(left + 15, right - text);
        return QRect(start, band.top(), std::max(0, right - start), band.height());
    };
    constexpr int noLimit = std::numeric_limits<int>::max();
    const MarkedTotalsColumns& c = columns;
    MarkedTotalsPlaces p;
    if (c.inLeft >= c.outLeft) {
        p.in = under(c.inLeft, c.inWidth, 90, texts.in, noLimit);
        p.out = under(c.outLeft, c.outWidth, 75, texts.out, p.in.left() - gap);
    } else {
        p.out = under(c.outLeft, c.outWidth, 75, texts.out, noLimit);
        p.in = under(c.inLeft, c.inWidth, 90, texts.in, p.out.left() - gap);
    }
    const int countLeft = band.left() + 120;
    const int countRight = std::min(p.in.left(), p.out.left()) - 60;
    p.count = QRect(countLeft, band.top(), std::max(0, countRight - countLeft), band.height());
    return p;
}

LayoutResult computeMainLayout(const LayoutInput& in)
{
    LayoutResult r = layoutWithStrip(in, 1);
    // The split screens' strip takes a second row when its controls do not stand in one, and
    // more when its chain does not stand in the second.
    if (r.fullLayout && (in.progMode == 0 || in.progMode == 6) && !stripFitsOneRow(r.controls))
        r = layoutWithStrip(in, 2);
    // The file modes' strip has two rows, and more the same way.
    if (r.stripRows > 2)
        r = layoutWithStrip(in, r.stripRows);
    return r;
}

Placements readPlacements(QWidget* window)
{
    Placements p;
    if (!window)
        return p;
    for (const QString& n : layoutControlNames) {
        QWidget* w = window->findChild<QWidget*>(n);
        if (!w)
            continue;
        const QRect g = w->geometry();
        const int captionWidth =
            qobject_cast<QAbstractButton*>(w) ? w->minimumSizeHint().width() * 15 : 0;
        p.insert(n, Placement{QRect(g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15),
                              !w->isHidden(), captionWidth});
    }
    return p;
}

void applyLayout(QWidget* window, const Placements& placements)
{
    if (!window)
        return;
    for (auto it = placements.cbegin(); it != placements.cend(); ++it) {
        QWidget* w = window->findChild<QWidget*>(it.key());
        if (!w)
            continue;
        const QRect& t = it.value().twips;
        const QRect px(twipsToPixels(t.x()), twipsToPixels(t.y()), twipsToPixels(t.width()),
                       twipsToPixels(t.height()));
        if (w->geometry() != px)
            w->setGeometry(px);
        if (w->isHidden() == it.value().visible)
            w->setHidden(!it.value().visible);
    }
}

namespace {
void setMenuItem(QWidget* window, const QString& name, std::optional<bool> visible,
                 std::optional<bool> enabled)
{
    QObject* o = window->findChild<QObject*>(name);
    QAction* a = qobject_cast<QAction*>(o);
    if (!a) {
        if (QMenu* m = qobject_cast<QMenu*>(o))
            a = m->menuAction();
    }
    if (!a)
        return;
    if (visible)
        a->setVisible(*visible);
    if (enabled)
        a->setEnabled(*enabled);
}
} // namespace

void applyLayoutResult(QWidget* window, const LayoutResult& r, const GridColumnAccess* mainGrid,
                       const std::function<void(int, int)>& setBankShape,
                       const GridColumnAccess* bankGrid)
{
    if (!window)
        return;
    if (r.restoreWindowState && window->isMaximized())
        window->showNormal();
    if (r.windowGeometry) {
        const QRect& g = *r.windowGeometry;
        window->move(twipsToPixels(g.x()), twipsToPixels(g.y()));
        window->resize(twipsToPixels(g.width()), twipsToPixels(g.height()));
    }
    if (r.windowHeight)
        window->resize(window->width(), twipsToPixels(*r.windowHeight));
    applyLayout(window, r.controls);
    if (r.stripColor) {
        if (QWidget* strip = window->findChild<QWidget*>("frameButtons")) {
            QPalette pal = strip->palette();
            pal.setColor(QPalette::Window, *r.stripColor);
            strip->setPalette(pal);
            strip->setAutoFillBackground(true);
            for (const char* n : {"lblColor", "lblTotal", "lblTotalIncome", "lblTotalExpense"}) {
                if (QWidget* l = window->findChild<QWidget*>(n)) {
                    QPalette lp = l->palette();
                    lp.setColor(QPalette::Window, *r.stripColor);
                    l->setPalette(lp);
                }
            }
        }
    }
    if (r.putAwayCoordinationControls)
        setMenuItem(window, "mnuFindMatches", false, std::nullopt);
    if (r.enableIpusAndCloseMenus) {
        setMenuItem(window, "mnuSetIpusLine", std::nullopt, true);
        setMenuItem(window, "mnuClose", std::nullopt, true);
    }
    if (mainGrid && !r.mainColWidths.isEmpty()) {
        const int n = std::min<int>(mainGrid->cols(), r.mainColWidths.size());
        for (int i = 0; i < n; ++i)
            mainGrid->setColWidth(i, r.mainColWidths[i]);
    }
    if (r.bankCols > 0 && r.fullLayout) {
        if (setBankShape)
            setBankShape(r.bankFixedCols, r.bankCols);
        if (bankGrid) {
            const int n = std::min<int>(bankGrid->cols(), r.bankColWidths.size());
            for (int i = 0; i < n; ++i)
                bankGrid->setColWidth(i, r.bankColWidths[i]);
        }
    }
}

} // namespace mainwindow
