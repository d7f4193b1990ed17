#pragma once
// The start-up of the main window: the load step, its second half, the command line and the
// mode, the open-file dialog of the repair run and the end of the start-up.
#include "platform/DbError.h"
#include "platform/WholeFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class frmMain;

namespace startup {

// What the settings file gives the start-up.
struct StartSettings {
    bool logging = false;                   // [misc] debug is neither empty nor "0"
    int nDigitsForConfirmComparison = 4;    // [bank sync]
    int maxDayDiffForMatch = 30;            // [bank sync]
    // [misc] callerFolder: a program folder whose name contains this text (any case) was installed
    // by a calling program, and a second copy started from it acts as started by that program.
    // Empty (the default): no folder does.
    QString callerFolder;
    // Why the file, which is there, could not be read (the defaults above then apply); empty
    // when it was read or is missing.
    QString unreadable;
};
StartSettings readStartSettings(const QString& iniPath);
// The shut-down's settings (debug, nDigitsForConfirmComparison, maxDayDiffForMatch) written back
// in one save, every other section and key of the file kept; a missing file is made. Why not when
// the file was not written (one that cannot be read never is).
std::optional<platform::FileWriteFailure> saveEndSettings(const QString& iniPath, const StartSettings& s);
// Whether a program folder is one that `callerFolder` names.
bool isCallerFolder(const QString& programDir, const QString& callerFolder);
// dunmar.ini in the program folder.
QString dunmarIniPath();

class StartupController : public QObject {
    Q_OBJECT
public:
    explicit StartupController(frmMain& window);
    static StartupController* of(frmMain& window);
    // Creates the start-up of the window once and installs its procedures and timers.
    static StartupController& install(frmMain& window);

    void Form_Load(const QStringList& arguments);
    void initializeForm();
    void Timer2_Timer();
    void showOpenFileDialog();
    void Timer3_Timer();
    void Form_Activate();
    void Form_GotFocus();

    // The start folder of the open dialog: the parameters database's 'directory' row when it
    // names an existing folder, else the user's home folder.
    QString readStartFolder();

    // For tests only (the script action "stay"): the repair run does not end after the load;
    // the window stays open as the main window until one of its own ways out.
    bool stayAfterLoad = false;
    // The repair run has said that the file is repaired: a way out taken now stops no repair.
    bool repairDone = false;
    // Why dunmar.ini could not be read at the start (empty when it was read or is missing): the
    // run has the default settings, not the user's, and the shut-down does not write them over
    // the file's.
    QString settingsUnreadable;

private:
    void readCommandLine();
    void setUpWindowForMode();
    // OpenCon with the sound ending for a file that cannot be opened; false when it ended.
    bool openFileOrEnd();
    // This run holds the file just opened as open for writing until it ends, and the working
    // tables a run that is gone left in it are taken away; a file that another live run has
    // coordinated (it holds the file exclusive) is refused, and nothing of it is changed:
    // CoordinatedElsewhere, or CoordinatedAndOpenElsewhere once that coordination is committed.
    std::optional<platform::DbFailure> dropLeftoversUnlessHeld(bool idsRefused);

    frmMain& w;
    QString m_callerFolder;   // dunmar.ini [misc] callerFolder, read with the start settings
};

// The start and the end of the run: the start-up and the shut-down with their procedures,
// timers, the Close button and menu item.
void installStartupAndShutdown(frmMain& window);

} // namespace startup
