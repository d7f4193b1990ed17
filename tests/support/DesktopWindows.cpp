/*
 * Talks to the X server and the window manager over one xcb connection, opened by the constructor
 * and closed by the destructor. Reads send a request and wait for its reply, and a missing reply
 * (a window gone meanwhile, say) becomes 0, false or an empty value. Changes to a window go as
 * client messages through tellManager(), after which requestsHandled() waits until the manager has
 * dealt with them. Window ids and atoms are kept as plain 32-bit numbers, so the header needs no
 * xcb include.
 */
#include "support/DesktopWindows.h"

#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QRect>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace testsupport {

namespace {
// An answer of the X server, freed as xcb asks.
template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

// xcb allocates replies with malloc, so free() must release them. A null reply is fine: unique_ptr
// doesn't call its deleter then.
template <typename T>
XReply<T> owned(T* reply)
{
    return XReply<T>(reply, &std::free);
}
} // namespace

DesktopWindows::DesktopWindows(const QString& display)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    // xcb_connect never returns null, so failure shows only here, and even a failed connection has
    // to be disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    // The display text may name a screen (":5.1" gives 1). Stepping the iterator that far reaches
    // it; rem falls to 0 when the server has fewer screens.
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screen.rem; ++i)
        xcb_screen_next(&screen);
    if (!screen.rem) {
        xcb_disconnect(c);
        return;
    }
    // Set only now that both checks have passed, since a null m_connection is how the other
    // methods know there is no display. It must come before the atom() calls, which use it.
    m_connection = c;
    m_root = screen.data->root;
    m_clientList = atom("_NET_CLIENT_LIST");
    m_name = atom("_NET_WM_NAME");
    m_utf8 = atom("UTF8_STRING");
    m_type = atom("_NET_WM_WINDOW_TYPE");
    m_normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
}

DesktopWindows::~DesktopWindows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t DesktopWindows::atom(const char* name)
{
    // The 0 asks the server to create a name it doesn't know yet, so XCB_ATOM_NONE comes back only
    // when the request itself failed.
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray DesktopWindows::property(std::uint32_t window, std::uint32_t name, std::uint32_t type)
{
    // The length limit counts units of four bytes: 1 << 16 of them is 262,144 bytes, and a longer
    // value is cut there. A property held under another type than the one asked for comes back
    // without its value, so it reads as empty, like a missing one.
    const auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1 << 16), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::uint32_t DesktopWindows::managedNormalWindow(const QString& title)
{
    return managedWindow(title, m_normal);
}

std::uint32_t DesktopWindows::managedWindowOfType(const QString& title, const char* type)
{
    // atom() needs a connection, so the check comes before it rather than being left to
    // managedWindow().
    return m_connection ? managedWindow(title, atom(type)) : 0;
}

std::uint32_t DesktopWindows::managedWindow(const QString& title, std::uint32_t type)
{
    if (!m_connection)
        return 0;
    // The list is an array of 32-bit window ids: 12 bytes are three windows. A window closed since
    // the list was read has no type any more and is passed over.
    const QByteArray clients = property(m_root, m_clientList, XCB_ATOM_WINDOW);
    const auto* ids = reinterpret_cast<const std::uint32_t*>(clients.constData());
    for (qsizetype i = 0; i < clients.size() / qsizetype(sizeof(std::uint32_t)); ++i) {
        // The first type is the window's, the others fall-backs.
        const QByteArray types = property(ids[i], m_type, XCB_ATOM_ATOM);
        if (types.size() < qsizetype(sizeof(std::uint32_t))
            || *reinterpret_cast<const std::uint32_t*>(types.constData()) != type)
            continue;
        if (QString::fromUtf8(property(ids[i], m_name, m_utf8)) == title)
            return ids[i];
    }
    return 0;
}

bool DesktopWindows::hasFocus(std::uint32_t window)
{
    if (!m_connection || !window)
        return false;
    const auto focus = owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    if (!focus)
        return false;
    // The focus often sits on an inner window, so the walk goes from it up through the parents
    // until it meets the window asked about. No focus, or focus on the root, ends it at once.
    for (xcb_window_t at = focus->focus; at != XCB_NONE && at != m_root;) {
        if (at == window)
            return true;
        const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, at), nullptr));
        if (!tree)
            return false;
        at = tree->parent;
    }
    return false;
}

std::uint8_t DesktopWindows::keyCodeOf(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Key codes lie between 8 and 255, so the count is at most 248 and fits the one byte the
    // request has for it.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto map = owned(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!map || map->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    // The map is one flat list with the same number of symbols for each key. With 7 a key and a
    // lowest code of 8, index 15 belongs to key 8 + 15 / 7 = 10. A match in any of a key's columns
    // counts.
    for (int i = 0; i < length; ++i)
        if (syms[i] == keysym)
            return std::uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
    return 0;
}

bool DesktopWindows::pressKey(std::uint32_t keysym)
{
    if (!m_connection)
        return false;
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_connection, &xcb_test_id);
    const std::uint8_t code = test && test->present ? keyCodeOf(keysym) : 0;
    if (!code)
        return false;
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Without the release the server would hold the key down and go on repeating it.
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A request answered after them: the server has taken both.
    return owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)) != nullptr;
}

bool DesktopWindows::isViewable(std::uint32_t window)
{
    if (!m_connection || !window)
        return false;
    const auto reply = owned(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QImage DesktopWindows::picture(std::uint32_t window)
{
    if (!isViewable(window))
        return {};
    const auto size = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // Only this depth fits the pixel layout assumed below; another gives a null image instead of
    // wrong colours.
    if (!size || size->depth != 24)
        return {};
    const auto image = owned(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, size->width, size->height, ~0u),
        nullptr));
    if (!image)
        return {};
    // Four bytes a pixel, blue first, rows unpadded: the depth of 24 as an X server of this
    // machine's byte order keeps it.
    const int length = xcb_get_image_data_length(image.get());
    // A 100 by 50 window must give exactly 20,000 bytes. Any other length means a different
    // layout, and QImage would read the rows wrongly.
    if (length != size->width * size->height * 4)
        return {};
    // This QImage only points into the reply's memory, which is freed on return; copy() gives the
    // caller pixels of its own.
    return QImage(xcb_get_image_data(image.get()), size->width, size->height, size->width * 4,
                  QImage::Format_RGB32)
        .copy();
}

QImage DesktopWindows::pictureUncovered(std::uint32_t window, bool* covered)
{
    *covered = false;
    if (!m_connection)
        return {};
    // The check and the picture must both fall inside the grab, or the stacking could change
    // between them.
    xcb_grab_server(m_connection);
    *covered = coveredByAnother(window);
    QImage seen = *covered ? QImage() : picture(window);
    xcb_ungrab_server(m_connection);
    // Nothing after the ungrab waits for an answer, so without the flush it could stay in xcb's
    // buffer and leave all other clients held.
    xcb_flush(m_connection);
    return seen;
}

bool DesktopWindows::coveredByAnother(std::uint32_t window)
{
    if (!m_connection || !window)
        return false;
    // The window's area on the screen, and the child of the root that holds it (its frame).
    const auto size = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The geometry's own x and y count from the parent, which may be the frame; translating the
    // corner 0, 0 gives its place on the root.
    const auto at = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!size || !at)
        return false;
    const QRect area(at->dst_x, at->dst_y, size->width, size->height);
    xcb_window_t top = window;
    // Climbs until the parent is the root. A window without a frame is itself that child, and top
    // stays as it is.
    for (;;) {
        const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, top), nullptr));
        if (!tree)
            return false;
        if (tree->parent == m_root)
            break;
        top = tree->parent;
    }
    // The root's children from the bottom up: those above the frame that the screen shows.
    const auto roots = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!roots)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(roots.get());
    const int count = xcb_query_tree_children_length(roots.get());
    bool above = false;
    for (int i = 0; i < count; ++i) {
        if (children[i] == top) {
            above = true;
            continue;
        }
        if (!above || !isViewable(children[i]))
            continue;
        const auto other = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
        // A child of the root has its place in screen coordinates already, counted from the
        // outside of its border. Width and height leave the border out: 100 wide with a border of
        // 2 covers 104.
        if (other && area.intersects(QRect(other->x, other->y, other->width + 2 * other->border_width,
                                           other->height + 2 * other->border_width)))
            return true;
    }
    return false;
}

QSize DesktopWindows::size(std::uint32_t window)
{
    if (!m_connection || !window)
        return {};
    const auto reply = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return reply ? QSize(reply->width, reply->height) : QSize();
}

// The message has room for five values, so data may hold no more; those not given stay 0. It goes
// to the root with the substructure masks, which is where a window manager listens. It is only
// queued here: requestsHandled() sends it off.
void DesktopWindows::tellManager(std::uint32_t about, std::uint32_t what, std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = about;
    e.type = what;
    int i = 0;
    for (std::uint32_t d : data)
        e.data.data32[i++] = d;
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

// The window manager handles its requests in order: once it has answered a later one (the frame
// a window of our own would get, which it writes on that window), it has handled those before.
bool DesktopWindows::requestsHandled()
{
    xcb_connection_t* c = m_connection;
    const xcb_window_t probe = xcb_generate_id(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Never mapped, so it doesn't appear on the screen. A fresh window each time matters: an
    // answer left on an old one would pass for the new one.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    tellManager(probe, atom("_NET_REQUEST_FRAME_EXTENTS"), {0});
    xcb_flush(c);
    const QDeadlineTimer limit(testWaitLimit());
    bool handled = false;
    for (;;) {
        // Each look is a round trip to the server, repeated every 10 ms until the property appears
        // or the time is up.
        handled = !property(probe, extents, XCB_ATOM_CARDINAL).isEmpty();
        if (handled || limit.hasExpired())
            break;
        QThread::msleep(10);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return handled;
}

bool DesktopWindows::activate(std::uint32_t window, bool byUser)
{
    // 1: from the program, 2: from the user
    tellManager(window, atom("_NET_ACTIVE_WINDOW"), {byUser ? 2u : 1u, XCB_CURRENT_TIME});
    return requestsHandled();
}

bool DesktopWindows::maximise(std::uint32_t window, bool on)
{
    constexpr std::uint32_t fromUser = 2;
    // First value 1 adds the states and 0 removes them. Both directions go in one request, so the
    // window isn't left maximised in only one.
    tellManager(window, atom("_NET_WM_STATE"),
                {on ? 1u : 0u, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"), fromUser});
    return requestsHandled();
}

bool DesktopWindows::resize(std::uint32_t window, const QSize& size)
{
    // The width and height given (flags 1 << 10 and 1 << 11), from the user (2 << 12), the
    // window's gravity kept.
    const std::uint32_t flags = (1u << 10) | (1u << 11) | (2u << 12);
    // The flags come to 0x2c00. The bits for x and y (8 and 9) are not set, so the two zeros after
    // the flags don't move the window.
    tellManager(window, atom("_NET_MOVERESIZE_WINDOW"),
                {flags, 0, 0, std::uint32_t(size.width()), std::uint32_t(size.height())});
    return requestsHandled();
}

} // namespace testsupport
