#pragma once
// The first copy's side of a second copy's answer: timerCoordinationMessageChecker polls the
// mailbox caption; "dunmar OK" takes the copy's work into the open file and the window,
// "dunmar CLOSED" ends the repair run in order (or restores the state of a coordination). A
// copy that ends, or could not be started, without answering counts as "dunmar CLOSED", after a
// message that says so; but a repair copy that ends without an answer after the file changed
// (its OK written, its answer lost) is taken as having answered "dunmar OK". The object is a
// child of the main window (objectName "copyAnswers").
#include "platform/DbError.h"
#include "platform/FileStamp.h"
#include "platform/Processes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class frmMain;

namespace startup {

class CopyAnswers : public QObject {
    Q_OBJECT
public:
    explicit CopyAnswers(frmMain& window);
    static CopyAnswers& install(frmMain& window);
    static CopyAnswers* of(frmMain& window);

    // The file is handed over to a copy about to start: its state now is what the copy's end
    // is compared with.
    void handOverFile(const QString& path);
    // The copy that answers; its end without an answer is handled as a Cancel, unless it is a
    // repair copy and the file handed over has changed since.
    void watchChild(qint64 pid);
    // exitProg: ends the copy this program started (SIGTERM to its own id), only while that very
    // process is still running; its end is then no longer handled as an answer. Returns once it
    // has ended (it lets go of the file the run works on), or after copyEndLimitMs.
    void closeStartedCopy();
    // openNewDialog could not start the copy: handled as a Cancel once the caller has returned.
    void childNotStarted();

    void timerCoordinationMessageChecker_Timer();
    void focusMainForm();

    // How long the re-check after "dunmar OK" looks for the repaired file before it gives up,
    // and the pause between its tries (milliseconds).
    int copyEndLimitMs = 5000;
    int recheckLimitMs = 10000;
    int recheckPauseMs = 100;

    // ---- coordination procedures that the answers of copies of types 0, 1 and 2 call; they
    // belong to the bank coordination and are skipped (traced) while not installed.
    std::function<void(qint64 id)> refreshRowProc;
    std::function<void()> cmdCoordinate_ClickProc;
    std::function<void()> checkForUnconfirmedRowsProc;
    std::function<void()> compareFinalBalancesProc;
    std::function<void()> cmdRefresh_ClickProc;
    std::function<void()> restoreMarksProc;   // the marks of lines and bank rows after a Cancel
    // Takes the lines that a copy of type 0 or 1 returned in tempDunmar into the grid (before
    // their coord markers are cleared).
    std::function<void(qint32 type)> takeReturnedLinesProc;
    std::function<void(bool show)> toggleCoordinatedRowsVisibilityProc;

private:
    void childEnded(qint64 pid);
    // The file handed over is no longer as it was then.
    bool fileChangedSinceHandOver() const;
    void endedWithoutAnswer(const QString& message);
    void answerOK();
    void answerClosed();
    // Type 3: closes and reopens cn until the file holds no line without a valid date or amount:
    // Repaired then; LinesLeft when the limit passed first. A file that the copy may still hold
    // is tried again; one that cannot be opened for another reason (damaged, gone) is not:
    // CannotOpen, with the reason in *failure.
    enum class Recheck { Repaired, LinesLeft, CannotOpen };
    Recheck waitForRepairedFile(platform::DbFailure* failure);
    void answerOKCoordination();
    void answerClosedCoordination();
    void showCoordinationWindow();
    void callStandIn(const char* name, const std::function<void()>& proc);

    frmMain& w;
    platform::ProcessWatcher* m_watcher = nullptr;
    qint64 m_child = 0;
    platform::processes::ProcessIdentity m_childIdentity;   // m_child as it was when started
    bool m_handling = false;
    QString m_handedOverFile;
    std::optional<platform::FileStamp> m_handedOverStamp;   // the file at the hand-over
};

} // namespace startup
