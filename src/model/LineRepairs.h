#pragma once
// The decisions of the repairs that loading a file makes on each line it reads.
#include <QDate>
#include <QString>
#include <QVariant>

namespace model {

// A line inserted from the grid keeps "newline " (eight characters) in front of its colour
// name until the next load.
bool hasUnsavedPrefix(const QString& memo);
QString stripUnsavedPrefix(const QString& memo);   // the memo from its ninth character on

// The date of a line as stored (platform::storedDate, the test isdate() makes); Null or a
// value that is no such date reads as emptyDate.
QDate lineDateFromField(const QVariant& v);

// The date as the statements compare it: ISO text.
QString dateForSql(const QDate& d);

// The message shown before a line with an unknown kind is deleted; kindShown is the kind in
// display form.
QString unknownKindMessage(const QString& kindShown);
inline const QString unknownKindTitle = QStringLiteral("סיווג לא חוקי");

} // namespace model