// The runtime folder (XDG_RUNTIME_DIR) of a test program and of the programs it starts: the test
// program has a private one of its own, that Qt takes without a word; each run under a TestEnv
// has its own, which the program and the second copy it starts are given, and which holds their
// mailboxes; once the run's folders are gone, the test program's own comes back.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

const char* kSettings = R"SQL(
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays)
VALUES (NULL, 0, 1, 0, '(none)', 30);
)SQL";

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// What is wrong with a folder as a runtime folder: missing, another user's, or open to others.
QString runtimeFolderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || info.isSymLink())
        return QStringLiteral("not a folder: '%1'").arg(folder);
    if (info.ownerId() != ::getuid())
        return QStringLiteral("another user's: '%1'").arg(folder);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    if ((info.permissions() & others) || (info.permissions() & kOwnerOnly) != kOwnerOnly)
        return QStringLiteral("mode %1: '%2'").arg(int(info.permissions()), 0, 16).arg(folder);
    return {};
}

// A running process's value of an environment variable (null when it has none).
QString environmentOf(qint64 pid, const QByteArray& name)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& entry : f.readAll().split('\0'))
        if (entry.startsWith(name + '='))
            return QFile::decodeName(entry.mid(name.size() + 1));
    return {};
}

qint64 dumpedPid(const QString& dump)
{
    for (const QString& l : dump.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("pid\t")))
            return l.mid(4).toLongLong();
    return 0;
}

QStringList warningsSaid;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warningsSaid << text;
}

} // namespace

class tst_runtimefolder_e2e : public QObject {
    Q_OBJECT
private slots:
    // The test program's own folder: private, and Qt takes it without a warning.
    void testProgramHasAPrivateFolder()
    {
        const QString own = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QCOMPARE(runtimeFolderProblem(own), QString());
        warningsSaid.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepWarning);
        const QString taken = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        qInstallMessageHandler(before);
        QCOMPARE(warningsSaid, QStringList());
        QCOMPARE(QDir::cleanPath(taken), QDir::cleanPath(own));
    }

    // A run's folder is its own for as long as the run lives, a nested run's its own again; the
    // folder before comes back after each.
    void eachRunHasItsOwnFolder()
    {
        const QString own = qEnvironmentVariable("XDG_RUNTIME_DIR");
        {
            testsupport::TestEnv outer;
            QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), outer.run);
            QCOMPARE(runtimeFolderProblem(outer.run), QString());
            QVERIFY(outer.run != own);
            {
                testsupport::TestEnv inner;
                QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), inner.run);
                QCOMPARE(runtimeFolderProblem(inner.run), QString());
                QVERIFY(inner.run != outer.run);
            }
            QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), outer.run);
        }
        QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), own);
    }

    // The repair run and the second copy it starts are given the run's folder, and their
    // mailboxes are there, in a folder of the program's own that is the user's alone.
    void programAndSecondCopyUseTheRunsFolder()
    {
        const QString own = qEnvironmentVariable("XDG_RUNTIME_DIR");
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildCfxFromSql(
            run.env.data,
            QString::fromUtf8(kSettings) + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                + testsupport::fixtureText(QStringLiteral("lines-to-complete.sql")),
            QStringLiteral("shop.cfx"));
        const QString shown = run.path(QStringLiteral("shown.txt"));
        const QString release = run.path(QStringLiteral("release"));
        QVERIFY(run.start({QStringLiteral("open ") + cfx}, {},
                          {QStringLiteral("dump ") + shown, QStringLiteral("waitfile ") + release}));
        QVERIFY(run.waitFor([&] { return QFile::exists(shown); }));
        const qint64 first = run.process.processId();
        const qint64 second = dumpedPid(run.read(QStringLiteral("shown.txt")));
        QVERIFY(second > 0 && second != first);
        for (const qint64 pid : {first, second})
            QCOMPARE(environmentOf(pid, "XDG_RUNTIME_DIR"), run.env.run);
        const QString mailboxes = QDir(run.env.run).filePath(QStringLiteral("dunmar"));
        QCOMPARE(runtimeFolderProblem(mailboxes), QString());
        QVERIFY2(!QDir(mailboxes).entryList(QDir::System | QDir::Files).isEmpty(),
                 qPrintable(QDir(run.env.run).entryList(QDir::AllEntries | QDir::System).join(' ')));
        // Nothing of theirs in the test program's own folder.
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
        QFile r(release);
        QVERIFY(r.open(QIODevice::WriteOnly));
    }
};

QTEST_GUILESS_MAIN(tst_runtimefolder_e2e)
#include "tst_runtimefolder_e2e.moc"
