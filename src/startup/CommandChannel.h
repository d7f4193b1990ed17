#pragma once
// The main window's command channel. Other processes (a calling program, a drill-down copy the
// window started) write one word into the hidden text box txtMessage through a mailbox owned by
// the main window; txtMessage_Change carries out the matching button or key action at once.
//
//   "coordinate"     cmdCoordinate_Click            "refresh", "closed"  cmdRefresh_Click
//   "add"            cmdAdd_Click                   "close"              cmdClose_Click
//   "gotoautomatic"  cmdGoToAutomaticCoordination   "bankcoord"          cmdBankCoordination_Click
//   "setipus", "gotoipus"  cmdIpus_Click            "delete"             the grid's Delete key
//   "ltrb L T R B"   setLTRB("L T R B"): the window's work rectangle in pixels
//
// The whole text must equal the word (case-sensitive, no blanks). Any other text, "nochange" and
// the empty text included, is traced and ignored: nothing of it runs. An "ltrb" text runs only
// when it is "ltrb" and four whole numbers, each after one blank. While a load is under way or a
// second copy is pending (its answer timer runs), every text is traced and ignored but "close":
// that one waits, and is carried out as soon as nothing is pending any more (a sender that asks
// the run to end is not left waiting for an end that never comes).
//
// A child object of the main window (objectName "commandChannel"); install() creates it once,
// opens the mailbox, becomes the window's setLTRB and connects the words to the line commands
// (new line, reset line, the grid's keys) and the refresh. The coordination words keep their
// stand-ins until the coordination installs its procedures here.
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class frmMain;

namespace platform {
class Mailbox;
}

namespace startup {

struct WorkRectangle {
    int left = 0, top = 0, right = 0, bottom = 0;   // pixels
};
// "L T R B": four whole numbers separated by single blanks; nothing for any other text.
std::optional<WorkRectangle> parseLTRB(const QString& rect);

class CommandChannel : public QObject {
    Q_OBJECT
public:
    explicit CommandChannel(frmMain& window);

    static CommandChannel& install(frmMain& window);
    static CommandChannel* of(frmMain& window);

    // The mailbox of txtMessage (nullptr when it could not be opened) and its handle as eight
    // upper-case hexadecimal digits ("" without a mailbox): what a drill-down command line carries.
    platform::Mailbox* mailbox() const { return m_mailbox; }
    QString handleText() const;

    // Dispatches the text of txtMessage.
    void txtMessage_Change();
    // Stores the work rectangle (pixels times 15 twips per pixel) in allowedLeft..allowedBottom
    // and lays the window out again (callForm_Resize). A text that is not four whole numbers
    // changes nothing.
    void setLTRB(const QString& rect);

    // The procedures the words run. While one is empty, the word tells the user that the command
    // is not yet available.
    std::function<void()> cmdCoordinate_ClickProc;
    std::function<void()> cmdAdd_ClickProc;
    std::function<void()> cmdGoToAutomaticCoordination_ClickProc;
    std::function<void()> cmdIpus_ClickProc;
    std::function<void()> cmdRefresh_ClickProc;
    std::function<void(int keyCode, int shift)> msfgMain_KeyUpProc;

    void cmdCoordinate_Click();
    void cmdAdd_Click();
    void cmdGoToAutomaticCoordination_Click();
    void cmdIpus_Click();
    void cmdRefresh_Click();
    void msfgMain_KeyUp(int keyCode, int shift);

    // A word arrived from another process: it becomes the text of txtMessage and runs.
    void onText(const QString& text);

private:
    // A load is under way or a second copy works on the file.
    bool somethingPending() const;

    frmMain& w;
    platform::Mailbox* m_mailbox = nullptr;
    // Runs while a close waits for what is pending; carries it out once nothing is.
    QTimer m_closeWaits;
};

} // namespace startup
