#pragma once
// A private set of folders for one test: program, system, log, temp, home, runtime and data
// folders under one temporary folder, named to the program through the environment
// (DUNMAR_PROGRAM_DIR, DUNMAR_SYSTEM_DIR, DUNMAR_LOG_DIR, TMPDIR, HOME, XDG_RUNTIME_DIR) until it
// is gone, when the test's own values come back. Every program the test starts meanwhile
// inherits them: its runtime folder (`run`, mode 0700, as a desktop session's is) is the run's
// own, so its mailboxes meet only the copies of the same run. Files for the test go in `data`.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

struct TestEnv {
    QTemporaryDir root;
    QString prog, sys, log, tmp, home, run, data;

    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    // The program's settings file in the program folder.
    QString ini() const;
    // A file in the temp folder.
    QString temp(const QString& name) const;

private:
    // Each variable set, with the value it had before (null when it was not set).
    QList<QPair<const char*, QByteArray>> m_before;
};

} // namespace testsupport
