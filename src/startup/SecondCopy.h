#pragma once
// Second copies of the program: the first copy starts one (openNewDialog) on the open file with
// the mailbox handle on its command line; the second copy (mode 4) shows the lines it was given,
// and OK, Cancel and Delete-all answer into the first copy's mailbox and end it. The object is a
// child of the main window (objectName "secondCopy"); install() creates it and wires the buttons,
// Timer4 and the loader's hand-over to it.
#include <QObject>
#include <QString>

class frmMain;

namespace startup {

// The mailbox words.
inline const QString kMessagesIdle = QStringLiteral("dunmar messages");
inline const QString kAnswerOK = QStringLiteral("dunmar OK");
inline const QString kAnswerClosed = QStringLiteral("dunmar CLOSED");

// s preceded by "0" characters up to eight characters.
QString completeToLen8(const QString& s);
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
    void Timer4_Timer();
    void cmdOK_Click();
    void cmdCancel_Click();
    // Deletes every line of the copy after asking, then completes it as OK does.

private:
    // Writes the word into the first copy's mailbox (traced); false when it was not taken.
    bool sendAnswer(const QString& word);
    bool fillNonNumericAmounts();

    frmMain& w;
    QString m_lastCommandLine;
};

} // namespace startup
