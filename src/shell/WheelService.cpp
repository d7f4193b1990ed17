/*
 * Turns wheel events on one hooked window into page scrolls of its grids and moves of its chart's
 * scroll bar. The event filter packs buttons and modifiers into one number and offers the turn to
 * the handler, else to the window's own MouseWheel, else to the default one. The default copies
 * each grid under the pointer into a GridPage and leaves the arithmetic to plain functions on
 * numbers, whose empty result means that the position stays as it is. The filter does not consume
 * the event.
 */
#include "shell/WheelService.h"

#include "platform/FlexGrid.h"

#include <QMetaObject>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace shell::wheel {

std::optional<int> flexGridNewTopRow(const GridPage& grid, int rotation,
                                     const std::function<bool(int row)>& rowIsVisible)
{
    if (grid.row0HeightTwips <= 0 || grid.rows <= 0)
        return std::nullopt;
    // A grid 7200 twips high with rows of 240 gives a page of 30. With 20 rows it does not scroll;
    // with exactly 30 it goes on to the visibility test.
    int page = grid.heightTwips / grid.row0HeightTwips;
    if (page > grid.rows)
        return std::nullopt;
    // With topRow 5 and a page of 10, row 15 is asked for first; if it is hidden and row 14 is
    // visible, the page becomes 9.
    while (page >= 0 && !rowIsVisible(grid.topRow + page))
        --page;
    if (page < 0)
        return std::nullopt;
    // From topRow 5 with a page of 9, towards the user gives 14, or 11 when there are 12 rows; the
    // other way gives -4, raised to 1.
    if (rotation < 1)
        return std::min(grid.topRow + page, grid.rows - 1);
    return std::max(grid.topRow - page, 1);
}

std::optional<int> chartScrollValue(int value, int rotation, int minimum, int maximum)
{
    // A notch of 120 makes a step of 5; a turn of 60 gives 2.5, rounded to 2, and one of 12 gives
    // 0, which leaves the value unchanged.
    const int step = int(std::nearbyint(double(rotation) / 24.0));
    const int next = value - step;
    if (next < minimum || next > maximum)
        return std::nullopt;
    return next;
}

bool isPointInWindow(const QWidget* widget, int x, int y)
{
    if (!widget)
        return false;
    QRect r;
    if (widget->isWindow())
        r = widget->frameGeometry();
    else
        r = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    // Edges included, the right and bottom edge as a window rectangle has them (one past).
    return r.left() <= x && x <= r.left() + r.width() && r.top() <= y
           && y <= r.top() + r.height();
}

} // namespace shell::wheel
WheelService::WheelService(QObject* parent) : QObject(parent) {}

WheelService::~WheelService()
{
    WheelUnHook();
}

void WheelService::WheelHook(QWidget* window, Handler handler)
{
    // Unhooking first keeps one filter and one handler at a time; a null window therefore just
    // ends the earlier hook.
    WheelUnHook();
    if (!window)
        return;
    m_window = window;
    m_handler = std::move(handler);
    window->installEventFilter(this);
}

void WheelService::WheelUnHook()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    m_handler = nullptr;
}

bool WheelService::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Wheel)
        return false;
    auto* we = static_cast<QWheelEvent*>(event);
    const int rotation = we->angleDelta().y();
    if (rotation == 0)
        return false;   // a sideways wheel
    int keys = 0;
    const Qt::MouseButtons buttons = we->buttons();
    const Qt::KeyboardModifiers mods = we->modifiers();
    if (buttons & Qt::LeftButton)
        keys |= 1;
    if (buttons & Qt::RightButton)
        keys |= 2;
    if (mods & Qt::ShiftModifier)
        keys |= 4;
    if (mods & Qt::ControlModifier)
        keys |= 8;
    if (buttons & Qt::MiddleButton)
        keys |= 16;
    const QPoint global = we->globalPosition().toPoint();
    const int x = global.x();
    const int y = global.y();
    if (!shell::wheel::isPointInWindow(m_window, x, y))
        return false;
    if (m_handler) {
        m_handler(keys, rotation, x, y);
    } else if (m_window->metaObject()->indexOfMethod("MouseWheel(int,int,int,int)") >= 0) {
        QMetaObject::invokeMethod(m_window, "MouseWheel", Qt::DirectConnection, Q_ARG(int, keys),
                                  Q_ARG(int, rotation), Q_ARG(int, x), Q_ARG(int, y));
    } else {
        MouseWheel(m_window, keys, rotation, x, y);
    }
    return false;   // passed on, as before the hook
}

void WheelService::MouseWheel(QWidget* form, int keys, int rotation, int x, int y)
{
    if (!form)
        return;
    const auto grids = form->findChildren<platform::FlexGrid*>();
    for (platform::FlexGrid* grid : grids)
        if (grid->isVisible() && shell::wheel::isPointInWindow(grid, x, y))
            FlexGridScroll(grid, keys, rotation, x, y);
    auto* chart = form->findChild<QWidget*>(QStringLiteral("picChart"));
    auto* bar = form->findChild<QScrollBar*>(QStringLiteral("HScrollChart"));
    if (chart && bar && chart->isVisible() && shell::wheel::isPointInWindow(chart, x, y)) {
        if (auto next = shell::wheel::chartScrollValue(bar->value(), rotation, bar->minimum(),
                                                bar->maximum()))
            bar->setValue(*next);
    }
}

void WheelService::FlexGridScroll(platform::FlexGrid* grid, int, int rotation, int, int)
{
    if (!grid)
        return;
    shell::wheel::GridPage page;
    // Pixels become twips here, so that the height can be divided by the row height.
    page.heightTwips = grid->height() * platform::twipsPerPixel;
    page.row0HeightTwips = grid->rowHeight(0);
    page.rows = grid->rows();
    page.topRow = grid->topRow();
    const auto next = shell::wheel::flexGridNewTopRow(page, rotation,
                                               [grid](int r) { return grid->rowIsVisible(r); });
    if (next)
        grid->setTopRow(*next);
}
