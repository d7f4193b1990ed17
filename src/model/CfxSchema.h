#pragma once
// Building cash-flow files (.cfx) from the schema and fixture SQL, and writing the parameters
// database. The program itself never creates a cash-flow file: cfxtool and the tests do, through
// these functions. Failures throw platform::DbError with a readable message.
#include <QString>
#include <QStringList>

namespace model {

// The schema of a cash-flow file (tools/cfx-schema.sql, compiled in).
QString cfxSchemaSql();

// The tables the schema creates, in schema order.
const QStringList& cfxTables();

struct CfxBuildOptions {
    bool applySchema = true;   // false: the fixture SQL creates every table itself
    bool force = false;        // replace an existing file
    QStringList omitTables;    // schema tables dropped before the fixture runs (e.g. invoiceCategs)
};

// Builds outPath from the schema and then the fixture SQL, in one transaction. The file appears
// only when everything succeeded; an existing file is kept unless options.force is set.
void buildCfx(const QString& outPath, const QString& fixtureSql, const CfxBuildOptions& options = {});

// Creates the parameters database when missing (table PARAMETER(PARAMETER, T)) and sets the
// value of one key, replacing the value it had.
void writeParameter(const QString& paramsPath, const QString& key, const QString& value);

} // namespace model