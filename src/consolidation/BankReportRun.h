#pragma once
// One computation of the bank consolidation report: opens each listed file read-only (asking
// every password first), copies its lines into the merged database, sums its income and expense
// per day of the period (on a thread and a connection of its own, beside the copying) and walks
// the balances (BankReportMath).
//
// The merged database lives in the program's private temp folder: the schema of a cash-flow
// file; the lines of every included file in `dunmar` (each row its own id, the source line's id
// in `sourceId`, the file's report index k in `zee`), with the view `dunmar<k>` of file k's lines
// under their own ids; and the kinds of the first file with the most kinds in `category`.
// Passwords are never copied: `Defaults` stays empty.
#include "consolidation/BankReportMath.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace platform {
class Connection;
}

namespace consolidation {

// A file of the list, in list order.
struct ListedFile {
    QString path;
    double factor = 0;        // 0 for a newly listed file; not kept in merge.ini
    bool available = true;    // false: missing or unreadable, shown so and left out
    bool included = false;    // passed its password check in the last run that asked
};

// A listed file that a run left out since it could not be read, and why, in the user's words.
struct UnreadableFile {
    QString path;
    QString reason;
    bool operator==(const UnreadableFile&) const = default;
};

// What the user is told of a file a run left out: the file and the reason.
QString unreadableFileMessage(const UnreadableFile& file);

struct RunResult {
    Consolidation report;
    QVector<int> listedIndexOf;   // report index -> index in the list
    QString mergedDbPath;
    QString includedFileNames;    // short names joined by ",", at most 130 characters
    int kindsFileIndex = 0;       // report index of the file whose kinds were copied
    QVector<UnreadableFile> unreadable;   // listed files that could not be read in this run
};

// Asks the password of the file open on conn (shortName for the prompt); true when it may be
// read, false when the user cancelled.
using PasswordCheck = std::function<bool(platform::Connection& conn, const QString& shortName)>;

// The name of a merged database for these short names: joined by ",", cut to 130 characters.
QString includedNamesText(const QStringList& shortNames);

// Runs the computation over files (marking the unreadable ones unavailable and, when
// askPassword is set, deciding `included` afresh; otherwise `included` stays as it was).
// folder is where the merged database goes (with a trailing separator).
RunResult runConsolidation(QVector<ListedFile>& files, const QDate& fromDate, const QDate& toDate,
                           const PasswordCheck& askPassword, const QString& folder);

// The figures of one file open on src for the period from .. from + nDays - 1.
FileFigures readFileFigures(platform::Connection& src, const QDate& fromDate, int nDays);

} // namespace consolidation
