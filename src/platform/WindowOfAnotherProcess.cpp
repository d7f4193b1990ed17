#include "platform/WindowOfAnotherProcess.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace platform {

namespace {
xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace

quint32 desktopWindowId(QWidget& window)
{
    if (!x11Connection() || !window.isWindow() || !window.windowHandle())
        return 0;
    return quint32(window.winId());
}

void prepareToBelongTo(QWidget& window)
{
    // A modal window of the window it belongs to: the window manager sends it the focus that the
    // other window would take. Modal to no window of this process, it blocks none of them.
    if (!window.isVisible())
        window.setWindowModality(Qt::WindowModal);
}

void belongTo(QWidget& window, quint32 owner)
{
    xcb_connection_t* c = x11Connection();
    if (c && owner != 0 && window.isVisible()) {
        // ICCCM's WM_TRANSIENT_FOR: the window manager keeps the window above its owner, raises
        // it with the owner, and gives it the owner's focus while it is modal. Showing a window
        // of the normal type removes the property, so it is set again after each show.
        const xcb_window_t id = xcb_window_t(window.winId());
        const xcb_window_t ownerId = owner;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &ownerId);
        xcb_flush(c);
    }
    // The request to be the active window goes out once the window is mapped.
    window.raise();
    window.activateWindow();
}

} // namespace platform
