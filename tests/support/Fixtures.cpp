/*
 * Builds small SQLite files from SQL text, spoils some of them on purpose and reads values back. A
 * fixture's name becomes a path, then its text, then a file made by model::buildCfx, whose path is
 * what the callers pass on to the other helpers. Damage is done either through the schema table or
 * by writing over raw bytes with writeFileBytes. No connection is shared: a helper that needs one
 * opens its own, and the raw writes come only after that connection has closed.
 */
#include "support/Fixtures.h"

#include "platform/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cmath>

namespace testsupport {

QString fixturePath(const QString& name)
{
    return sourcePath(QStringLiteral("tests/fixtures/") + name);
}

QString fixtureText(const QString& name)
{
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly))
        throw platform::DbError(QStringLiteral("no fixture %1").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

QString buildFixture(const QString& folder, const QString& fixtureName, const QString& outName,
                     const model::CfxBuildOptions& options)
{
    // Only the last extension is dropped: "basic.sql" gives "basic.cfx", "a.b.sql" gives
    // "a.b.cfx".
    const QString name =
        outName.isEmpty() ? QFileInfo(fixtureName).completeBaseName() + QStringLiteral(".cfx") : outName;
    return buildCfxFromSql(folder, fixtureText(fixtureName), name, options);
}

QString buildCfxFromSql(const QString& folder, const QString& sql, const QString& outName,
                        const model::CfxBuildOptions& options)
{
    const QString path = QDir(folder).filePath(outName);
    model::buildCfx(path, sql, options);
    return path;
}

QString makeParamsDb(const QString& folder, const QList<QPair<QString, QString>>& entries)
{
    const QString path = QDir(folder).filePath(QStringLiteral("DunmarParams.mdb"));
    // Without entries the loop below would never run and no file would be made, so the empty table
    // is created here.
    if (entries.isEmpty()) {
        platform::Connection c;
        c.open(path, true);
        c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PARAMETER (PARAMETER TEXT, T TEXT)"));
        return path;
    }
    for (const auto& [key, value] : entries)
        model::writeParameter(path, key, value);
    return path;
}

// An unreadable file and an empty one give the same answer, so a test that compares bytes should
// first know that the file has some.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& data, qint64 at)
{
    QFile f(path);
    // WriteOnly cuts the file to nothing first, which suits a whole new content; ReadWrite keeps
    // the bytes around the ones written over.
    if (!f.open(at < 0 ? QIODevice::WriteOnly : QIODevice::ReadWrite))
        return false;
    return (at < 0 || f.seek(at)) && f.write(data) == data.size();
}

bool damageRootPage(const QString& path, const QString& table)
{
    qint64 root = 0, pageSize = 0;
    {
        platform::Connection c;
        c.open(path);
        root = c.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name=?"), {table}).toLongLong();
        pageSize = c.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    // SQLite counts pages from 1, so root page 5 with pages of 4096 bytes starts at 4 * 4096 =
    // 16384. Page 1 is refused because it holds the file header and the schema table. 0x7F is none
    // of the b-tree page types, which makes the page unreadable as one.
    return root > 1 && pageSize > 0 && writeFileBytes(path, QByteArray(16, '\x7F'), (root - 1) * pageSize);
}

void addIdDeclarationRows()
{
    QTest::addColumn<QString>("idColumn");
    QTest::newRow("INT PRIMARY KEY") << QStringLiteral("id INT PRIMARY KEY");
    QTest::newRow("INTEGER PRIMARY KEY DESC") << QStringLiteral("id INTEGER PRIMARY KEY DESC");
    QTest::newRow("the row number") << QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString rebuiltLinesSql(const QString& idColumn, const QMap<QString, QString>& values)
{
    // "in" is an SQL keyword and carries its quotes in this list, so an expression for it in
    // values must be keyed with the quotes too.
    QStringList columns = QStringLiteral("kind date confirm detail \"in\" out TypeNum zee memo relate IndTzefi")
                              .split(QLatin1Char(' '));
    QStringList declared = columns;
    if (!idColumn.isEmpty()) {
        // The first word of the declaration is the column's name: "id INT PRIMARY KEY" is declared
        // whole but selected as "id". Both lists grow at the front together, since the INSERT
        // pairs them by position.
        columns.prepend(idColumn.section(QLatin1Char(' '), 0, 0));
        declared.prepend(idColumn);
    }
    QStringList selected;
    for (const QString& c : columns)
        selected << values.value(c, c);
    // The rename frees the name for the new table and keeps the rows to copy from. Both texts go
    // in through one arg() call, so a %1 inside an expression is not replaced in its turn.
    return QStringLiteral("ALTER TABLE dunmar RENAME TO keyed;\n"
                          "CREATE TABLE dunmar (%1);\n"
                          "INSERT INTO dunmar SELECT %2 FROM keyed;\n"
                          "DROP TABLE keyed;\n")
        .arg(declared.join(QStringLiteral(", ")), selected.join(QStringLiteral(", ")));
}

bool misindexLines(const QString& path)
{
    // The inner block closes the first connection, so the checks run on one that reads the edited
    // schema afresh. SQLite lets sqlite_master be updated only while writable_schema is on. A
    // table without rows has no entry to miss, so both checks pass and the answer is false.
    try {
        {
            platform::Connection c;
            c.open(path);
            c.execute(QStringLiteral("CREATE INDEX dunmar_detail ON dunmar(detail)"));
            c.execute(QStringLiteral("PRAGMA writable_schema=ON"));
            c.execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX dunmar_detail ON dunmar(memo)' "
                                     "WHERE name = 'dunmar_detail'"));
            c.execute(QStringLiteral("PRAGMA writable_schema=OFF"));
        }
        platform::Connection c;
        c.open(path);
        return c.scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok")
               && c.scalar(QStringLiteral("PRAGMA integrity_check")).toString().contains(QLatin1String("missing from index"));
    } catch (const platform::DbError&) {
        return false;
    }
}

// The source must already have the index dunmar_detail, as misindexLines leaves it: the UPDATE
// here only declares it anew and creates nothing.
bool misindexedTwin(const QString& path, const QString& twin)
{
    // The change counter, and the number that tells the header's page count is valid for it.
    constexpr qint64 kCounterAt = 24, kValidForAt = 92;
    const QByteArray original = fileBytes(path);
    // An SQLite header takes 100 bytes; both numbers copied back below lie inside it.
    if (original.size() < 100 || !writeFileBytes(twin, original))
        return false;
    try {
        platform::Connection c;
        c.open(twin);
        c.execute(QStringLiteral("PRAGMA writable_schema=ON"));
        c.execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX dunmar_detail ON dunmar(date)' "
                                 "WHERE name = 'dunmar_detail'"));
        c.execute(QStringLiteral("PRAGMA writable_schema=OFF"));
    } catch (const platform::DbError&) {
        return false;
    }
    // Committing the schema change moved these numbers on, so they are put back once the
    // connection has closed; done earlier, the commit would write over them.
    if (!writeFileBytes(twin, original.mid(kCounterAt, 4), kCounterAt)
        || !writeFileBytes(twin, original.mid(kValidForAt, 4), kValidForAt))
        return false;
    const QByteArray made = fileBytes(twin);
    try {
        platform::Connection c;
        c.openReadOnly(twin);
        // The twin counts only if it differs from the source in content while size and counter
        // agree, and if the full check does report the index.
        return made.size() == original.size() && made.mid(kCounterAt, 4) == original.mid(kCounterAt, 4)
               && made != original
               && c.scalar(QStringLiteral("PRAGMA integrity_check")).toString().contains(QLatin1String("missing from index"));
    } catch (const platform::DbError&) {
        return false;
    }
}

double scalarIn(const QString& path, const QString& sql, const QVariantList& params)
{
    platform::Connection c;
    c.open(path);
    return c.scalar(sql, params).toDouble();
}

std::unique_ptr<platform::Connection> putInState(const QString& path, SourceState state)
{
    // The journal mode cannot be switched inside a transaction, so it is set before begin(). The
    // INSERT then takes the write lock and stays uncommitted for as long as the caller keeps the
    // connection. Its large amount would show in any sum that wrongly counted it.
    auto c = std::make_unique<platform::Connection>();
    c->open(path);
    if (state != SourceState::HeldWriting)
        c->scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (state == SourceState::Wal)
        return nullptr;   // closing leaves the file in WAL mode, its log folded in
    c->begin();
    c->execute(QStringLiteral("INSERT INTO dunmar (kind, date, \"in\", out, zee) VALUES ('+1', '2024-03-05', 99999, 0, ' ')"));
    return c;
}

// Adds up in SQL and rounds once more at the end, as converted lines may have fractions of an
// agora. total() gives 0 when no line matches, where sum() would give Null. A line whose date
// SQLite cannot read is left out.
qint64 linesAgorotUpTo(const QString& path, const QDate& day, bool merged)
{
    // Each line's own agorot, halves away from zero (SQLite's round()); a Null amount adds nothing.
    const QString line = QStringLiteral(
        "(coalesce(round(d.\"in\" * 100), 0) - coalesce(round(d.out * 100), 0))");
    const QString plain = QStringLiteral("SELECT total(%1) FROM dunmar d WHERE date(d.date) <= ?").arg(line);
    // A positive factor multiplies and a negative one divides by its size: 1000 agorot become 4000
    // with 4 and 250 with -4. A zero factor, or no matching row, leaves the line as it is. The
    // GLOB keeps out a zee that does not start with a digit, which CAST would turn into 0 and
    // match to an index of 0.
    const QString converted = QStringLiteral(
        "SELECT total(CASE WHEN m.conv > 0 THEN %1 * m.conv "
        "WHEN m.conv < 0 THEN %1 / -m.conv ELSE %1 END) "
        "FROM dunmar d LEFT JOIN mergedBanks m ON trim(d.zee) GLOB '[0-9]*' "
        "AND m.\"index\" = CAST(trim(d.zee) AS INTEGER) WHERE date(d.date) <= ?").arg(line);
    return std::llround(scalarIn(path, merged ? converted : plain, {day.toString(Qt::ISODate)}));
}

} // namespace testsupport
