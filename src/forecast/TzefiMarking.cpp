/*
 * Works out the smallest change that brings a line to the dialog's answer, and words each step as
 * an UPDATE.
 */
#include "forecast/TzefiMarking.h"

#include "model/MainGridState.h"
#include "platform/SqlIdentifier.h"

namespace forecast {

// An unmarked line with relate 0 and both boxes ticked gives S1, S2 and relate 99; asking the same
// again gives no statement.
TzefiChange planTzefiMark(bool isTzefi, qint16 relate, const TzefiAnswer& answer)
{
    TzefiChange c{isTzefi, relate, {}};
    if (answer.isTzefi) {
        if (!c.isTzefi) {
            c.isTzefi = true;
            c.statements << TzefiStatement::S1;
        }
        if (answer.autoSubtract) {
            if (c.relate != 99) {
                c.relate = 99;
                c.statements << TzefiStatement::S2;
            }
        } else if (c.relate == 99) {
            // Only 99 is reset here; a relate of 5 stays 5.
            c.relate = 0;
            c.statements << TzefiStatement::S3;
        }
    } else if (c.isTzefi) {
        // Unmarking drops relate whatever it was, and autoSubtract is not looked at.
        c.isTzefi = false;
        c.relate = 0;
        c.statements << TzefiStatement::S4;
    }
    return c;
}

QString tzefiStatementSql(TzefiStatement statement, const QString& table)
{
    QString set;
    switch (statement) {
    case TzefiStatement::S1: set = QStringLiteral("IndTzefi = 1"); break;
    case TzefiStatement::S2: set = QStringLiteral("[relate] = 99"); break;
    case TzefiStatement::S3: set = QStringLiteral("[relate] = 0"); break;
    case TzefiStatement::S4: set = QStringLiteral("IndTzefi = 0, [relate] = 0"); break;
    }
    // A table name cannot be a bound value, so it passes through checkedLinesTable before it is
    // joined to the text.
    return QStringLiteral("UPDATE ") + MainGridState::checkedLinesTable(table).sql()
           + QStringLiteral(" set ") + set + QStringLiteral(" WHERE id = ?");
}

} // namespace forecast
