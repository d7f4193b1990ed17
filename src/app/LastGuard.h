#pragma once
// The program's last guard. Every procedure that reads or writes a user's file catches the
// failures of the database it can meet and says what they mean; one that still escapes (from
// an event, a timer, a slot, or a step of the start-up) reaches this guard instead of ending the
// process without a word: it says in Hebrew that the action could not be completed, and the
// process ends at once, writing nothing more (no shut-down step runs, nothing goes into the
// file or the settings) and closing its mailboxes.
// The user's work stops before the message shows: no statement on a user's file runs any more,
// and while the message is up nothing of the main window runs (no event reaches its widgets,
// timers and services but what draws them), so that no handler of a cell, a timer or a word of
// another program acts behind the message. A termination signal then ends the process at once.
#include <QApplication>

#include <QList>
#include <QPointer>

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
    // An object of the window that goes on while the guard's message is shown (the test hooks,
    // which act for the user, and answer the message).
    void keepRunningWhileEnding(QObject* object);

    bool notify(QObject* receiver, QEvent* event) override;

    // The sentence the guard says for a failure that escaped (nullptr: not an exception of the
    // standard library).
    static QString escapedFailureText(const std::exception* e);

private:
    [[noreturn]] void endAfterEscape(const std::exception* e);
    // Stops the user's work before the message: the statements on users' files, and a
    // termination signal's orderly shut-down.
    void stopUserWork();
    [[noreturn]] void endNow();
    // While the message is shown: the event is kept from its receiver, an object of the main
    // window, as it is not one that only draws it.
    bool heldWhileEnding(QObject* receiver, const QEvent* event) const;

    frmMain* m_window = nullptr;
    bool m_ending = false;
    QList<QPointer<QObject>> m_keptRunning;
};

} // namespace app
