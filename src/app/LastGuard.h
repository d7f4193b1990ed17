#pragma once
// The program's last guard. Every procedure that reads or writes a user's file catches the
// failures of the database it can meet and says what they mean; one that still escapes (from
// an event, a timer, a slot, or a step of the start-up) reaches this guard instead of ending the
// process without a word: it says in Hebrew that the action could not be completed, and the
// process ends at once, writing nothing more (no shut-down step runs, nothing goes into the
// file or the settings) and closing its mailboxes.
#include <QApplication>

#include <exception>
#include <functional>

class frmMain;

namespace app {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // The window whose process the guard ends (its own way out, which closes the mailboxes).
    void guardWindow(frmMain& window) { m_window = &window; }
    // Runs a step outside the event loop (the start-up) under the guard.
    void runGuarded(const std::function<void()>& step);

    bool notify(QObject* receiver, QEvent* event) override;

    // The sentence the guard says for a failure that escaped (nullptr: not an exception of the
    // standard library).
    static QString escapedFailureText(const std::exception* e);

private:
    [[noreturn]] void endAfterEscape(const std::exception* e);
    frmMain* m_window = nullptr;
    bool m_ending = false;
};

} // namespace app
