#pragma once
// Deleting lines of the cash-flow grid: the buttons "מחק" (cmdDel) and "מחק הכל" (cmdDelAll),
// the Delete key (delNow with isFromButton false) and deleteRows, which the moving of lines to
// another file also calls.
//
// The lines of one deletion go in one transaction: a DELETE the database refuses leaves every
// line of the range in the file, says so and reloads. Matched lines (a "v" in the mark cell) are
// never deleted; the reset line is placed again when it was among the deleted. Deleting every
// line is refused outside the second copy that shows bad lines or coordination lines.
//
// A child object of the main window (objectName "deleteLines"); install() creates it once and
// connects cmdDel and cmdDelAll (in a second copy "מחק הכל" deletes every shown line and then
// completes the copy as OK does).
#include <QObject>
#include <QString>

class frmMain;

namespace maingrid {

inline const QString msgKeepOneLine = QStringLiteral("יש להשאיר לפחות שורה אחת בדונמר");

// The question before deleting n lines. afterReset: none of them lies on or before the reset line.
QString deleteQuestion(int n, bool wholeLines, bool afterReset);
// The message after a deletion that kept `matched` matched lines of `count` rows; "" for none.
QString keptMatchedMessage(int matched, int count);
// The selection's columns cover whole lines.
bool wholeLinesSelected(int leftCol, int rightCol, int fixedCols, int cols, qint32 progMode);

class DeleteLines : public QObject {
    Q_OBJECT
public:
    explicit DeleteLines(frmMain& window);

    static DeleteLines& install(frmMain& window);
    static DeleteLines* of(frmMain& window);

    void cmdDel_Click();
    void cmdDelAll_Click();
    void delNow(bool isFromButton);
    // Deletes the lines of grid rows fromRow .. toRow. isMoving: delete only; the caller reloads.
    // Returns false when the database refused a DELETE (nothing of the range was deleted).
    bool deleteRows(int fromRow, int toRow, bool isMoving);

private:
    frmMain& w;
};

} // namespace maingrid
