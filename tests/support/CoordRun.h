#pragma once
// A run of the real program on basic.sql bound to leumi account 12-345, with the download
// agent's stand-in serving the bank rows of bank-leumi.sql (plus any extra statements), today
// 2024-03-10. The bank coordination's end-to-end tests share it.
#include "support/ProgramRun.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Connection;
}

namespace testsupport {

struct CoordRun : ProgramRun {
    QString cfx;
    // An offscreen screen of that size for the run; the default screen when not set.
    QSize screen;
    // An X display (":N") for the run instead: the program shows its windows there, its message
    // boxes too (they are then not written to the message log).
    QString display;

    // How the file numbers its rows: as the program makes its files (AUTOINCREMENT, so the file
    // keeps the count of ids given in sqlite_sequence), or as another program may (no table
    // counts, and the file has no sqlite_sequence at all).
    enum class Ids { Counted, NotCounted };

    // extraCfxSql runs on the cash-flow file after basic.sql.
    explicit CoordRun(const QString& extraBankSql = {}, const QString& extraCfxSql = {},
                      Ids ids = Ids::Counted);

    // Starts the run: it opens the file, waits until the main window has loaded it and performs
    // the actions, then writes "close". With hold, it waits before it closes until release() is called.
    // secondActions are the actions of every second copy the run starts.
    void start(const QStringList& actions, const QString& agentMode = QStringLiteral("ok"),
               bool hold = false, const QStringList& secondActions = {});
    // The variables of such a run: its day, the agent's bank rows and mode, its mailbox folder.
    QMap<QString, QString> environment(const QString& agentMode = QStringLiteral("ok")) const;
    // Waits until the run wrote that file (or ended); true when the file is there.
    bool waitForFile(const QString& name);
    void release(const QString& name = QStringLiteral("release"));
    QList<QStringList> grid(const QString& name) const { return dumpLines(read(name)); }
};

// Column indexes of a grid dump row: 0 fixed, 1 mark, 2 kind, 3 date, 4 reference, 5 detail,
// 6 income, 7 expense, 8 type, 9 balance, then the mark column's colour.
enum CoordDumpColumn {
    cMark = 1, cKind = 2, cDate = 3, cConfirm = 4, cDetail = 5, cIn = 6, cOut = 7, cBalance = 9,
    cColour = 10
};

inline const QString kCoordinatedColour = QStringLiteral("#dcffdc");
inline const QString kOpenColour = QStringLiteral("#f4d0e6");
inline const QString kAfterTargetColour = QStringLiteral("#c0c0c0");

// The detail of the balancing line that a second copy adds to a link whose sides differ.
inline const QString kLinkBalancingDetail = QStringLiteral("(שורת איזון יתרה)");

// Rows of figures near the largest the program keeps (10^12 shekels), dated after basic.sql's
// reset line up to the target date, to add to a CoordRun. Their details are
// largeRowDetail(kLargeIncome or kLargeExpense, 1 .. count): one run of right-to-left text.
inline const QString kLargeIncome = QStringLiteral("הכנסה");
inline const QString kLargeExpense = QStringLiteral("הוצאה");
QString largeRowDetail(const QString& stem, int i);
// `count` lines of income of 999,999,999,999.99 and as many of expense of 999,999,999,999.97,
// a line of the largest income, one of the largest expense and one of ten digits.
QString largeLines(int count);
// `count` bank rows of income of 999,999,999,999.99 and as many of expense of
// 999,999,999,999.98, each with a bank balance of 999,999,999,999.99 below zero.
QString largeBankRows(int count);

// Script actions: the coordination screen opened, its coordinated rows shown.
QStringList openCoordinationScreen();
// Script actions: these lines and bank rows (by their detail) marked, then linked.
QStringList linkLines(const QStringList& lines, const QStringList& bankRows);
// Script actions: both grids as shown dumped, to main<n>.txt and bank<n>.txt in the run's folder.
QStringList dumpGrids(const CoordRun& run, int n);

// The dumped row that shows this detail text; empty when none does.
QStringList rowOf(const QList<QStringList>& grid, const QString& detail);
// Coordinated: "v" in light green, or in the brighter green of the current row's link.
bool coordinated(const QList<QStringList>& grid, const QString& detail);
// The line with this detail in that table (dunmar, tempDunmar) as "in/out/date", or "<none>".
QString amountsAndDate(platform::Connection& c, const QString& table, const QString& detail);

} // namespace testsupport
