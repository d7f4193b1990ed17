#pragma once
// Where the tests find the checkout's files and what the build made. Only BuildPaths.cpp knows
// the folders (the build gives it their paths): every other test source compiles the same in any
// checkout, so that a clone in another folder finds its objects in the compiler cache.
#include <QString>

namespace testsupport {

// Path of a file or folder of the source tree, given relative to its top ("tests/fixtures").
QString sourcePath(const QString& relative);
// Path of a program or file built beside the product (build/bin/<name>), e.g. "cfxtool".
QString binPath(const QString& name);

// The libraries the tests preload into the program (tests/preload): one that meets a full disk,
// one that sees it keep SQLite's locks, one that meets files it cannot open, one that fails a
// chosen step of a file's write.
QString fullDiskLibrary();
QString keptLocksLibrary();
QString unreadableFilesLibrary();
QString failingCallsLibrary();

} // namespace testsupport
