#pragma once
// The main window's own state of the two grids: the lines in memory and the flags the loading,
// the editing and the navigation share. Held by frmMain as `grid`.
#include "model/ClassificationModel.h"
#include "model/ExitStatus.h"
#include "model/LineRecord.h"
#include "model/RowLinks.h"
#include "platform/FileLock.h"
#include "platform/SqlIdentifier.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

// What the last call of openDB came to. The start-up ends a repair run without its success
// message unless the result is Loaded.
enum class OpenDBResult {
    Loaded,             // complete, no error shown
    LoadedWithError,    // complete display, but an error was shown ("error: no types",
                        // "no line with zee found", a failed statement)
    SecondCopyStarted,  // lines without a valid date or amount went to a second copy; the
                        // answer timer completes the load
    Ended,              // the run must end: no lines ("אין תנועות"), the reset-line prompt
                        // closed, or a statement failed before the lines were read
};

struct MainGridState {
    QVector<lineRecord> lines;          // index 0 is grid row 1
    QVector<quint8> alternatingIndexes; // shading of each row (0 or 1)
    int nLines = 0;                     // count of data rows
    bool isThereNewLine = false;        // an unsaved new line sits at the bottom
    bool openDBisBusy = false;          // a load is running: close request and keys wait
    bool suspendEnterAndLeaveCell = false;
    bool mustGoBack = false;            // a refused commit: the next EnterCell returns to it

    // ---- classification and file settings read by the loading
    model::ClassificationModel classification;
    QString tableName = QStringLiteral("dunmar");   // model::kWorkingLines during coordination
    // This run made working tables in the file (a coordination's copy of the lines): its end
    // drops them, also an end a signal asked for while the file was closed.
    bool workingTablesMade = false;
    // This run's hold on its file (platform::FileLock's Open range), from its open to its end:
    // shared, so other runs may open the file too but none coordinates it; exclusive from the
    // start of a coordination for as long as its working tables live, so no other run opens it.
    // None in a second copy (it works under its first copy's hold).
    std::unique_ptr<platform::FileLock> fileLock;
    // Held while a coordination is in progress (its Coordinating range), given up at its commit
    // or when it is left: a run refused the file says which of the two it is.
    std::unique_ptr<platform::FileLock> coordinatingLock;
    // The lines table as it was when the coordination's working copy was made: its commit
    // writes nothing if another program has changed the lines since (model::linesFingerprint).
    QByteArray linesFingerprint;
    // The lines table's name as it goes into statement text: only the fixed names pass;
    // anything else throws platform::DbError.
    platform::TableName linesTable() const { return checkedLinesTable(tableName); }
    static platform::TableName checkedLinesTable(const QString& name);

    // ---- the reset line
    QString ipusID;                     // id of the line carrying the marker
    int iRowAboveRed = -1;              // row of msfgMain under which the red line lies
    int iBankRowAboveRed = -1;          // row of msfgBank under which its red line lies

    // ---- loading and position
    OpenDBResult lastOpenDBResult = OpenDBResult::Loaded;
    // The exit status of a run that ends on the last openDB: the first failure it showed, or
    // StoppedByUser for the reset-line question closed; Done when neither (a file without lines;
    // a load that a way out stopped, which names its own).
    model::ExitStatus lastOpenDBStatus = model::ExitStatus::Done;
    bool isLoaded = false;
    bool alreadyAsked = false;
    QString theID;                      // id of the line to return to after a reload
    int theOffset = 0;                  // its distance from the top row
    qint64 balancingLineID = -1;        // the second copy's balancing line ("coord0")
    int enteredMainRow = -99;
    int enteredMainCol = -99;
    int mainRowSelStart = -1;           // whole-row selection range of msfgMain
    int mainRowSelEnd = -1;
    bool mainMouseReleased = false;
    float cellStyleValue = 2;           // per-cell font width setting of the data cells

    // ---- marks and coordination that the loading reads
    std::optional<QSet<QString>> paintedIDs;        // ids of marked lines; none when unused
    std::optional<QSet<QString>> copyOfPaintedIDs;  // left by the coordination for a reload
    bool balancesMatched = false;
    bool allowPaintAboveRed = false;
    bool searchAllLines = false;
    bool suspendMainRedraw = false;
    bool suspendSummaryLabels = false;
    bool suspendRowMatching = false;

    // ---- the coordination screen's bank marks and links (RowLinks.h)
    QList<model::RowLink> rowLinks;  // in the order they were made; addressed from 0
    QList<int> paintedBankRows;         // marked msfgBank rows, in the order they were marked
    QVector<bool> isBankRowPainted;     // indexed by msfgBank row: marked or coordinated
    bool suspendBankRedraw = false;
    bool allowPaintAfterTargetDate = false;
};
