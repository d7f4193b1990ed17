#pragma once
// Second copies of the program: the first copy starts one (openNewDialog) on the open file with
// the mailbox handle on its command line; the second copy (mode 4) shows the lines it was given,
// and OK, Cancel and Delete-all answer into the first copy's mailbox and end it; closing its
// window is its Cancel. The object is a
// child of the main window (objectName "secondCopy"); install() creates it and wires the buttons,
// Timer4 and the loader's hand-over to it.
//
// A second copy lives only as long as the first copy that started it: once that process has
// ended (killed, or crashed), whatever the copy would still write could never be taken back, so
// it says so and ends without writing anything more to the file.
#include "platform/Processes.h"

#include <QObject>
#include <QString>
#include <QTimer>

class frmMain;

namespace startup {

// The mailbox words.
inline const QString kMessagesIdle = QStringLiteral("dunmar messages");
inline const QString kAnswerOK = QStringLiteral("dunmar OK");
inline const QString kAnswerClosed = QStringLiteral("dunmar CLOSED");

// s preceded by "0" characters up to eight characters.
QString completeToLen8(const QString& s);
// What a second copy says when the first copy that started it has ended.
inline const QString kFirstCopyGone = QStringLiteral(
    "התוכנה שפתחה חלון זה נסגרה, ולכן השינויים בחלון זה לא יישמרו. החלון ייסגר עכשיו.");
// What a repair copy says when its OK has written the file but its answer could not be
// delivered to the first copy.
inline const QString kChangeNotAnnounced = QStringLiteral(
    "השינויים בחלון זה נשמרו בקובץ, אך לא ניתן היה להודיע על כך לתוכנה שפתחה חלון זה.");

// The one argument a second copy is started with: "new<type> HHHHHHHH HHHHHHHH HHHHHHHH <path>".
QString newDialogCommandLine(const QString& type, quint32 messagesHwnd, quint32 callerTextHwnd,
                             quint32 callerFocusHwnd, const QString& path);
// The text of a date cell holds a date, read as the date cell's commit reads it (dd/mm/yyyy,
// d.m.yy, d-m-yyyy, ISO ...).
bool isDateText(const QString& text);

class SecondCopy : public QObject {
    Q_OBJECT
public:
    explicit SecondCopy(frmMain& window);
    static SecondCopy& install(frmMain& window);
    static SecondCopy* of(frmMain& window);

    // ---- first copy
    // Starts a second copy for the line-dialog type ("0" to "3") and hands its process to the
    // answer handling, which also covers a copy that could not be started.
    void openNewDialog(const QString& type);
    QString lastCommandLine() const { return m_lastCommandLine; }

    // ---- second copy
    // Finds the first copy now, the process that keeps the mailbox of the command line open,
    // and from now on looks every firstCopyPollMs whether it is still there; ends as
    // firstCopyGone says once it has ended.
    void watchFirstCopy();
    // True when the first copy has ended (or its mailbox is no longer there).
    bool firstCopyGone();
    int firstCopyPollMs = 250;

    void Timer4_Timer();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The copy's window closed (the title bar's close, Alt+F4): the user's Cancel, as the button
    // is, not an end without an answer. During a load the answer is given and the close goes on
    // as any close then does: the load stops and the run ends as the user's stop.
    void windowCloseRequested(bool* cancel);
    // Deletes every line of the copy after asking, then completes it as OK does.

private:
    void checkFirstCopy();
    // The first copy has ended: the message, then the end, with nothing more written.
    void endWithoutFirstCopy();
    // Writes the word into the first copy's mailbox (traced); false when it was not taken.
    bool sendAnswer(const QString& word);
    // OK's write: 0 for every amount that is no number, in one transaction, then the file read
    // again. False, with a message, when nothing was written (the user may try again or cancel);
    // true once the write has landed, also when the file cannot be opened again afterwards (the
    // message then says what was written): the copy answers and ends either way, since the file
    // has changed.
    bool fillNonNumericAmounts();

    frmMain& w;
    QString m_lastCommandLine;
    QTimer m_firstCopyTimer;
    platform::processes::ProcessIdentity m_firstCopy;   // pid 0 until the mailbox named it
};

} // namespace startup
