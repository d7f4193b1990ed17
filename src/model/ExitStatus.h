#pragma once
// How a run ended, as its exit status tells a script, a scheduler or a program that started it.
// The one list of the statuses; README.md ("Exit status") lists them for the user. A signal that
// stopped a run before its repair was done ends it with 128 + the signal's number instead, as a
// process that the signal ended outright.
#include "platform/DbError.h"

namespace model {

enum class ExitStatus : int {
    // The repair finished, or the file needed none (a file without lines); a second copy: its
    // work was handed back.
    Done = 0,
    // A failure that no step of the run expected (the program's last guard ended it).
    Failed = 1,
    // The file was refused: not a data file, another program's database, damaged, its tables
    // not the program's, its line ids not whole or not unique, its kinds unusable.
    Refused = 2,
    // The file could not be opened or read: missing, no permission, in use by another program
    // or run, the limit of open files reached, a disk error.
    CannotOpen = 3,
    // The copy of the file before its first repair could not be written: the file was not
    // changed.
    NoCopyBeforeRepair = 4,
    // A repair could not be written into the file (read-only, the disk full).
    WriteFailed = 5,
    // The lines that a second copy repairs could not be handed to it, or their repair did not
    // come back (the copy did not start, ended without an answer, left lines without a date or
    // amount); in the second copy: its work could not be handed back to the first copy.
    SecondCopyFailed = 6,
    // A command line the program does not take.
    WrongCommandLine = 7,
    // The user ended the run before its file's repair was done: Esc or the window closed while
    // the file loaded, the open dialog cancelled, the reset-line question closed, the second
    // copy's lines cancelled. The file may not have been repaired.
    StoppedByUser = 8,
};

// The status of a run that signal stopped before its repair was done.
constexpr ExitStatus stoppedBySignal(int signal)
{
    return ExitStatus(128 + signal);
}

// The status of a run that ends on a failure of the database.
ExitStatus exitStatusOf(platform::DbFailure failure);

} // namespace model
