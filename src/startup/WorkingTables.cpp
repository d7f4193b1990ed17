/*
 * Removes the working tables that an earlier run left in the data file and returns the names it
 * dropped. The drops share one transaction; the file may then be compacted, and a failure there
 * does not change the result. An empty list means that there were none or that the drop failed.
 */
#include "startup/WorkingTables.h"

#include "model/Trace.h"
#include "platform/Connection.h"

namespace startup {

const QStringList& workingTables()
{
    static const QStringList names{QStringLiteral("tempDunmar"), QStringLiteral("bckpDunmar"),
                                   QStringLiteral("savedDunmar")};
    return names;
}

QStringList dropLeftoverWorkingTables(platform::Connection& cn)
{
    model::TracedProc p(QStringLiteral("dropLeftoverWorkingTables"));
    QStringList left;
    try {
        for (const QString& t : workingTables())
            if (cn.tableExists(t))
                left << t;
        if (left.isEmpty())
            return left;
        p.log(QStringLiteral("left by an earlier run: ") + left.join(QLatin1String(", ")));
        platform::Connection::Transaction tx(cn);
        for (const QString& t : left)
            cn.dropTable(t);
        tx.commit();
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("cannot drop them: ") + e.message());
        return {};
    }
    try {
        const qint64 pages = cn.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        const qint64 free = cn.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
        p.log(QStringLiteral("free pages: %1 of %2").arg(free).arg(pages));
        // Compacts from a quarter of free pages on: 25 of 100 is enough, 24 is not.
        if (free > 0 && free * 4 >= pages) {
            // SQLite refuses VACUUM inside a transaction, so it has to come after the block that
            // holds tx.
            cn.execute(QStringLiteral("VACUUM"));
            p.log(QStringLiteral("room given back"));
        }
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("the room is kept: ") + e.message());
    }
    return left;
}

} // namespace startup
