#pragma once
// Where the program finds its own files, the parameters database, the trace log and temp files.
// Each can be overridden by the environment (tests): DUNMAR_PROGRAM_DIR, DUNMAR_SYSTEM_DIR,
// DUNMAR_LOG_DIR, TMPDIR. Every folder is returned with a trailing separator.
#include <QString>

namespace platform::folders {

QString programDir();   // the executable's folder (pages/, images/, dunmar.ini, marker file)
QString dunmarIni();    // the program's settings file, dunmar.ini in the program folder
QString systemDir();    // holds DunmarParams.mdb; default ~/.local/share/dunmar/
QString logDir();       // trace files; default ~/.local/state/dunmar/DunmarLogs/
QString tempDir();      // QDir::tempPath()
// The text after the last path separator (a file's short name).
QString shortName(const QString& path);
// The path that tells two names of one file apart from two files (links and ".." resolved);
// the absolute path, cleaned, for a file that is not there.
QString canonicalFilePath(const QString& path);
// Makes dir a private folder of ours: created 0700 when missing; refused when it is not a real
// directory or belongs to someone else; group and other bits removed when present.
bool makePrivateDir(const QString& dir);
// The program's own folder under the temp folder ("dunmar-<uid>", mode 0700) for the pages it
// writes; "" when it cannot be made private.
QString privateTempDir();
// This user's folder for runtime files (the mailboxes' sockets), with no trailing separator:
// $XDG_RUNTIME_DIR when it names a folder, else the private temp folder (privateTempDir()); ""
// when that cannot be made private.
QString runtimeDir();
// For the start of the program, before its application object is made: when XDG_RUNTIME_DIR is
// not set, sets it to runtimeDir(), so that Qt uses that private folder instead of choosing one
// of its own with a warning, and the copies this process starts find the same folder.
void provideRuntimeDir();
// Creates the folder when it is missing; true when it exists afterwards.
bool ensureDir(const QString& dir);

} // namespace platform::folders
