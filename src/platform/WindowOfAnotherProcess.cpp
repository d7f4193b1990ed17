#include "platform/WindowOfAnotherProcess.h"

#include "platform/X11Connection.h"

#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace platform {

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_NONE);
    std::free(r);
    return a;
}
} // namespace

quint32 desktopWindowId(QWidget& window)
{
    if (!x11Connection() || !window.isWindow() || !window.windowHandle())
        return 0;
    return quint32(window.winId());
}

void belongTo(QWidget& window, quint32 owner)
{
    xcb_connection_t* c = x11Connection();
    if (c && owner != 0 && window.isVisible()) {
        const xcb_window_t id = xcb_window_t(window.winId());
        // ICCCM's WM_TRANSIENT_FOR: the window manager keeps the window above its owner and
        // raises it with the owner. Showing a window of the normal type removes the property.
        const xcb_window_t ownerId = owner;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &ownerId);
        // Modal to its owner (the desktop standard's _NET_WM_STATE_MODAL, asked of the window
        // manager since the window is mapped): the focus the owner would take comes to it.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = id;
        e.type = atom(c, "_NET_WM_STATE");
        e.data.data32[0] = 1;   // add
        e.data.data32[1] = atom(c, "_NET_WM_STATE_MODAL");
        e.data.data32[3] = 1;   // from an application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c);
    }
    // The request to be the active window goes out once the window is mapped.
    window.raise();
    window.activateWindow();
}

} // namespace platform
