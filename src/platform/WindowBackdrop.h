#pragma once
// What an X11 desktop shows of a window from the moment it is mapped until the program has drawn
// it there. The X server fills a newly mapped window with the window's background, which the
// toolkit leaves unset: without one, the window shows whatever the screen held beneath it (with
// the window manager's frame around it) until the program's first drawing reaches the display,
// a second and more on a busy machine. With a picture of the window as its background, the
// window's first frame on the screen is that picture, however late the program draws.
class QImage;
class QWidget;

namespace platform {

// Gives the native window of `window` (created here when it has none yet) that picture as its
// background: the picture of the whole window, in device pixels. True when set; false on a
// desktop that is not X11 or for a picture of another size, where nothing changes.
bool setWindowBackdrop(QWidget* window, const QImage& picture);
// The window's background unset again, as the toolkit keeps it: a picture of what the window
// showed once must not come back when part of it is uncovered later.
void clearWindowBackdrop(QWidget* window);

} // namespace platform
