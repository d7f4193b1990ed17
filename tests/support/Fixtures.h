#pragma once
// Cash-flow files and parameters databases for tests, built by the same code as cfxtool.
// Fixture SQL lives in tests/fixtures/<name>.sql; it runs after the schema, in one transaction
// (so it holds no BEGIN/COMMIT of its own). Failures throw platform::DbError.
#include "model/CfxSchema.h"
#include "support/BuildPaths.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {
class Connection;
}

namespace testsupport {

// Path of tests/fixtures/<name> in the source tree ("basic.sql").
QString fixturePath(const QString& name);
// Text of tests/fixtures/<name>; throws when it is missing.
QString fixtureText(const QString& name);

// Builds folder/outName from the fixture file and returns its path. outName defaults to the
// fixture's base name with the extension .cfx.
QString buildFixture(const QString& folder, const QString& fixtureName, const QString& outName = {},
                     const model::CfxBuildOptions& options = {});

// Builds folder/outName from SQL text and returns its path.
QString buildCfxFromSql(const QString& folder, const QString& sql,
                        const QString& outName = QStringLiteral("test.cfx"),
                        const model::CfxBuildOptions& options = {});

// Creates folder/DunmarParams.mdb with the given keys (e.g. {"directory", folder}) and returns
// its path.
QString makeParamsDb(const QString& folder, const QList<QPair<QString, QString>>& entries = {});

// The bytes of a file ("" when it cannot be read): to show that a failed write changed nothing.
QByteArray fileBytes(const QString& path);
// Writes data as the whole file, or over its bytes from offset at on (a damaged file); false
// when it could not.
bool writeFileBytes(const QString& path, const QByteArray& data, qint64 at = -1);
// SQL that rebuilds the lines table as a plain table without its key: its columns declared
// without types, after an id column declared as idColumn ("id", "id INTEGER"; none when empty),
// each filled from the former table's column of that name or from the expression that values
// gives for it ({"id", "id + 100"}, {"confirm", "NULL"}).
QString rebuiltLinesSql(const QString& idColumn, const QMap<QString, QString>& values = {});
// For a test's _data(): the column "idColumn" with a row for each declaration of the id under
// which a new line must take its id from the program, not SQLite's row number (INT PRIMARY KEY,
// INTEGER PRIMARY KEY DESC), and one for the row number itself, for rebuiltLinesSql.
void addIdDeclarationRows();
// Overwrites the header of the root page of `table` in the file at path: the page is no b-tree
// page any more, which the database's own check finds. False when it could not.
bool damageRootPage(const QString& path, const QString& table);
// Gives the lines table of the file at path an index whose entries do not match the table: it
// is built on the details, then declared (in the schema, the index itself left as it is) on the
// colours. Every page stays sound: the full check finds the index out of step ("row 1 missing
// from index"), a check of the pages alone does not. False when it could not, or the file does
// not come out so.
bool misindexLines(const QString& path);
// Writes to twin a copy of the file at path whose index dunmar_detail no longer matches its table
// (the index is declared on the dates while its entries stay those of the details), with the
// header's change counter set back to the source file's: a different file, damaged in one index, of
// the same size and change counter. False when that could not be done.
bool misindexedTwin(const QString& path, const QString& twin);
// The first column of the first row of sql run on the file at path, through a connection of
// its own.
double scalarIn(const QString& path, const QString& sql, const QVariantList& params = {});
// The sum of the file's lines (income less expense) in whole agorot up to and including a day,
// each line's amounts rounded to the agora on their own (halves away from zero), dates compared
// as dates, worked out by our own SQL; in a merged file each line converted by its file's factor.
qint64 linesAgorotUpTo(const QString& path, const QDate& day, bool merged);

// A file as another program may leave it or hold it while it is read.
enum class SourceState {
    Wal,                // switched to WAL mode, nobody on it
    HeldWriting,        // another connection holds a write transaction with a new line in it
    WalHeldWriting      // both
};
// Puts the file at path into that state; the returned connection holds the transaction until it
// goes (rolled back then); nothing to hold for Wal.
std::unique_ptr<platform::Connection> putInState(const QString& path, SourceState state);

} // namespace testsupport
