#pragma once
// The main window's layout by mode, as arithmetic in twips (15 twips a pixel).
//
// computeMainLayout() takes the mode, the window and screen sizes, the window's flags and the
// current geometry and visibility of every control, and returns where every control goes.
// It touches no widget. The split screens' one-row strip (modes 0 and 6) takes a second row when
// the right-hand chain would run into the left-hand group: the group keeps the first row, the
// chain takes the second and the grids give up the height; a chain too long for the strip's width
// wraps into a third row and more. applyLayout() then sets the controls
// of a window by objectName in one step (pixels = twips / 15).
//
// The main window creates every control listed in layoutControlNames with that objectName. The
// controls of stripControlNames are children of the strip frameButtons (their Left/Top are
// relative to it); every other control is a child of the window's client area (central widget).
// Menu items are QActions (or a QMenu for mnuReports) named as in layoutMenuNames.
//
// How the window calls it (its Form_Resize, entered from resizeEvent and from callForm_Resize):
//   LayoutInput in = ...;  in.controls = readPlacements(this); fill the flags and grid facts;
//   LayoutResult r = computeMainLayout(in);
//   applyLayoutResult(this, r, mainGridAccess, bankGridAccess);
//   then the closing steps when r.runClosingSteps: leave and enter the current cell of both
//   grids and redraw the red reset-line markers; copy r.enableResizing / r.isFirstResize back.
#include "mainwindow/ColumnWidths.h"

#include <QColor>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class QWidget;

namespace mainwindow {

struct Placement {
    QRect twips;          // Left, Top, Width, Height in twips, relative to the parent
    bool visible = true;
    int captionWidth = 0; // a button's narrowest width (twips) that shows its caption; 0 unknown
};
using Placements = QHash<QString, Placement>;

// Every control the layout places or shows.
extern const QStringList layoutControlNames;
// The controls that stand in the strip frameButtons.
extern const QStringList stripControlNames;
// Menu items the layout touches: mnuFindMatches, mnuSetIpusLine, mnuClose.
extern const QStringList layoutMenuNames;

// The left edges and widths (twips) of the income and expense columns as the lines grid shows them.
struct MarkedTotalsColumns {
    int inLeft = 0, inWidth = 0, outLeft = 0, outWidth = 0;
};
// The widths (twips) that the income and expense totals' texts take (0 for none).
struct MarkedTotalsTexts {
    int in = 0, out = 0;
};

struct LayoutInput {
    int progMode = 2;
    int newLineDialogType = 0;
    int detailMode = 0;
    bool isMergedFile = false;
    bool startedByCaller = false;
    bool enableResizing = false;
    bool isFirstResize = true;
    bool windowMaximized = false;
    bool windowStateNormal = true;    // neither minimized nor maximized
    QSize window;                     // the window's Width and Height, twips
    QSize screen;                     // the screen, twips
    int allowedLeft = 0, allowedTop = 0, allowedRight = 0, allowedBottom = 0;
    int sideMargin = 150;
    int topMargin = 450;
    int gridBottomMargin = 350;
    int bottomMargin = 350;

    Placements controls;              // current geometry and visibility of the controls

    // Facts of the grids.
    ColumnIndexes idx;
    int mainRows = 1;                 // msfgMain.Rows
    int mainRowHeight1 = 240;         // msfgMain.RowHeight(1)
    QVector<int> mainColWidths;       // msfgMain's widths now
    int boldDateWidth = 0;            // see MainColumnsInput
    FigureWidths figureWidths;
    // The widths, twips, of the texts the marked totals show now (0: none), as markedTotalsPlaces
    // takes them: the lines' band's, then the bank band's.
    MarkedTotalsTexts mainTotalsTexts, bankTotalsTexts;
    int bankRowHeight0 = 240;         // msfgBank.RowHeight(0), for the day grid's chart band
    // msfgBank's frame (both sides), the extent of its scroll bars and the height of all its rows,
    // twips (scroll bar extent 0: unknown)
    int bankFrameWidth = 0;
    int bankScrollBarExtent = 0;
    int bankRowsHeight = 0;
    // The chart strip's texts, twips (0: unknown, the strip keeps its widths): their height, the
    // scale's two numbers and the caption at its widest.
    int chartTextHeight = 0;
    int chartMinWidth = 0, chartMaxWidth = 0, chartCaptionWidth = 0;
    // The narrowest chart box, twips, whose chart stays readable (0: unknown): the day grid gives
    // way to it.
    int chartReadableWidth = 0;
    // The lowest chart box, twips, whose chart stays readable (0: unknown): the lines grid above
    // gives up as much as half its height to it.
    int chartReadableHeight = 0;
    bool gridRightToLeft = true;      // columns run from the grid's right edge
};

struct LayoutResult {
    Placements controls;              // every control, placed (unplaced ones as they were)
    bool runClosingSteps = true;      // false only when a constrained layout was cut short
    bool fullLayout = false;          // the steps from the grid width on ran
    bool enableResizing = false;
    bool isFirstResize = true;
    bool restoreWindowState = false;  // a maximized window goes back to normal first
    std::optional<QRect> windowGeometry;   // moved into the allowed rectangle
    std::optional<int> windowHeight;       // first layout of a detail copy: half the screen
    bool vertScrollBarIsVisible = false;
    // The rows of buttons in the strip: the left-hand group's and the chain's, which wraps into
    // more rows where the strip is too narrow for it (the file modes' strip has two at least).
    int stripRows = 1;
    QVector<int> mainColWidths;       // empty when the layout did not reach the columns
    QVector<int> savedColWidths;
    // Bank grid: when bankCols > 0 it gets these FixedCols, Cols and widths.
    int bankFixedCols = 0;
    int bankCols = 0;
    QVector<int> bankColWidths;
    // Menus and windows.
    bool putAwayCoordinationControls = false;  // also: unload frmButton, hide mnuFindMatches
    bool enableIpusAndCloseMenus = false;      // mnuSetIpusLine and mnuClose enabled
    std::optional<QColor> stripColor;
    // Where the income and expense columns stand under the two bands (twips of the window), for
    // placing the marked totals again when their texts change; unset when the layout did not
    // reach the columns.
    std::optional<MarkedTotalsColumns> markedTotalsColumns;
};

LayoutResult computeMainLayout(const LayoutInput& in);

// The marked rows' income and expense totals and their count in one band of the coordination
// screen (the lines' file-name band, the bank's band), in twips of the band's parent: each total
// under its column (the column's left edge and width as the grid shows them), the count in the
// band left of both; all three as tall as the band, so that their text, centred, stands inside
// it, and none over another.
// A total whose text is wider than its column reaches further from the column's right edge, to
// the left, and the total that stands left of it moves over by as much: every figure whole.
struct MarkedTotalsPlaces {
    QRect in, out, count;
};
MarkedTotalsPlaces markedTotalsPlaces(const QRect& band, const MarkedTotalsColumns& columns,
                                      const MarkedTotalsTexts& texts = {});

// Reads the geometry (twips) and own visibility of every control of layoutControlNames found in
// the window by objectName.
Placements readPlacements(QWidget* window);

// Sets geometry (pixels = twips / 15, half to even) and visibility of each control by
// objectName; a control the window lacks is skipped.
void applyLayout(QWidget* window, const Placements& placements);

// applyLayout plus the rest of a result: window geometry, menu items, the strip's colour and,
// when given, the column widths of the two grids.
void applyLayoutResult(QWidget* window, const LayoutResult& r,
                       const GridColumnAccess* mainGrid = nullptr,
                       const std::function<void(int fixedCols, int cols)>& setBankShape = {},
                       const GridColumnAccess* bankGrid = nullptr);

int twipsToPixels(double twips);
inline int pixelsToTwips(int px) { return px * 15; }

} // namespace mainwindow
