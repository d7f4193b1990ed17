#pragma once
// The cash-flow file that the add-line dialog writes to: its kinds, types and reset line as the
// dialog reads them, whether a line may be added to it at all, and the writing of the line.
// Plain logic over a connection; the dialog is a view of it.
#include "model/ClassificationModel.h"
#include "model/LineRecord.h"
#include "model/ResetMarker.h"

#include <QDate>
#include <QString>

namespace platform {
class Connection;
}

namespace forecast {

struct AddLineTarget {
    model::ClassificationModel classes;   // kinds and types of the file
    QString targetInType;                    // names of the types numbered 1 and 2
    QString targetOutType;
    QString ipusID;                          // the reset line
    QDate ipusDate;
    int resetLineCount = 0;
};

inline const QString noResetLineMessage =
    QStringLiteral("בקובץ אין שורת איפוס, ולכן לא ניתן להוסיף לו שורה");
inline const QString noTypesMessage = QStringLiteral("error: no types");
QString resetLineCountMessage(int count);   // "number of ipus lines in DB is N"

// Reads the file's reset line, kinds and types from the lines table `table` (a fixed name).
// Throws platform::DbError.
AddLineTarget readKindsAndTypes(platform::Connection& cn, const platform::TableName& table);

// Why no line may be added to the file (no reset line, no types), or an empty text.
QString addLineRefusal(const AddLineTarget& target);

// Writes the line (memo "newline ללא צבע", one blank for an empty reference or detail, the
// type's number) and moves the reset marker after it, in one transaction: either both happen or
// neither. Every value is bound. Returns where the marker is now; throws platform::DbError.
model::ResetMarkerMove addOneLine(platform::Connection& cn, const platform::TableName& table,
                                     const AddLineTarget& target, const lineRecord& line);

} // namespace forecast
