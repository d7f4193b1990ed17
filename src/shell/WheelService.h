#pragma once
// The mouse wheel of the main window. The grids leave wheel events to their parents; what reaches
// the hooked window (a grid, a label, an empty area: anything that does not scroll by itself)
// becomes a call of the window's MouseWheel(keys, rotation, x, y) while the pointer is inside
// the window. The default MouseWheel scrolls the grid under the pointer by a page and moves the
// balance chart's scroll bar (`HScrollChart`) when the pointer is over the chart (`picChart`).
//
// rotation is the signed wheel delta: +120 per notch turned away from the user, -120 towards the
// user. x and y are the pointer's screen coordinates. keys: 1 left button, 2 right button,
// 4 Shift, 8 Ctrl, 16 middle button.
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace platform {
class FlexGrid;
}

namespace shell::wheel {

// What the page scroll of a grid needs to know.
struct GridPage {
    int heightTwips = 0;        // the grid's height
    int row0HeightTwips = 0;    // the height of row 0
    int rows = 0;               // Rows
    int topRow = 0;             // TopRow
};

// The grid's new TopRow for one wheel turn, or nothing when the grid does not scroll (all rows
// fit, or no row of the page is visible). The page is the number of rows of row 0's height that
// fit, less the rows at its end that are not visible; towards the user (rotation < 1) the top
// moves down a page, at most to the last row; away from the user it moves up, at least to row 1.
std::optional<int> flexGridNewTopRow(const GridPage& grid, int rotation,
                                     const std::function<bool(int row)>& rowIsVisible);

// The chart scroll bar's new value: value - rotation / 24 (rounded half to even), or nothing
// when that lies outside [minimum, maximum].
std::optional<int> chartScrollValue(int value, int rotation, int minimum, int maximum);

// True when the screen point lies inside the widget's screen rectangle, edges included (a window
// with its frame).
bool isPointInWindow(const QWidget* widget, int x, int y);

} // namespace shell::wheel
class WheelService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int keys, int rotation, int x, int y)>;

    explicit WheelService(QObject* parent = nullptr);
    ~WheelService() override;

    // True inside a development environment; this program has none, so always false.
    static bool isInIDE() { return false; }

    // Hooks the window's wheel. handler: what MouseWheel does; without one the window's own
    // slot or Q_INVOKABLE MouseWheel(int, int, int, int) is called when it has one, else the
    // default MouseWheel below. Hooking another window unhooks the first.
    void WheelHook(QWidget* window, Handler handler = {});
    void WheelUnHook();
    QWidget* hookedWindow() const { return m_window; }

    // The default MouseWheel of a window: page-scrolls each visible grid under the pointer, then
    // moves the chart scroll bar when the pointer is over the chart.
    static void MouseWheel(QWidget* form, int keys, int rotation, int x, int y);
    // Scrolls the grid by a page (keys, x and y are not used).
    static void FlexGridScroll(platform::FlexGrid* grid, int keys, int rotation, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
};
