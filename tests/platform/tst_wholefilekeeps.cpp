// What the whole-file writer keeps beside the bytes, and what it leaves: a name as long as a
// folder takes is saved (the temporary's name is cut to fit); the file's extended attributes, its
// access list (ACL) among them, stay with it (in place where they cannot be given to a new file);
// a file of two names (a hard link) has the new bytes under both; and a temporary that a killed
// save left goes at the file's next save, while one that a live save holds stays.
//
// A kill or a stop at the rename is made by a library preloaded into a child run of this program
// (tests/preload/FailingCalls.cpp), which writes one file.
#include "platform/WholeFile.h"
#include "support/BuildPaths.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

const char* const kChildFlag = "--write-whole";

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The value of an extended attribute of the file ("<none>" where it has none of that name).
QByteArray attributeOf(const QString& path, const char* name)
{
    char value[512];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, n);
}

// An access list (as the kernel keeps it) that lets user 12345 read and write beside the owner.
QByteArray aclLettingAnotherUserWrite()
{
    struct Entry {
        quint16 tag, perm;
        quint32 id;
    };
    const quint32 none = 0xFFFFFFFF;
    const Entry entries[] = {{0x01, 6, none}, {0x02, 6, 12345}, {0x04, 4, none}, {0x10, 6, none}, {0x20, 4, none}};
    QByteArray acl;
    const quint32 version = 2;
    acl.append(reinterpret_cast<const char*>(&version), 4);
    for (const Entry& e : entries)
        acl.append(reinterpret_cast<const char*>(&e.tag), 2).append(reinterpret_cast<const char*>(&e.perm), 2)
            .append(reinterpret_cast<const char*>(&e.id), 4);
    return acl;
}

const QByteArray kOld("[misc]\r\ndebug=1\r\n");
const QByteArray kNew = QByteArray("[misc]\r\ndebug=0\r\n").repeated(20);

} // namespace

class TestWholeFileKeeps : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_n = 0;

    QString newFolder()
    {
        const QString folder = m_dir.filePath(QString::number(++m_n));
        QDir().mkpath(folder);
        return folder;
    }

    // Starts a child that writes text as the whole of path, with the preloaded library failing
    // `calls` for the files named by `files`.
    static void startChild(testsupport::ChildProcess& child, const QString& path, const QString& text,
                           const QString& calls, const QString& files)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const auto vars = testsupport::preloading(testsupport::failingCallsLibrary(),
                                                  {{QStringLiteral("FAILING_CALLS"), calls}, {QStringLiteral("FAILING_FILES"), files}});
        for (auto it = vars.begin(); it != vars.end(); ++it)
            env.insert(it.key(), it.value());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), path, text});
    }

    static bool stopped(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
    }

private slots:
    // Names up to the longest a folder takes, saved new and over an old file, nothing beside them.
    void longNameSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("120 Hebrew letters and .htm: 244 bytes") << QString(120, QChar(0x05D0)) + QStringLiteral(".htm");
        QTest::newRow("250 bytes") << QString(246, QLatin1Char('a')) + QStringLiteral(".ini");
        QTest::newRow("255 bytes") << QString(251, QLatin1Char('b')) + QStringLiteral(".ini");
        QTest::newRow("255 bytes, Hebrew cut inside a letter")
            << QStringLiteral("x") + QString(125, QChar(0x05D1)) + QStringLiteral(".htm");
    }

    void longNameSaved()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        const QString folder = newFolder();
        const QString path = folder + QLatin1Char('/') + name;
        for (const QByteArray& bytes : {kOld, kNew}) {
            const auto failure = platform::writeFileWhole(path, bytes);
            QVERIFY2(!failure, failure ? qPrintable(failure->forTrace()) : "");
            QCOMPARE(testsupport::fileBytes(path), bytes);
            QCOMPARE(namesIn(folder), QStringList{name});
        }
    }

    // The extended attributes stay: through a new file where they can be given to it, in place
    // where one cannot (fsetxattr refused).
    void attributesKept_data()
    {
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("an ACL that lets another user write")
            << QByteArray("system.posix_acl_access") << aclLettingAnotherUserWrite() << false;
        QTest::newRow("a user's attribute") << QByteArray("user.dunmar.note") << QByteArray("שלי") << false;
        QTest::newRow("an ACL that cannot be given: in place")
            << QByteArray("system.posix_acl_access") << aclLettingAnotherUserWrite() << true;
    }

    void attributesKept()
    {
        QFETCH(QByteArray, attribute);
        QFETCH(QByteArray, value);
        QFETCH(bool, refused);
        const QString folder = newFolder();
        const QString path = folder + QStringLiteral("/settings.ini");
        QVERIFY(testsupport::writeFileBytes(path, kOld));
        const QByteArray native = QFile::encodeName(path);
        if (::setxattr(native.constData(), attribute.constData(), value.constData(), size_t(value.size()), 0) != 0)
            QSKIP("the file system takes no such attribute here");
        struct stat before {};
        ::stat(native.constData(), &before);
        const ino_t inode = inodeOf(path);
        if (refused) {
            testsupport::ChildProcess child;
            startChild(child, path, QString::fromLatin1(kNew), QStringLiteral("fsetxattr=EPERM"), folder + QLatin1Char('/'));
            QVERIFY(child.waitForFinished(testsupport::testWaitLimit()));
            QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("written"));
        } else {
            QVERIFY(!platform::writeFileWhole(path, kNew));
        }
        QCOMPARE(testsupport::fileBytes(path), kNew);
        QCOMPARE(attributeOf(path, attribute.constData()), value);
        struct stat after {};
        ::stat(native.constData(), &after);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(inodeOf(path) == inode, refused);
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("settings.ini")});
    }

    // A file of two names has the new bytes under both.
    void hardLinkKept()
    {
        const QString folder = newFolder();
        const QString path = folder + QStringLiteral("/settings.ini");
        const QString second = folder + QStringLiteral("/second.ini");
        QVERIFY(testsupport::writeFileBytes(path, kNew));
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0);
        for (const QByteArray& bytes : {kOld, kNew}) {   // shorter, then longer
            QVERIFY(!platform::writeFileWhole(path, bytes));
            QCOMPARE(testsupport::fileBytes(path), bytes);
            QCOMPARE(testsupport::fileBytes(second), bytes);
        }
        QCOMPARE(namesIn(folder), (QStringList{QStringLiteral("second.ini"), QStringLiteral("settings.ini")}));
    }

    // A save killed before its rename leaves its temporary; the next save removes it. A save
    // stopped there (alive) keeps its temporary through another save, and ends whole.
    void temporaryOfAStoppedSave_data()
    {
        QTest::addColumn<bool>("alive");
        QTest::newRow("killed before the rename") << false;
        QTest::newRow("alive at the rename") << true;
    }

    void temporaryOfAStoppedSave()
    {
        QFETCH(bool, alive);
        const QString folder = newFolder();
        const QString path = folder + QStringLiteral("/dunmar.ini");
        QVERIFY(testsupport::writeFileBytes(path, kOld));
        // the user's own files that look alike stay
        const QStringList usersOwn{QStringLiteral(".dunmar.ini.my-copy.new"), QStringLiteral(".dunmar.ini.old")};
        for (const QString& name : usersOwn)
            QVERIFY(testsupport::writeFileBytes(folder + QLatin1Char('/') + name, "mine"));
        testsupport::ChildProcess child;
        startChild(child, path, QStringLiteral("from the child"),
                   QStringLiteral("rename=") + (alive ? QStringLiteral("STOP") : QStringLiteral("KILL")), path + QLatin1Char('$'));
        if (alive)
            QVERIFY(testsupport::waitUntil([&] { return stopped(child.processId()); }));
        else
            QVERIFY(child.waitForFinished(testsupport::testWaitLimit()) && child.exitStatus() == QProcess::CrashExit);
        const QStringList left = QDir(folder).entryList({QStringLiteral(".dunmar.ini.*.new")}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.size() == 2, qPrintable(namesIn(folder).join(QLatin1Char(' '))));   // the child's, and the user's look-alike
        QCOMPARE(testsupport::fileBytes(path), kOld);

        QVERIFY(!platform::writeFileWhole(path, kNew));
        QCOMPARE(testsupport::fileBytes(path), kNew);
        QStringList expected = usersOwn;
        expected << QStringLiteral("dunmar.ini");
        if (alive) {
            QCOMPARE(namesIn(folder).size(), expected.size() + 1);   // the live save's temporary stays
            ::kill(pid_t(child.processId()), SIGCONT);
            QVERIFY(child.waitForFinished(testsupport::testWaitLimit()));
            QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("written"));
            QCOMPARE(testsupport::fileBytes(path), QByteArray("from the child"));
        }
        expected.sort();
        QCOMPARE(namesIn(folder), expected);
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], kChildFlag) == 0) {
        const auto failure = platform::writeFileWhole(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
        std::printf(failure ? "failed\n" : "written\n");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestWholeFileKeeps t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_wholefilekeeps.moc"
