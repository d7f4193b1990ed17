#pragma once
// The windows of a plain desktop as its X server holds them, read from outside the program over a
// connection of the test's own: which windows the window manager manages, whether one is mapped,
// and a picture of what the screen shows of it. Each read takes a few milliseconds (no program is
// started for it), so that a window can be pictured from the moment it is mapped, again and again.
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <initializer_list>

struct xcb_connection_t;

namespace testsupport {

class DesktopWindows {
public:
    // Connects to that display (":N").
    explicit DesktopWindows(const QString& display);
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows&) = delete;
    DesktopWindows& operator=(const DesktopWindows&) = delete;

    bool connected() const { return m_connection != nullptr; }
    // The window of that title and of the normal type (not a dialog, menu or tool) that the
    // window manager manages now; 0 when there is none.
    std::uint32_t managedNormalWindow(const QString& title);
    // The window of that title whose type is that one ("_NET_WM_WINDOW_TYPE_DIALOG" ...) that the
    // window manager manages now; 0 when there is none.
    std::uint32_t managedWindowOfType(const QString& title, const char* type);
    // Whether the keyboard's focus is in the window (on it or on a window inside it).
    bool hasFocus(std::uint32_t window);
    // Presses and releases the key that bears that key symbol (0xff1b: Escape) as the keyboard
    // does, through the X server's test extension: the focused window gets it as a key of the
    // user's. Returns once the server has taken both; false when it lacks the extension or the
    // key.
    bool pressKey(std::uint32_t keysym);
    // Mapped, its frame too: the screen shows it.
    bool isViewable(std::uint32_t window);
    // The window's own area (its frame left out) as the screen shows it now; a null image when the
    // window is not viewable or is gone.
    QImage picture(std::uint32_t window);
    // The window's picture as above, unless another window of the screen stands over part of its
    // own area (what the screen shows there is that window's): a window the window manager has just
    // mapped may stand below others until it raises it. Then a null image, and covered set. The
    // server holds every other client meanwhile, so that the window is pictured as it stood when
    // found uncovered (a window may be restacked between two requests).
    QImage pictureUncovered(std::uint32_t window, bool* covered);
    // The whole screen as it is now.
    QImage screen() { return picture(m_root); }
    // The size of the window's own area now (its frame left out); empty when it is gone.
    QSize size(std::uint32_t window);
    // Asks the window manager to make the window active, as its program does (byUser false) or
    // as the user does through the desktop (a task bar, a click on it), and returns once the
    // window manager has handled the request; false when it could not be sent or answered.
    bool activate(std::uint32_t window, bool byUser);
    // Asks the window manager, as the user does (a drag of its frame), to maximise the window (or
    // make it normal again), or to give its own area that size; returns once it has handled the
    // request (false when it could not be sent or answered). The window may take a size other
    // than the one asked for (the window manager keeps it no smaller than the window allows).
    bool maximise(std::uint32_t window, bool on = true);
    bool resize(std::uint32_t window, const QSize& size);

private:
    // The window of that title whose own type (the first it names) is that atom, among the ones
    // the window manager manages now; 0 when there is none.
    std::uint32_t managedWindow(const QString& title, std::uint32_t type);
    bool coveredByAnother(std::uint32_t window);
    // The key code of that key symbol in the server's keyboard map; 0 when no key bears it.
    std::uint8_t keyCodeOf(std::uint32_t keysym);
    std::uint32_t atom(const char* name);
    void tellManager(std::uint32_t about, std::uint32_t what, std::initializer_list<std::uint32_t> data);
    bool requestsHandled();
    QByteArray property(std::uint32_t window, std::uint32_t name, std::uint32_t type);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    // The names a look at the managed windows reads, asked of the server once.
    std::uint32_t m_clientList = 0, m_name = 0, m_utf8 = 0, m_type = 0, m_normal = 0;
};

} // namespace testsupport
