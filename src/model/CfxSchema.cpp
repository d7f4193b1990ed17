/*
 * Creates cash-flow database files from the built-in schema and a fixture script, and sets single
 * values in the parameters database. buildCfx checks its arguments first, then does all the SQL
 * work in a ".part" file next to the target, and renames that file once the transaction is
 * committed and the connection closed. writeParameter works directly on its database, in a
 * transaction of its own.
 */
#include "model/CfxSchema.h"

#include "platform/Connection.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

// Stays outside namespace model because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initSchemaResource()
{
    // The resource lives in a static library: make sure its initialiser is linked and run.
    Q_INIT_RESOURCE(cfx_schema);
}

namespace model {

QString cfxSchemaSql()
{
    initSchemaResource();
    QFile f(QStringLiteral(":/tools/cfx-schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw platform::DbError(QStringLiteral("the cash-flow file schema is missing from the build"));
    return QString::fromUtf8(f.readAll());
}

const QStringList& cfxTables()
{
    static const QStringList tables = {
        QStringLiteral("dunmar"),        QStringLiteral("Defaults"),
        QStringLiteral("category"),      QStringLiteral("Types"),
        QStringLiteral("TypesCategories"), QStringLiteral("invoiceCategs"),
        QStringLiteral("ConstantLines"), QStringLiteral("mergedBanks"),
    };
    return tables;
}

static void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void buildCfx(const QString& outPath, const QString& fixtureSql, const CfxBuildOptions& options)
{
    // Names are checked before any file is touched, and must match cfxTables() in letter case too.
    for (const QString& t : options.omitTables) {
        if (!cfxTables().contains(t))
            throw platform::DbError(QStringLiteral("not a table of the schema: %1").arg(t));
    }
    const QFileInfo out(outPath);
    if (out.exists() && !options.force)
        throw platform::DbError(
            QStringLiteral("%1 exists; use --force to replace it").arg(outPath));
    if (!out.absoluteDir().exists())
        throw platform::DbError(QStringLiteral("no such folder: %1").arg(out.absolutePath()));

    // Build beside the target and move it into place only when complete, so that a faulty
    // fixture never leaves a half-built file (or destroys the previous one).
    const QString part = out.absoluteFilePath() + QStringLiteral(".part");
    // An interrupted build may have left a part file or its journal behind; the new database must
    // not start from either.
    removeWithJournal(part);
    try {
        platform::Connection c;
        c.open(part, true);
        {
            platform::Connection::Transaction tx(c);
            // Without the schema there is nothing to drop, so omitTables has no effect then,
            // though its names are still checked.
            if (options.applySchema) {
                c.executeScript(cfxSchemaSql());
                for (const QString& t : options.omitTables)
                    c.dropTable(t);
            }
            c.executeScript(fixtureSql);
            tx.commit();
        }
        c.close();
    } catch (...) {
        // The connection was declared inside the try block, so it is already destroyed here and no
        // longer holds the file being removed.
        removeWithJournal(part);
        throw;
    }
    // QFile::rename does not overwrite, so the old file has to go first. Its journal goes with it,
    // since SQLite could otherwise take it for the journal of the new database.
    if (out.exists())
        removeWithJournal(out.absoluteFilePath());
    if (!QFile::rename(part, out.absoluteFilePath())) {
        removeWithJournal(part);
        throw platform::DbError(QStringLiteral("cannot write %1").arg(outPath));
    }
}

static void openParams(platform::Connection& c, const QString& paramsPath)
{
    c.open(paramsPath, true);
    c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PARAMETER (PARAMETER TEXT, T TEXT)"));
}

void writeParameter(const QString& paramsPath, const QString& key, const QString& value)
{
    platform::Connection c;
    openParams(c, paramsPath);
    platform::Connection::Transaction tx(c);
    const int changed = c.execute(
        QStringLiteral("UPDATE PARAMETER SET T = ? WHERE PARAMETER = ?"), {value, key});
    // The table has no unique key, so the insert runs only when the update found no row; otherwise
    // a key would gain a second row.
    if (changed == 0)
        c.execute(QStringLiteral("INSERT INTO PARAMETER (PARAMETER, T) VALUES (?, ?)"),
                  {key, value});
    tx.commit();
}

} // namespace model
