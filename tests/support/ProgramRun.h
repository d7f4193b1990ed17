#pragma once
// One run of the real program as a process, driven by a test script for its first role, with
// its message boxes written to a log (the program's test hooks).
#include "support/ChildProcess.h"
#include "support/TestEnv.h"
#include "support/TestWaits.h"

#include <QList>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace testsupport {

struct ProgramRun {
    TestEnv env;
    ChildProcess process;
    // The program's error output joins the test's own, unless the test reads it itself (through
    // process.readErrors, which fails the test on a sanitizer's report).
    bool testReadsErrors = false;
    // The program's command line (none: the repair run).
    QStringList arguments;
    // Variables of the test's environment that the program does not get.
    QStringList unsetVariables;

    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    // The program, and every process it started (second copies, the agent), still running is
    // killed: the test ends them whether it passed or failed.
    ~ProgramRun();

    // A file in the run's folder.
    QString path(const QString& name) const;
    QString read(const QString& name) const;
    QString messages() const;
    // The run's messages, one each: their texts, and their titles.
    QStringList messageTexts() const;
    QStringList messageTitles() const;
    // The QT_QPA_PLATFORM value of an offscreen screen of that size (its description written
    // into the run's folder).
    QString offscreenOf(const QSize& screen) const { return offscreenPlatform(env.root.path(), screen); }
    // The same, its description written into that folder.
    static QString offscreenPlatform(const QString& folder, const QSize& screen);

    // Writes the script (the actions of the first role, then those of every second copy the
    // run starts) and starts the program with DUNMAR_TEST_SCRIPT, DUNMAR_MESSAGE_LOG and the
    // extra variables; false when it did not start.
    bool start(const QStringList& firstActions, const QMap<QString, QString>& environment = {},
               const QStringList& secondActions = {});
    // Waits until done() holds; false (with the message log as a warning) after ms, by default
    // the time a whole run of the program may take.
    bool waitFor(const std::function<bool()>& done, int ms = wholeRunLimit());
    // Waits until the program has ended.
    bool finished(int ms = wholeRunLimit());
    // Waits until the program and every process it started (second copies, the agent) have
    // ended: what they write is written whole then. A second copy may still be ending after the
    // program that started it has ended.
    bool allEnded(int ms = wholeRunLimit());

    // A dump's lines, each split at its tabs.
    static QList<QStringList> dumpLines(const QString& dump);
    // The rectangles of a "place" or "geometry" file by their line's first word, and one
    // rectangle as a message shows it.
    static QMap<QString, QRect> rectLines(const QString& text);
    static QString rectText(const QRect& r);
    // From the "geometry" file of a grid (rectLines): each cell of these columns whose text takes
    // more room than the cell gives it, or that stands beyond the grid's left or right edge, as
    // "row,column" and its sizes; empty when every such text stands whole. A grid that scrolls
    // sideways to its columns (ScrolledOutOfView) may keep a cell wholly beyond its edge, not
    // across it.
    enum class BeyondEdge { Cut, ScrolledOutOfView };
    static QStringList cutCellTexts(const QMap<QString, QRect>& geometry, const QVector<int>& columns,
                                    BeyondEdge beyond = BeyondEdge::Cut);
};

// Kills every process of this user (but this one) whose environment has name=value, such as the
// processes of one run, which share its script's path (those started detached too, which leave
// the run's process group), and waits until they are gone (at most the tests' wait limit).
void endProcessesWith(const QString& name, const QString& value);

// Makes the program started by process unable to write a file or folder that its permissions
// forbid, also when the tests run as root (root gives up the capabilities that let it write
// anyway). False when root cannot give them up: the caller skips.
bool withoutRootWrites(QProcess& process);

// The variables that preload library (LD_PRELOAD) into the program, with its own variables.
QMap<QString, QString> preloading(const QString& library, const QMap<QString, QString>& variables);

} // namespace testsupport
