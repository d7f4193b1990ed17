/*
 * Prepares and runs the program on a file and a bank's data that belong together, and reads back
 * what the run did. The constructor writes both into the run's data folder; start() then hands the
 * program a script and the environment that points it at them. The free functions supply extra SQL
 * for the constructor and actions for the script, so they are called before the run, while the
 * last ones look up rows in dumped grids or in a database.
 */
#include "support/CoordRun.h"

#include "model/CfxSchema.h"
#include "platform/Connection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace testsupport {

CoordRun::CoordRun(const QString& extraBankSql, const QString& extraCfxSql, Ids ids)
{
    QString sql = fixtureText(QStringLiteral("basic.sql"));
    // replace() changes nothing when it does not find its text, so these values must match
    // basic.sql character for character. The account 12-345 is the one that largeBankRows gives
    // its rows.
    sql.replace(QStringLiteral("VALUES (NULL, -5000, 1, 0, '(none)', 30)"),
                QStringLiteral("VALUES (NULL, -5000, 1, 2, '12-345', 30)"));
    model::CfxBuildOptions options;
    if (ids == Ids::NotCounted) {
        // The schema goes in front of the fixture's SQL instead, stripped of AUTOINCREMENT;
        // applying it here too would create the tables twice. Without that word SQLite may give
        // the id of a deleted last row to a new one.
        options.applySchema = false;
        sql.prepend(model::cfxSchemaSql().remove(QStringLiteral("AUTOINCREMENT")) + QLatin1Char('\n'));
    }
    // The extra SQL runs after the fixture, so it can change or delete the fixture's rows as well
    // as add to them.
    cfx = buildCfxFromSql(env.data, sql + QLatin1Char('\n') + extraCfxSql, QStringLiteral("coord.cfx"), options);
    QFile bank(path(QStringLiteral("bank.sql")));
    if (bank.open(QIODevice::WriteOnly))
        bank.write((fixtureText(QStringLiteral("bank-leumi.sql")) + extraBankSql).toUtf8());
    // This becomes XDG_RUNTIME_DIR in environment(). Such a folder has to belong to its user alone
    // (mode 0700), and it must exist before its permissions can be set.
    QDir().mkpath(path(QStringLiteral("run")));
    QFile::setPermissions(path(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A QVERIFY that fails here returns from this function only, so the calling test goes on unless it
// checks QTest::currentTestFailed().
void CoordRun::start(const QStringList& actions, const QString& agentMode, bool hold,
                     const QStringList& secondActions)
{
    // The title shows as the load begins: the actions wait until the grid is filled.
    QStringList lines{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                      QStringLiteral("window דונמר - coord"), QStringLiteral("loaded")};
    lines << actions;
    // The script stops after the actions, with the program still open, until the file "release"
    // appears in the run's folder. The closing action therefore comes last.
    if (hold)
        lines << QStringLiteral("waitfile ") + path(QStringLiteral("release"));
    lines << QStringLiteral("word close");
    QVERIFY(ProgramRun::start(lines, environment(agentMode), secondActions));
}

QMap<QString, QString> CoordRun::environment(const QString& agentMode) const
{
    QMap<QString, QString> environment{
        {QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10")},
        {QStringLiteral("DUNMAR_BANK_FIXTURE"), path(QStringLiteral("bank.sql"))},
        {QStringLiteral("DUNMAR_AGENT_MODE"), agentMode},
        {QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run"))}};
    // A display takes precedence over a screen size; with neither, this map leaves the platform
    // unset.
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("DUNMAR_MESSAGE_LOG"), QString());
    } else if (screen.isValid()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), offscreenOf(screen));
    }
    return environment;
}

// The wait also ends when the program does, so a run that died early does not use up the whole
// time limit. The second look at the file tells the two endings apart, and still accepts a file
// written just before the exit.
bool CoordRun::waitForFile(const QString& name)
{
    return waitFor([&] {
        return QFile::exists(path(name)) || process.state() == QProcess::NotRunning;
    }) && QFile::exists(path(name));
}

// Opening for writing is enough to create the empty file, since only its existence is waited for.
void CoordRun::release(const QString& name)
{
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
}

// The detail of the i-th row of a kind: the stem and two letters, one run of right-to-left text
// (a bank's file keeps its runs in reverse order).
QString largeRowDetail(const QString& stem, int i)
{
    // The two digits of i become letters counted from alef: 23 gives U+05D2 and U+05D3. Up to 269
    // the first one stays within the Hebrew letters, and no two numbers share a pair.
    return stem + QChar(0x05D0 + i / 10) + QChar(0x05D0 + i % 10);
}

// Lines after the reset line (2024-03-05) up to the target date, of figures near the largest:
// `count` of income and as many of expense, a line of the largest income and one of the largest
// expense, and one of ten digits.
QString largeLines(int count)
{
    // Amounts are passed as text because arg() writes a double with six significant digits by
    // default, which would turn 999999999999.99 into 1e+12. The day 6 + i % 3 runs over 7, 8, 6
    // and so stays one digit behind the 0. The confirm numbers of income and expense stay apart up
    // to a count of 100; from 101 on, 9000 + i reaches 9101.
    const QString line = QStringLiteral("('%1', '2024-03-0%2', '%3', '%4', %5, %6, %7, ' ', 'ללא צבע', 0, 0)");
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << line.arg(QStringLiteral("+1")).arg(6 + i % 3).arg(9000 + i).arg(largeRowDetail(kLargeIncome, i))
                    .arg(QStringLiteral("999999999999.99"), QStringLiteral("0"), QStringLiteral("1"))
             << line.arg(QStringLiteral("-3")).arg(6 + i % 3).arg(9100 + i).arg(largeRowDetail(kLargeExpense, i))
                    .arg(QStringLiteral("0"), QStringLiteral("999999999999.97"), QStringLiteral("2"));
    rows << line.arg(QStringLiteral("+1")).arg(6).arg(8001).arg(QStringLiteral("טריליון נכנס"))
                .arg(QStringLiteral("1000000000000"), QStringLiteral("0"), QStringLiteral("1"))
         << line.arg(QStringLiteral("-3")).arg(6).arg(8002).arg(QStringLiteral("טריליון יוצא"))
                .arg(QStringLiteral("0"), QStringLiteral("1000000000000"), QStringLiteral("2"))
         << line.arg(QStringLiteral("-3")).arg(7).arg(8003).arg(QStringLiteral("מיליארדים"))
                .arg(QStringLiteral("0"), QStringLiteral("9876543210.05"), QStringLiteral("2"));
    return QStringLiteral("\nINSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                          "IndTzefi) VALUES %1;\n")
        .arg(rows.join(QStringLiteral(",\n")));
}

// Bank rows after the reset line up to the target date, of the largest figures a bank's file may
// hold: `count` of income and as many of expense.
QString largeBankRows(int count)
{
    // The values go in by position, as the INSERT names no columns. The income equals that of
    // largeLines, while the expense is one hundredth more (.98 against .97). The count must be at
    // least 1, since VALUES without a row is not valid SQL.
    const QString row = QStringLiteral("('12-345', '2024-03-0%1', 0, %2, '%3', '%4', %5, %6, -999999999999.99)");
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << row.arg(6 + i % 3).arg(100 + i).arg(7000 + i).arg(largeRowDetail(kLargeIncome, i))
                    .arg(QStringLiteral("999999999999.99"), QStringLiteral("0"))
             << row.arg(6 + i % 3).arg(200 + i).arg(7100 + i).arg(largeRowDetail(kLargeExpense, i))
                    .arg(QStringLiteral("0"), QStringLiteral("999999999999.98"));
    return QStringLiteral("\nINSERT INTO leumiOsh VALUES %1;\n").arg(rows.join(QStringLiteral(",\n")));
}

QStringList openCoordinationScreen()
{
    return {QStringLiteral("click cmdBankCoordination"), QStringLiteral("focus cmdExitCoordination"),
            QStringLiteral("click chkShowCoordinatedRows")};
}

// The marks gather first and the single click comes last, so all the named lines and bank rows are
// linked in one step.
QStringList linkLines(const QStringList& lines, const QStringList& bankRows)
{
    QStringList a;
    for (const QString& l : lines)
        a << QStringLiteral("mark msfgMain ") + l;
    for (const QString& b : bankRows)
        a << QStringLiteral("mark msfgBank ") + b;
    a << QStringLiteral("click cmdCoordinate");
    return a;
}

// The number keeps several dumps of one script apart: 2 writes main2.txt and bank2.txt.
QStringList dumpGrids(const CoordRun& run, int n)
{
    return {QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main%1.txt").arg(n)),
            QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank%1.txt").arg(n))};
}

// The first match wins. value() gives an empty text for a row too short to have the column, so
// such rows are passed over unless the detail sought is empty.
QStringList rowOf(const QList<QStringList>& grid, const QString& detail)
{
    for (const QStringList& r : grid)
        if (r.value(cDetail) == detail)
            return r;
    return {};
}

// A detail that is not in the grid yields an empty row and so false: to show that a line is there
// but not coordinated, a test must check rowOf as well.
bool coordinated(const QList<QStringList>& grid, const QString& detail)
{
    const QStringList r = rowOf(grid, detail);
    return r.value(cMark) == QLatin1String("v")
           && (r.value(cColour) == kCoordinatedColour || r.value(cColour) == QLatin1String("#6eff6e"));
}

// The table's name is joined into the text because SQL cannot bind a name as a parameter; the
// detail is bound. The quotes around "in" are needed, as IN is an SQL keyword.
QString amountsAndDate(platform::Connection& c, const QString& table, const QString& detail)
{
    const auto r = c.queryOne(QStringLiteral("SELECT \"in\", \"out\", date FROM ") + table
                                  + QStringLiteral(" WHERE detail=?"),
                              {detail});
    if (!r)
        return QStringLiteral("<none>");
    return QStringLiteral("%1/%2/%3").arg(r->number(QStringLiteral("in"))).arg(r->number(QStringLiteral("out")))
        .arg(r->text(QStringLiteral("date")));
}

} // namespace testsupport
