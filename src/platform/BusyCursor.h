#pragma once
// Work that makes the user wait: while a BusyCursor lives, the application shows the busy
// cursor. With repaintNow the windows repaint at once (no user input is taken meanwhile), so
// what the work changed before it started (a status text, disabled buttons) shows while it runs.

namespace platform {

class BusyCursor {
public:
    explicit BusyCursor(bool repaintNow = false);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace platform
