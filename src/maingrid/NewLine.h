#pragma once
// Adding a line to the cash-flow grid. cmdAdd_Click appends the unsaved new line: a row at the
// bottom of msfgMain with a record in memory only. maybeWriteNewLineToDB completes its kind and
// type, checks it and inserts it into the lines table, or keeps the user on it.
//
// The id of the inserted line is the id the database assigned, read back after the INSERT. A
// statement the database refuses shows a message; the line stays unsaved and the user stays on
// it. The count of new lines is not capped: the lines in memory grow as needed.
//
// A child object of the main window (objectName "newLine"); install() creates it once, connects
// cmdAdd, and becomes frmMain::maybeWriteNewLineToDB and the Insert key of the grid and editors.
#include "model/ClassificationModel.h"

#include <QObject>
#include <QString>

#include <functional>

class frmMain;

namespace maingrid {

inline const QString msgNewLineWithoutDate =
    QStringLiteral("בשורה החדשה אין תאריך. האם ברצונך לבטל את הוספת השורה?");
inline const QString titleAddLine = QStringLiteral("הוספת שורה");

// What the new line is completed to before it is written.
struct NewLineCompletion {
    bool isIncome = true;
    QString typeCell;     // the type cell's text to write
    QString kindStored;   // the kind, sign first; "" when the kind cell holds no kind
};

// The cells and the record of the unsaved new line as the write sees them.
struct NewLineInput {
    QString kindCell;      // shown form, sign last
    QString expenseCell;   // the expense cell's text
    QString typeCell;
    QString recordKind;    // sign first
    double recordOut = 0;
    bool hasSetAnySum = false;
};

NewLineCompletion completeNewLine(const NewLineInput& in, const QString& defaultInType,
                                  const QString& defaultOutType);

// The refusal of the completed kind ("" when it is accepted), on the record's expense.
QString newLineKindRefusal(const QString& kindStored, double recordOut,
                           const model::ClassificationModel& model);

// memo of an inserted new line: "newline " and the colour name ("ללא צבע" when none).
QString newLineMemo(const QString& colourName);

class NewLine : public QObject {
    Q_OBJECT
public:
    explicit NewLine(frmMain& window);

    static NewLine& install(frmMain& window);
    static NewLine* of(frmMain& window);

    void cmdAdd_Click();
    // True: go on (written, nothing to write, or a write already under way). False: stop.
    bool maybeWriteNewLineToDB();

    bool suspendMaybeWriteNewLineToDB = false;

    // Run after every write in the daily-summary split mode; skipped while empty.
    std::function<void()> refreshDailySummaryProc;

private:
    enum class Refusal { None, Kind, Date };
    bool refuse(const QString& message, Refusal kind, int savedSuspend);
    void dropNewLine();
    bool hasSetAnySum() const;
    void setHasSetAnySum(bool v);
    void setCanCommitCell(bool v);

    frmMain& w;
};

} // namespace maingrid
