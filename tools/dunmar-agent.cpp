// Stand-in of the bank download agent, built beside the program. It speaks the agent's protocol:
//
//   dunmar-agent f<bank>                          prepares (nothing to do here) and ends
//   dunmar-agent c +<bank> <mailbox> <days> [<token>]  writes the bank-data file and answers
//
// The bank-data file is the path in DUNMAR_BANK_DATA (the program sets it); it is made anew from
// the SQL statements in the file named by DUNMAR_BANK_FIXTURE (they create and fill the bank
// tables and `main`). The answer goes to the mailbox whose handle (hexadecimal) the second line
// carries, followed by the token when the line has one ("dunmar OK <token>"). DUNMAR_AGENT_MODE:
// "ok" (default) answers "dunmar OK"; "closed" answers "dunmar CLOSED"; "silent" writes nothing,
// answers nothing and stays running for ten minutes; "exit" ends at once without a word.
#include "platform/Connection.h"
#include "platform/Mailbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace {

int fail(const char* why)
{
    std::fprintf(stderr, "dunmar-agent: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    static const QRegularExpression first(QStringLiteral("^f\\d{1,2}$"));
    static const QRegularExpression bank(QStringLiteral("^\\+\\d{1,2}$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{1,8}$"));
    if (args.size() == 1 && first.match(args[0]).hasMatch())
        return 0;
    if ((args.size() != 4 && args.size() != 5) || args[0] != QLatin1String("c") || !bank.match(args[1]).hasMatch()
        || !hex.match(args[2]).hasMatch())
        return fail("usage: f<bank> | c +<bank> <mailbox> <days> [<token>]");
    bool daysOk = false;
    args[3].toInt(&daysOk);
    if (!daysOk)
        return fail("the number of days is not a number");
    bool handleOk = false;
    const quint32 mailbox = platform::Mailbox::textToHandle(args[2], &handleOk);
    if (!handleOk)
        return fail("bad mailbox handle");

    const QString token = args.value(4);
    auto answer = [&](const char* word) {
        const QString text = QString::fromLatin1(word);
        return platform::Mailbox::sendText(mailbox, token.isEmpty() ? text : text + QLatin1Char(' ') + token);
    };

    const QString mode = qEnvironmentVariable("DUNMAR_AGENT_MODE", QStringLiteral("ok"));
    if (mode == QLatin1String("exit"))
        return 0;
    if (mode == QLatin1String("silent")) {
        QThread::sleep(600);
        return 0;
    }
    if (mode == QLatin1String("closed"))
        return answer("dunmar CLOSED") ? 0 : 3;

    const QString target = qEnvironmentVariable("DUNMAR_BANK_DATA");
    QFile fixture(qEnvironmentVariable("DUNMAR_BANK_FIXTURE"));
    if (target.isEmpty() || !fixture.open(QIODevice::ReadOnly))
        return fail("DUNMAR_BANK_DATA or DUNMAR_BANK_FIXTURE missing");
    try {
        QFile::remove(target);
        platform::Connection c;
        c.open(target, true);
        // A file for this run alone, written in one transaction without waiting for the disk:
        // a commit for each statement, each syncing the disk and removing its journal, took a
        // minute and more on a machine that other work kept writing.
        c.executeScript(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;"));
        platform::Connection::Transaction all(c);
        c.executeScript(QString::fromUtf8(fixture.readAll()));
        all.commit();
        c.close();
    } catch (const platform::DbError& e) {
        std::fprintf(stderr, "dunmar-agent: %s\n", qPrintable(e.message()));
        answer("dunmar CLOSED");
        return 4;
    }
    return answer("dunmar OK") ? 0 : 3;
}
