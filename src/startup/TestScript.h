#pragma once
// A test hook for runs of the program as a separate process: when DUNMAR_TEST_SCRIPT names a
// file, the process performs the actions of its role from it, one after the other, each as soon
// as it can. A line is "<role>: <action> [argument]"; the role is "first" for the repair run and
// "second" for a second copy (the command line starts with "new"). Lines of the other role,
// empty lines and lines starting with "#" are skipped. Actions:
//   open <path>      accept the open-file dialog with that file (waits for the dialog)
//   dump <path>      write what the window shows: the process id, the label, the visible buttons of the OK row,
//                    the window's size when it was first shown and now (pixels), the grid's
//                    width and column widths (twips), the screen's width (pixels) and
//                    the lines of the grid (waits until the window is shown and loaded and the
//                    column-width timer has run once since)
//   click <name>     click the button with that objectName
//   cell <col> <row> make a cell of the grid current, as a click on it does, and give the grid
//                    the focus; <col> is a column name (kind, date, confirm, detail, in, out,
//                    type) or number, <row> a row number or the detail text shown in the row
//   type <text>      type the text as a user does, one key press per character, into the
//                    widget that has the focus (on the grid the first character opens the
//                    cell's editor, the others go to the editor)
//   key <key>        press one key, named as in a key sequence (Return, Tab, Shift+Tab, Esc,
//                    Up, F2 ...), in the widget that has the focus
//   waitfile <path>  wait until that file exists
//   reload           load the open file again, as the refresh does
// Without the variable nothing happens.
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTimer>

class frmMain;

namespace startup {

class TestScript : public QObject {
    Q_OBJECT
public:
    // Starts the script named by DUNMAR_TEST_SCRIPT for this window; does nothing without it.
    static void startFromEnvironment(frmMain& window, const QStringList& arguments);

    TestScript(frmMain& window, const QStringList& actions);

    // What the window shows, as "dump" writes it.
    QString describe() const;

private:
    bool tryAction(const QString& action);
    bool ready() const;
    bool makeCellCurrent(const QString& arg);
    // One key press and release in the widget with the focus.
    void press(QKeyCombination key, const QString& text);
    void tick();
    bool eventFilter(QObject* watched, QEvent* event) override;

    frmMain& w;
    QStringList m_actions;
    QTimer m_timer;
    bool m_dialogSeen = false;
    // Ticks of the column-width timer that found the window loaded.
    int m_loadedWidthTicks = 0;
    QSize m_firstShownSize;
};

} // namespace startup
