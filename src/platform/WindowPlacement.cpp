#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

QRect fitOnScreen(const QRect& wanted, const QRect& available)
{
    if (available.isEmpty())
        return wanted;
    const int w = std::min(wanted.width(), available.width());
    const int h = std::min(wanted.height(), available.height());
    const int x = std::clamp(wanted.x(), available.left(), available.left() + available.width() - w);
    const int y = std::clamp(wanted.y(), available.top(), available.top() + available.height() - h);
    return {x, y, w, h};
}

QRect centredOver(const QSize& frameSize, const QRect& owner, const QRect& available)
{
    QRect r(QPoint(0, 0), frameSize);
    r.moveCenter(owner.center());
    return fitOnScreen(r, available);
}

int widthForTitle(const QWidget* window)
{
    // The window menu's icon and the minimise, maximise and close buttons of a usual title bar,
    // with the bar's padding.
    constexpr int titleBarRoom = 140;
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + titleBarRoom;
}

namespace {

// The frame's margins around a window's inside: the window's own once the window manager has
// framed it, else those of the owner, which the same window manager framed.
QMargins frameMargins(const QWidget* window, const QWidget* owner)
{
    const auto margins = [](const QWidget* w) {
        const QRect f = w->frameGeometry();
        const QRect g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    const QMargins own = margins(window);
    if (!own.isNull() || !owner || !owner->isVisible())
        return own;
    return margins(owner);
}

const char* const kPlaced = "dunmarPlaced";

class WindowPlacer : public QObject {
public:
    QPointer<QWidget> mainWindow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // Main windows (a second copy's too) are placed by their own layout.
        if (!window->isWindow() || window == mainWindow || qobject_cast<QMainWindow*>(window)
            || window->property(kPlaced).toBool())
            return false;
        switch (window->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool:
            break;
        default:
            return false;   // menus, tips, splash screens place themselves
        }
        window->setProperty(kPlaced, true);
        QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : mainWindow.data();
        placeOverOwner(window, owner && owner->isVisible() ? owner : nullptr);
        return false;
    }
};

WindowPlacer& placer()
{
    static WindowPlacer* p = [] {
        auto* w = new WindowPlacer;
        w->setParent(qApp);
        qApp->installEventFilter(w);
        return w;
    }();
    return *p;
}

} // namespace

void placeOverOwner(QWidget* window, const QWidget* owner)
{
    if (!window)
        return;
    const QScreen* screen = owner ? owner->screen() : window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QMargins m = frameMargins(window, owner);
    const QSize frame = window->size().grownBy(m);
    // A window its code moved keeps that place as far as the screen allows (QDialog's own
    // centring is not such a move); so does a window without a shown owner.
    const QRect wanted = window->testAttribute(Qt::WA_Moved) || !owner
                             ? QRect(window->pos(), frame)
                             : centredOver(frame, owner->frameGeometry(), available);
    const QRect fitted = fitOnScreen(wanted, available);
    if (fitted.size() != frame)
        window->resize(fitted.size().shrunkBy(m).expandedTo(window->minimumSize()));
    window->move(fitted.topLeft());
}

void placeWindowsOver(QWidget* mainWindow)
{
    if (qApp)
        placer().mainWindow = mainWindow;
}

} // namespace platform
