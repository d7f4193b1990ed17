#pragma once
// How the program ends: the orderly shut-down, the close request, the Close button and menu,
// and the timer that deletes the download agent's program file.
#include "model/ExitStatus.h"

#include <QObject>
#include <QString>

class frmMain;

namespace startup {

class Shutdown : public QObject {
    Q_OBJECT
public:
    explicit Shutdown(frmMain& window);
    static Shutdown* of(frmMain& window);
    // Creates the shut-down of the window once and installs its procedures, the Close button
    // and menu item.
    static Shutdown& install(frmMain& window);

    // The orderly shut-down; runs once and ends the process through frmMain::endProcess. The run
    // ends with the status its way out names, unless it met its end before (endsWith); one that
    // names Done, stopped by a signal before its repair was done, ends as the signal stopped it.
    void exitProg(model::ExitStatus status);
    // An end the run meets before its way out comes: the user's stop, which waits for the load
    // under way to stop; a second copy's failure, whose message the user answers first. The
    // first one noted is the status the run ends with, whatever its way out then names.
    void endsWith(model::ExitStatus status);
    // The close request: sets cancel to keep the window.
    void Form_QueryUnload(bool& cancel);
    void Form_Unload();
    void cmdClose_Click();
    void mnuClose_Click();
    // SIGTERM, SIGHUP or SIGINT (a log-out, a shut-down, the first copy ending its second copy,
    // Ctrl+C in the terminal that started it): the orderly shut-down, as Close ends the program.
    // A load in progress is stopped first (its reads and the file's check end at their next
    // step, nothing is written): the shut-down follows once it has stopped. Closing the window
    // takes this way out while a load is in progress, Esc in it only while the run's opening
    // loads its file (eventFilter).
    // A run that a signal stops before it has said that its repair is done ends with the exit
    // code 128 + the signal's number (as a process the signal ended outright), so that a caller
    // tells it from a finished run; a run that the user stops so ends with StoppedByUser.
    void terminationSignal();
    // Makes SIGTERM, SIGHUP and SIGINT of this process call terminationSignal (the program's own
    // start).
    static void endOnTerminationSignals(frmMain& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The user's stop (Esc, the window closed) while a load is under way.
    void stopByUser();
    // Ends the run with that status once the load under way, stopped first, has ended.
    void endOnceLoadStopped(model::ExitStatus status);
    // How a signal received ends the run: as it stopped it before its repair was done, else Done.
    model::ExitStatus signalEnding() const;
    bool loadUnderWay() const;
    // The window's first load (Loader::isOpeningLoad), whose way out Esc is.
    bool openingLoadUnderWay() const;
    // The steps every way of closing takes: a load under way refuses; the cell being edited is
    // committed; an unfinished new line refuses.
    bool mayCloseNow(const QString& procName);
    // The working tables the run made go, in one transaction, however the run ends: with the
    // file open again when it was closed (while a second copy worked on it); then the run gives
    // up its lock on the file's working tables.
    void dropWorkingTablesAtEnd();
    // The status the run ends with, its way out naming that one (exitProg).
    model::ExitStatus runEnding(model::ExitStatus wayOut) const;

    frmMain& w;
    model::ExitStatus m_ending = model::ExitStatus::Done;   // endsWith's (Done: none noted)
};

} // namespace startup
