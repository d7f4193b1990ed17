// cfxtool: builds cash-flow files from SQL, prints their tables, and writes the parameters
// database.
//   cfxtool build <fixture.sql> <out.cfx> [--force] [--no-schema] [--omit <table>]...
//   cfxtool dump <file.cfx> [table]
//   cfxtool params <DunmarParams.mdb> <key> <value>
#include "model/CfxSchema.h"
#include "model/LineOrder.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The stream is built on first use and keeps its own buffer, so text may reach stdout only at a
// flush or when the stream is destroyed at exit.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Returns the exit code for a wrong command line, so callers can write "return usage()". The flush
// also pushes out any message a caller put into err() just before, ahead of this text.
int usage()
{
    err() << "usage:\n"
             "  cfxtool build <fixture.sql> <out.cfx> [--force] [--no-schema] [--omit <table>]...\n"
             "  cfxtool dump <file.cfx> [table]\n"
             "  cfxtool params <DunmarParams.mdb> <key> <value>\n";
    err().flush();
    return 2;
}

// Options and paths may come in any order: whatever is not an option is collected, and exactly two
// paths must remain, the SQL file first.
int build(const QStringList& args)
{
    QStringList positional;
    model::CfxBuildOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--force")) {
            options.force = true;
        } else if (a == QLatin1String("--no-schema")) {
            options.applySchema = false;
        } else if (a == QLatin1String("--omit")) {
            // The option takes the next argument whatever it looks like, so "--omit --force" omits
            // a table called "--force" and does not set force. Repeated options add to the list.
            if (i + 1 >= args.size())
                return usage();
            options.omitTables << args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            err() << "cfxtool: unknown option " << a << "\n";
            return usage();
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2)
        return usage();
    QFile f(positional[0]);
    if (!f.open(QIODevice::ReadOnly)) {
        err() << "cfxtool: cannot read " << positional[0] << "\n";
        return 1;
    }
    model::buildCfx(positional[1], QString::fromUtf8(f.readAll()), options);
    return 0;
}

// One field as dump prints it: Null distinct from any text, control characters escaped.
QString cell(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<NULL>");
    // Fifteen significant digits hide binary rounding: a stored 0.1 + 0.2 prints as 0.3, not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    QString s = v.toString();
    // Backslashes must be doubled first. Done after the tab step, a tab already turned into \t
    // would become \\t, which is how a real backslash followed by t prints.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return s;
}

int dump(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return usage();
    platform::Connection c;
    c.open(args[0]);
    const QString requested = args.size() == 2 ? args[1] : QStringLiteral("dunmar");
    // The table name is taken only from the file's own list of tables.
    const QVariant name = c.scalar(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {requested});
    if (!name.isValid() || name.isNull()) {
        err() << "cfxtool: no table " << requested << " in " << args[0] << "\n";
        return 1;
    }
    // This is the name as the file spells it, since the lookup ignores ASCII case. It goes into
    // the SQL text through sql() because a table name cannot be a bound parameter.
    const platform::TableName table = name.toString();
    QString sql = QStringLiteral("SELECT * FROM ") + table.sql();
    // The columns decide, not the table's name: one missing column makes this false, and the rows
    // then come in rowid order.
    bool isLines = true;
    for (const char* f : {"id", "kind", "date", "detail", "in", "out"})
        isLines = isLines && c.columnExists(table, QString::fromLatin1(f));
    if (isLines)
        sql += QStringLiteral(" ORDER BY ") + model::lineOrder();
    else
        sql += QStringLiteral(" ORDER BY rowid");

    // Still false after the loop when no row came; the column names are then asked of the
    // connection, so an empty table prints its heading too.
    bool header = false;
    c.forEach(sql, {}, [&](const platform::Row& row) {
        if (!header) {
            out() << row.names().join(QLatin1Char('\t')) << "\n";
            header = true;
        }
        QStringList fields;
        for (int i = 0; i < row.size(); ++i)
            fields << cell(row.value(i));
        out() << fields.join(QLatin1Char('\t')) << "\n";
        return true;
    });
    if (!header)
        out() << c.columns(table).join(QLatin1Char('\t')) << "\n";
    out().flush();
    return 0;
}

int params(const QStringList& args)
{
    if (args.size() != 3)
        return usage();
    model::writeParameter(args[0], args[1], args[2]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name; with the command taken off below, each command finds its own first
    // argument at index 0.
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // The commands catch nothing themselves: a std::exception from any of them ends here as a
    // message and exit code 1, while an unknown command falls through to the usage text and 2.
    try {
        if (command == QLatin1String("build"))
            return build(args);
        if (command == QLatin1String("dump"))
            return dump(args);
        if (command == QLatin1String("params"))
            return params(args);
    } catch (const std::exception& e) {
        err() << "cfxtool: " << e.what() << "\n";
        err().flush();
        return 1;
    }
    return usage();
}
