/*
 * Turns fixture SQL into a database file in the mailbox folder, under the table name the simulated
 * bank uses.
 */
#include "support/SimulatedBank.h"

#include "platform/Connection.h"
#include "platform/Mailbox.h"
#include "shell/Connections.h"
#include "support/Fixtures.h"

#include <QFile>

namespace testsupport {

const QString kSimulatedBankBinding = QStringLiteral("UPDATE Defaults SET iBank=11, AccountNum='12-345';");

bool writeSimulatedBankFile(const QString& extraSql)
{
    QString sql = fixtureText(QStringLiteral("bank-leumi.sql")) + extraSql;
    // Done after joining, so the rows in extraSql are renamed too.
    sql.replace(QStringLiteral("leumiOsh"), QStringLiteral("poalimOsh"));
    const QString folder = platform::Mailbox::folder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + QLatin1Char('/') + shell::Connections::bankDataFileName(10);
    // Removed first so that the script does not run on tables from an earlier call.
    QFile::remove(path);
    platform::Connection c;
    c.open(path, true);
    c.executeScript(sql);
    return true;
}

} // namespace testsupport
