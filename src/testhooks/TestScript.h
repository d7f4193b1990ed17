#pragma once
// For tests only: hooks that let a test run the program as a separate process, offscreen, and act
// in any of its windows as a user does. Without their environment variables they do nothing.
//
//   DUNMAR_TODAY=YYYY-MM-DD  the program's clock starts on that day (today and the target date
//                            follow from it)
//   DUNMAR_MESSAGE_LOG=path  message boxes and prompts are not shown: each appends
//                            "<pid>\t<title>\t<text>" to the file and takes the queued answer
//                            (see "answer"), else the default one
//   DUNMAR_TEST_SCRIPT=path  the process performs the actions of its role from that file, one
//                            after the other, each as soon as it can
//
// A script line is "<role>: <action> [argument]"; the role is "first" for the repair run and
// "second" for a second copy (the command line starts with "new"). Lines of the other role, empty
// lines and lines starting with "#" are skipped. Actions:
//   stay             (first role) the repair run does not end after the load: the window stays
//                    open as the main window until one of its own ways out (Close, the "close"
//                    word, the shut-down)
//   open <path>      accept the open-file dialog with that file (waits for the dialog)
//   dump <path>      write what the main window shows: the process id, the label, the visible
//                    buttons of the OK row, the window's size when it was first shown and now
//                    (pixels), the grid's width and column widths (twips), the screen's width
//                    (pixels) and the lines of the grid: kind, date, detail, income, expense,
//                    and the back colours of the income and expense cells as #rrggbb (waits
//                    until the window is shown and loaded and the column-width timer has run
//                    once since)
//   grid <name> <path>  write the grid with that objectName as shown: the line "widths" and each
//                    column's width in twips, then one line per row that is not hidden: its
//                    cells, then the back colour of its first data column as #rrggbb, all
//                    separated by tabs
//   text <name> <path>  write the text of the label, button or line edit with that objectName
//                    (of a list: its items, one a line)
//   page <name> <path>  write the HTML of the current document of that web view
//   waitpage <name> <text>  wait until the current document of that web view holds the text
//   js <name> <script>  run a script in the current document of that web view (a click on a
//                    link there is a user's click); done when the script has run and the
//                    "javascript:" links it clicked have run theirs (the browser runs such a
//                    link's script after the click, as a task of its own), or when a modal
//                    dialog it opens is shown. A script that fails (finds no element or link to
//                    act on, so that it reads a property of nothing) or that does not parse is
//                    refused, with the page's own words for the fault
//   browse <name> <path>  load the page file at path into the main window's web view with that
//                    objectName and show it: a page from outside the program, such as one with
//                    day links (waits until the program has made the view)
//   click <name>     click the button, check box, option button or task-pane button (a drawn
//                    button that raises Click()) with that objectName
//   menu <name>      choose the menu item with that objectName, as a click on it does
//   focus <name>     give that widget the focus (type and key then act there); a web view
//                    gives it to its page, as a click in the page does
//   cell <col> <row> make a cell of the grid current, as a click on it does, and give the grid
//                    the focus; <col> is a column name (kind, date, confirm, detail, in, out,
//                    type) or number, <row> a row number or the detail text shown in the row
//   dblclick <grid> <row>  double-click that row (a number, or "current": the current cell's) of
//                    the grid with that objectName, in the current column
//   dblclick <field> double-click the text field with that objectName (an amount field opens
//                    the calculator), once it can take input
//   mark <grid> <row>  click the mark cell of a row of the grid with that objectName (msfgMain,
//                    msfgBank), pressing and releasing the mouse there; <row> a row number or
//                    the detail text shown in the row
//   select <row> <row>  select the whole lines of the grid from the first row to the second
//                    (row numbers), as a drag over them does; the first becomes current
//   type <text>      type the text as a user does, one key press per character, into the
//                    widget that has the focus (on the grid the first character opens the
//                    cell's editor, the others go to the editor)
//   key <key>        press one key, named as in a key sequence (Return, Tab, Shift+Tab, Esc,
//                    Up, F2 ...), in the widget that has the focus (Esc in the main window also
//                    while its file loads)
//   close <name>     close the visible window with that objectName or title as the window
//                    manager does (its title bar's close button, Alt+F4): the window may refuse
//   answer <yes|no|ok|cancel|retry|abort|ignore> [text]
//                    the answer of the next message box or input prompt (with its text for a
//                    prompt; without one the prompt keeps the text it offered); for the
//                    reset-line prompt "answer ok <date>" gives that date, "answer ok" the first
//                    line and "answer cancel" closes it (with only the message log: the first line)
//   word <text>      write a command word into the main window's txtMessage, as another
//                    program does
//   window <name or title>  wait until such a window is visible
//   loaded           wait until the main window's file is loaded and its grid filled: the
//                    window shown, no load or refresh under way, and the start-up ended (what a
//                    user sees before acting on the file; a window's title shows earlier)
//   gone <name or title>  wait until no such window, nor widget of that name, is visible
//   screen <path>    write the screen as the user sees it to path as PNG: the main window, then
//                    the other visible windows over it, each where it stands (as transparent
//                    as it is shown)
//   screens <ms> <name or title> <prefix>  write the screen as "screen" does to prefix-000.png,
//                    prefix-001.png ... every ms milliseconds (or as soon after as the program
//                    lets the script act) until such a window is in sight (visible, not
//                    transparent and on the screens), then once more
//   place <name or title> <path>  wait until such a window is visible and write where it stands:
//                    the lines "window", "main" (the main window) and "screen" (the screen's free
//                    area), each followed by x, y, width and height in pixels (the frames'),
//                    separated by tabs
//   shot <name or title> <path>  wait until such a window is visible and write a picture of it
//                    as it is drawn now (PNG)
//   geometry <name> <path>  write where the visible widget with that objectName stands in its
//                    window: the lines "window" (the window's inside, from 0,0), "widget" and
//                    "global" (the widget on the screen), for a label a line "text" (where its
//                    one-line text is drawn, whole, in its own font), for a chart box also
//                    "plot" (the chart's plot) and "figure<N>" (each figure of its value axis,
//                    as wide as its text), and for a grid a line "row<N>" for each of its rows
//                    as drawn and the lines of its cells' texts, for a list the lines
//                    "drawn<N>" (what entry N draws, after one tab), each followed by x, y, width
//                    and height in pixels, separated by tabs
//   tip <name> <place> <path>  ask the visible grid or list with that objectName for the tooltip
//                    over a place (a grid's cell "R,C" or "current", a list's entry number) and write the
//                    tooltip's text (empty when none shows)
//   chart <name> <path>  wait until the chart box with that objectName shows a chart, drawn
//                    whole (not growing), then write its geometry as geometry does
//   waitfile <path>  wait until that file exists
//   hold <gate>      work that passes that gate waits there until "release <gate>" (or until
//                    the script stops); the gate "matches" is the match search's passes, run
//                    while the wait window shows; the gate "matchpage" the load of the page of
//                    its proposals into the matches window; the gate "lines" is the load's
//                    read of the lines of a large file, where it reports the share read (the
//                    window stays alive there, and a way out of the run still ends it)
//   release <gate>   lets the work held at that gate go on
//   property <name> <property> <value>  wait until the visible widget with that objectName has
//                    that property, and its text is the value (the rest of the line)
//   wait <ms>        wait that many milliseconds
//   reload           load the open file again, as the refresh does
//   fail <code>      a failure of the database with that SQLite result code is thrown from an
//                    event, as a statement whose failure no procedure catches would throw it
//   printto <path>   the next print of a report page writes a landscape PDF to that path
//                    instead of showing the print preview
// A <name> (of a widget, grid, field, web view or menu item: grid, text, page, waitpage, js,
// browse, click, menu, focus, dblclick, mark, geometry, tip, chart, property, gone) is its
// objectName, looked up in every window the action reaches (see below), or "WINDOW/NAME": the
// one inside the visible top-level window whose objectName is WINDOW, e.g.
// "click frmBankReportMain/cmdAdd". Only visible widgets in visible windows hold a name (for
// browse, a view shown or not; a window holds its own name); a widget held in a dialog that
// another window made is in the dialog's window only. A name that two windows hold, or two
// visible widgets of one window, is refused at once, naming the windows ("script: cannot click
// cmdAdd: refused ("cmdAdd" is held in 2 windows, "frmMain" and "frmBankReportMain": name the
// window, as WINDOW/cmdAdd)"): which one the action took would depend on the order of the
// windows. Within one window a name is the program's to keep single, so it is refused there too;
// "gone" waits until none holds it. An unknown WINDOW is waited for, as a missing widget is.
// The <name or title> of window, gone, place, shot and screens is a window's own.
// What the program shows is read (dump, grid, text, page, geometry, tip, chart) only once the
// window it stands in has settled: no load, reload or queued refresh of it under way, a page
// not loading (see shell/Settling.h), and the program has handled the last act (what it
// queued has run, a dialog it closed has returned to its caller); a read waits for that as for
// its widget.
// An act (click, menu, focus, type, key, word, cell, dblclick, mark, select, reload, fail,
// browse) starts once the act before it has been handled: returned, or waiting for the user in a
// modal dialog it opened, or at a held gate.
// While a modal dialog is shown, click, menu, focus, type and key act only in it; a widget must be
// visible (and enabled to be clicked or focused), a menu item visible and enabled in menus that
// are, or the action waits. An action that cannot be done within 10 s, or DUNMAR_SCRIPT_LIMIT_MS (at once for an unknown
// action or a malformed one) writes "script: cannot <action>" to standard error and to the
// message log, and the script stops.
#include "platform/Lifetime.h"
#include "testhooks/ScriptWindows.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <functional>

class frmMain;
class QWebEnginePage;
class QWidget;

namespace testhooks {

class TestScript : public QObject {
    Q_OBJECT
public:
    // Starts the hooks named by the environment for this window (the clock and the script);
    // does nothing without the variables. Returns the script started, or nullptr.
    static TestScript* startFromEnvironment(frmMain& window, const QStringList& arguments);

    TestScript(frmMain& window, const QStringList& actions);

    // True once every action is done (the last act started) or the script has stopped.
    bool finished() const { return m_actions.isEmpty() && m_actsPosted == 0; }

private:
    enum class Step { Done, Wait, Refused };
    // One line's action: its verb, its argument, and the argument's first word and the rest.
    struct Action {
        QString verb, arg, first, rest;
    };
    // What an action does, tried at each tick until it is done or refused.
    using Verb = Step (TestScript::*)(const Action&);

    void tick();
    // The action's verb, looked up in the table of verbs; an unknown one is refused.
    Step tryAction(const QString& verb, const QString& arg);

    // What the program shows, written to files: dump, grid, text, geometry, chart, place, shot, screen,
    // screens; property waits for what a widget shows.
    Step dumpWindow(const Action& a);
    Step dumpGrid(const Action& a);
    Step dumpText(const Action& a);
    Step writeGeometry(const Action& a);
    Step writeChartGeometry(const Action& a);
    Step writePlace(const Action& a);
    Step writeShot(const Action& a);
    Step writeToolTip(const Action& a);
    Step writeScreen(const Action& a);
    Step writeScreens(const Action& a);
    Step waitForProperty(const Action& a);
    // A user's acts: click, menu, focus, type and key, close, open, answer, word.
    Step clickWidget(const Action& a);
    Step chooseMenuItem(const Action& a);
    Step giveFocus(const Action& a);
    Step pressKeys(const Action& a);
    Step closeWindow(const Action& a);
    Step acceptFileDialog(const Action& a);
    Step answerNextMessage(const Action& a);
    Step writeCommandWord(const Action& a);
    // The main grid's cells and lines: cell, dblclick, mark, select.
    Step makeCellCurrent(const Action& a);
    Step doubleClick(const Action& a);
    Step clickMark(const Action& a);
    Step selectLines(const Action& a);
    // Waits and the run's own controls: window, loaded, gone, waitfile, wait, hold and release,
    // reload, fail, printto.
    Step waitForWindow(const Action& a);
    Step waitForLoad(const Action& a);
    Step waitUntilGone(const Action& a);
    Step waitForFile(const Action& a);
    Step waitMs(const Action& a);
    Step holdOrReleaseGate(const Action& a);
    Step reloadFile(const Action& a);
    Step throwDbFailure(const Action& a);
    Step printNextTo(const Action& a);
    // Web views: browse; page, js and waitpage.
    Step browsePage(const Action& a);
    Step tryWebAction(const Action& a);
    // js: runs the script; then, until every link it clicked has run its script, asks the page.
    void runScriptInPage(QWebEnginePage* page, const QString& script);
    void askWhetherLinksRan();

    bool ready() const;
    // What the main window still waits for before acts may reach it: empty once ready().
    QString notReadyReason() const;
    // A wait, with what it waits for: said when the action gives up.
    Step waitFor(const QString& what) const;
    Step waitForWidget(const QString& name) const;
    // A refusal, with why: said when the script stops.
    Step refuse(const QString& why) const;
    // The widget a name of the script finds for that use (script::findWidget); when it finds none,
    // otherwise is the step to return: the refusal of a name that more than one holds, else a
    // wait for it (also set when the widget found is not of the kind the caller needs).
    QWidget* widgetNamed(const QString& name, script::Use use, Step& otherwise) const;
    // The widget of kind W that the action's first word names, for a read written to the file
    // its rest names, once its window has settled (settled()); else nullptr, and otherwise is the
    // step to return: refused without a file, the refusal of widgetNamed, else a wait.
    template <typename W>
    W* widgetToRead(const Action& a, Step& otherwise) const;
    // A wait for ready() and for no modal dialog.
    Step waitForReady() const;
    // What the window of widget shows may be read: no load, reload or queued refresh of it is
    // under way (the main grid: also loaded, and the start-up ended).
    bool settled(const QWidget& widget) const;
    // An act is still being handled: the next act waits for it.
    bool actUnderWay() const;
    // Runs what the action does from the event loop, after this tick: a modal dialog it opens
    // then leaves the script running.
    void post(std::function<void()> act);
    void stop(const QString& action);
    bool eventFilter(QObject* watched, QEvent* event) override;

    frmMain& w;
    QStringList m_actions;
    QTimer m_timer;
    QElapsedTimer m_since;    // since the first action became the next one
    mutable QString m_waitingFor;   // what the next action waits for, said if it gives up
    mutable QString m_refusal;      // why the next action is refused, when not for its words
    bool m_dialogSeen = false;
    bool m_posted = false;
    bool m_inTick = false;
    // page / js: the web view's answer arrived.
    bool m_webAsked = false;
    bool m_webAnswered = false;
    // js: the page whose clicked links have still to run their scripts (asked at each tick, one
    // question at a time; a page that is gone has none to run); why the page refused the script.
    bool m_webLinksPending = false;
    bool m_webLinksAsked = false;
    QPointer<QWebEnginePage> m_webLinksPage;
    QString m_webFailure;
    QPointer<QWidget> m_modalAtAsk;   // js: the modal dialog shown when the script was run
    quint64 m_actionSerial = 0;       // actions done so far
    quint64 m_ticks = 0;              // ticks so far
    int m_actsPosted = 0;             // acts posted that have not started yet
    // The acts being handled, innermost last, each with the modal dialog shown when it started.
    QList<QPointer<QWidget>> m_actsUnderWay;
    quint64 m_actEndedAtTick = 0;     // the tick count when the last act posted had returned
    // Ticks of the column-width timer that found the window loaded.
    int m_loadedWidthTicks = 0;
    QSize m_firstShownSize;
    // screens: the pictures taken so far, and when the last one was.
    int m_shots = 0;
    QElapsedTimer m_lastShot;
    // Last: the pages' answers reach it only while it lives.
    platform::Lifetime m_life{this};
};

} // namespace testhooks
