#pragma once
// Work that makes the user wait: while a BusyCursor lives, the application shows the busy
// cursor. With repaintNow the windows repaint at once (no user input is taken meanwhile), so
// what the work changed before it started (a status text, disabled buttons) shows while it runs.
//
// A message or question that such work shows holds a PromptCursor while it waits for the user:
// the pointer is the ordinary one over it, and busy again once it is answered.

namespace platform {

class BusyCursor {
public:
    explicit BusyCursor(bool repaintNow = false);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Lets the windows repaint now, without taking user input (a step of the work).
    static void repaint();
};

class PromptCursor {
public:
    PromptCursor();
    ~PromptCursor();
    PromptCursor(const PromptCursor&) = delete;
    PromptCursor& operator=(const PromptCursor&) = delete;

private:
    bool m_set = false;
};

} // namespace platform
