/*
 * Turns the fault that model::lineIdsFault finds in a lines table into the refusal text for the
 * user and leaves the count or the shared id in the trace; a table without a fault gives an empty
 * string.
 */
#include "startup/LineIds.h"

#include "model/Formats.h"
#include "model/LinesTable.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/DbError.h"

namespace startup {

QString lineIdsRefusal(platform::Connection& cn, const platform::TableName& table)
{
    const std::optional<model::LineIdsFault> fault = model::lineIdsFault(cn, table);
    if (!fault)
        return {};
    // fault->twice is read only for LineIdTwice; any other failure is traced with the notWhole
    // count.
    if (fault->failure != platform::DbFailure::LineIdTwice) {
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("lines whose id is no whole number of 64 bits: ")
                                                      + QString::number(fault->notWhole));
        return platform::dbFailureText(fault->failure) + QStringLiteral(". לא ניתן לתקן את הקובץ, והוא לא שונה.");
    }
    const QString id = QString::number(fault->twice);
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("more than one line with the id ") + id);
    return QStringLiteral("בקובץ יש שתי שורות או יותר עם המזהה %1. לא ניתן לתקן את הקובץ, והוא לא שונה.").arg(model::ltrText(id));
}

} // namespace startup
