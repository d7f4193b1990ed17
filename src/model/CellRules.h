#pragma once
// The decisions of committing the kind, reference and detail cells of the cash-flow grid, as
// plain functions over the typed text and the line in memory: normalising, the stop when the
// text equals what the line holds, and the validation verdicts with their messages.
#include "model/ClassificationModel.h"
#include "model/LineRecord.h"

#include <QString>

namespace model {

inline const QString msgPlusKindOnExpense = QStringLiteral("סיווג חיובי אינו יכול להשתייך להוצאה");
inline const QString msgMinusKindOnIncome = QStringLiteral("סיווג שלילי אינו יכול להשתייך להכנסה");
inline const QString msgKindNotInList = QStringLiteral("הערך בסיווג אינו תואם את הרשימה");
inline const QString msgTypeInvalid = QStringLiteral("הסוג שמילאת אינו חוקי");
inline const QString msgDateInvalid = QStringLiteral("התאריך אינו חוקי");
inline const QString msgAboveRed =
    QStringLiteral(".הינך מעדכן נתון הנמצא לפני שורת האיפוס. עדכון זה עלול לעדכן נתוני היסטוריה");
inline const QString msgMovesAboveRed =
    QStringLiteral(".שורה זו תעבור להיות לפני שורת האיפוס. עדכון זה עלול לעדכן נתוני היסטוריה");
// The question for a new date of the new line (isNewLine) or of a bad line of a second copy.
QString newLineAboveRedMessage(bool isNewLine);

// The kind cell's text made ready for the commit (the form the cell shows, sign last):
// an emptied cell gets "+0"/"-0" by the line's side (unless the line is the new line without a
// kind), a bare number gets a plus sign ("12" -> "12+", also on an expense line).
QString normaliseKindCell(const QString& cellText, const lineRecord& line, bool onNewLine);

enum class KindVerdict { Accept, PlusOnExpense, MinusOnIncome, NotInList, StopSilently };
// Judges a new kind (sign first). `cellWasEmpty`: the cell text before normalising was empty.
KindVerdict judgeKind(const QString& newKind, bool cellWasEmpty, const lineRecord& line,
                      bool onNewLine, bool hasSetAnySumInCurNewLine,
                      const ClassificationModel& model);
QString kindVerdictMessage(KindVerdict v);   // "" for Accept and StopSilently

// Reference (50) and detail (100) cells.
enum class TextColumn { Confirm, Detail };
int textLimit(TextColumn c);
QString tooLongMessage(TextColumn c);
struct TextCommit {
    QString cellText;   // as typed, after the cut
    QString value;      // what is stored: one blank for an empty text
    bool cut = false;   // longer than the limit: the message is shown before storing
};
TextCommit prepareText(TextColumn c, const QString& typed);

// A typed date: d/m/yyyy (or yy), d.m.yyyy, d-m-yyyy or yyyy-mm-dd; invalid when it is none of
// them. The one reader of dates typed by the user: the grid's date cells and every date field of
// the program's windows read their text with it, so they all accept the same texts.
QDate parseCellDate(const QString& text);

} // namespace model