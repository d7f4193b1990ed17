/*
 * Sets up a test run of the program in the run's folder and steers it from the test. The
 * constructor lays down the cash-flow file, the bank rows and the runtime folder, and start() then
 * passes their paths on in the script and the environment. Once the program runs, the two sides
 * signal each other through files in that folder.
 */
#include "support/CoordinationRun.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace testsupport {

CoordinationRun::CoordinationRun(const QString& extraBankSql, const QString& extraFileSql)
{
    QString sql = fixtureText(QStringLiteral("basic.sql"));
    // The text must match basic.sql exactly: replace() changes nothing when it finds no match, and
    // the account would stay unbound.
    sql.replace(QStringLiteral("VALUES (NULL, -5000, 1, 0, '(none)', 30)"),
                QStringLiteral("VALUES (NULL, -5000, 1, 2, '12-345', 30)"));
    cfx = buildCfxFromSql(env.data, sql + QLatin1Char('\n') + extraFileSql,
                          QStringLiteral("coord.cfx"));
    QFile bank(path(QStringLiteral("bank.sql")));
    if (bank.open(QIODevice::WriteOnly))
        bank.write((fixtureText(QStringLiteral("bank-leumi.sql")) + extraBankSql).toUtf8());
    QDir().mkpath(path(QStringLiteral("run")));
    // A runtime folder is expected to be open to its owner alone.
    QFile::setPermissions(path(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void CoordinationRun::start(const QStringList& actions, const QString& agentMode, bool hold)
{
    QStringList lines{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                      QStringLiteral("window דונמר - coord")};
    lines << actions;
    if (hold)
        lines << QStringLiteral("waitfile ") + path(QStringLiteral("release"));
    lines << QStringLiteral("word close");
    QVERIFY(ProgramRun::start(
        lines, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10")},
                {QStringLiteral("DUNMAR_BANK_FIXTURE"), path(QStringLiteral("bank.sql"))},
                {QStringLiteral("DUNMAR_AGENT_MODE"), agentMode},
                {QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run"))}}));
}

bool CoordinationRun::waitForFile(const QString& name)
{
    // A program that ended stops the wait early; the second look tells that from success.
    return waitFor([&] {
        return QFile::exists(path(name)) || process.state() == QProcess::NotRunning;
    }, 90000) && QFile::exists(path(name));
}

void CoordinationRun::release()
{
    QFile f(path(QStringLiteral("release")));
    f.open(QIODevice::WriteOnly);
}

} // namespace testsupport
