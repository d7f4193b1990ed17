// The whole-file writer: a write that fails at any step leaves the file byte for byte as it was
// and nothing beside it; one that succeeds keeps the file's owner, group, mode and links, and
// writes in place where a new file cannot take the old one's place.
//
// A failure of one step is made by a library preloaded into a child run of this program
// (tests/preload/FailingCalls.cpp), which writes one file and says how that went. As root, a real
// full disk (a small tmpfs), another user's file and a folder that takes no new file (immutable)
// are met as they are.
#include "platform/WholeFile.h"
#include "support/BuildPaths.h"
#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using Step = platform::FileWriteFailure::Step;

const char* const kChildFlag = "--write-whole";

// The child: writes the bytes of `source` as the whole of `path`, and prints "written" or
// "failed <step> <errno>".
int childMain(const QString& path, const QString& source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    const auto failure = platform::writeFileWhole(path, in.readAll());
    if (failure)
        std::printf("failed %d %d\n", int(failure->step), failure->systemError);
    else
        std::printf("written\n");
    return 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Every name in the folder, hidden ones too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A folder that takes no new file while it lives (the immutable attribute, which stops root too);
// ok() is false where the file system or the process cannot set it.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const QString& folder) : m_folder(folder)
    {
        m_ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    }
    ~ImmutableFolder()
    {
        if (m_ok)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_folder;
    bool m_ok = false;
};

// A tmpfs of 12 KiB mounted on a folder while it lives; ok() is false where mounting is not
// permitted.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_ok = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=12k") == 0;
    }
    ~SmallDisk()
    {
        if (m_ok)
            ::umount(m_folder.constData());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_folder;
    bool m_ok = false;
};

const QByteArray kOld("[misc]\r\ndebug=1\r\n; \xE4\xE2\xE3\xF8\xE5\xFA\r\n[bank sync]\r\nmaxDayDiffForMatch=30\r\n");
const QByteArray kNew = QByteArray("[misc]\r\ndebug=0\r\n").repeated(40);

} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_n = 0;

    // A folder of its own for each case, holding settings.ini with the old bytes.
    QString newFolder()
    {
        const QString folder = m_dir.filePath(QString::number(++m_n));
        QDir().mkpath(folder);
        return folder;
    }

    // Runs the child under the preloaded failures; its answer line.
    QByteArray writeInChild(const QString& path, const QByteArray& bytes, const QMap<QString, QString>& failing)
    {
        const QString source = m_dir.filePath(QStringLiteral("source-%1").arg(++m_n));
        if (!writeBytes(source, bytes))
            return "no source";
        testsupport::ChildProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const auto vars = testsupport::preloading(testsupport::failingCallsLibrary(), failing);
        for (auto it = vars.begin(); it != vars.end(); ++it)
            env.insert(it.key(), it.value());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), path, source});
        if (!child.waitForFinished(testsupport::testWaitLimit()) || child.exitCode() != 0)
            return "child did not finish";
        return child.readAllStandardOutput().trimmed();
    }

    // settings.ini with the old bytes, in a folder of its own, of the mode and (as root alone)
    // of another owner and group; empty where that owner cannot be given.
    QString settingsFile(mode_t mode, bool otherOwner)
    {
        const QString path = newFolder() + QStringLiteral("/settings.ini");
        const QByteArray native = QFile::encodeName(path);
        // the owner first: a change of owner drops the set-group bit
        if (!writeBytes(path, kOld) || (otherOwner && ::chown(native.constData(), 12345, 23456) != 0)
            || ::chmod(native.constData(), mode) != 0)
            return {};
        return path;
    }

    static QMap<QString, QString> failingCalls(const QString& calls, const QString& files, bool shortWrites)
    {
        QMap<QString, QString> failing{{QStringLiteral("FAILING_CALLS"), calls}, {QStringLiteral("FAILING_FILES"), files}};
        if (shortWrites)
            failing.insert(QStringLiteral("FAILING_SHORT_WRITES"), QStringLiteral("1"));
        return failing;
    }

    static bool sameOwnerGroupAndMode(const struct stat& a, const struct stat& b)
    {
        return a.st_mode == b.st_mode && a.st_uid == b.st_uid && a.st_gid == b.st_gid;
    }

    static QByteArray failedLine(Step step, int error)
    {
        return "failed " + QByteArray::number(int(step)) + ' ' + QByteArray::number(error);
    }

private slots:
    // One step fails: the file keeps its bytes and mode, nothing is left beside it, and the
    // failure names the step and the error. "temp" is the new file beside the old one.
    void failedStepKeepsTheFile_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("files");   // after the folder
        QTest::addColumn<bool>("shortWrites");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        const QString temp = QStringLiteral("/.settings.ini.");
        const QString any = QStringLiteral("/");
        QTest::newRow("temp not made: no room") << "open=ENOSPC" << temp << false << int(Step::Open) << ENOSPC;
        QTest::newRow("first write: full disk") << "write=ENOSPC" << temp << false << int(Step::Write) << ENOSPC;
        QTest::newRow("partial writes, then a disk error")
            << "write=EIO:4" << temp << true << int(Step::Write) << EIO;
        QTest::newRow("quota at the sync") << "fsync=EDQUOT" << temp << false << int(Step::Sync) << EDQUOT;
        QTest::newRow("close: the flush failed") << "close=EIO" << temp << false << int(Step::Sync) << EIO;
        QTest::newRow("rename") << "rename=EIO" << any << false << int(Step::Rename) << EIO;
        // The folder takes no new file: the file is written in place.
        QTest::newRow("in place: no room to reserve")
            << "open=EACCES,fallocate=ENOSPC" << any << false << int(Step::Reserve) << ENOSPC;
        QTest::newRow("in place: a disk error midway, old bytes put back")
            << "open=EROFS,write=EIO:2" << any << true << int(Step::Write) << EIO;
        QTest::newRow("in place: the sync") << "open=EPERM,fsync=EIO" << any << false << int(Step::Sync) << EIO;
        QTest::newRow("owner not kept, in place: no room")
            << "fchown=EPERM,fallocate=ENOSPC" << any << false << int(Step::Reserve) << ENOSPC;
    }

    void failedStepKeepsTheFile()
    {
        QFETCH(QString, calls);
        QFETCH(QString, files);
        QFETCH(bool, shortWrites);
        QFETCH(int, step);
        QFETCH(int, error);
        // fchown is called only for a file of another owner or group.
        const QString path = settingsFile(0640, calls.startsWith(QLatin1String("fchown")));
        if (path.isEmpty())
            QSKIP("a file of another owner can be made by root alone");
        const QString folder = QFileInfo(path).path();
        const struct stat before = statOf(path);
        QCOMPARE(writeInChild(path, kNew, failingCalls(calls, folder + files, shortWrites)),
                 failedLine(Step(step), error));
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("settings.ini")});
        QVERIFY(sameOwnerGroupAndMode(statOf(path), before));
    }

    // Roads that get there all the same: partial writes are continued, and a folder that takes
    // no new file (or a new file that cannot be given the old one's owner) has the file written
    // in place, the same file (inode) with its owner, group and mode.
    void writtenDespite_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("shortWrites");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("partial writes") << "" << true << false << false;
        QTest::newRow("folder takes no new file: no permission") << "open=EACCES" << false << true << false;
        QTest::newRow("folder takes no new file, partial writes in place") << "open=EPERM" << true << true << false;
        QTest::newRow("rename refused") << "rename=EPERM" << false << true << false;
        QTest::newRow("owner cannot be given") << "fchown=EPERM" << false << true << true;
        QTest::newRow("no reservation on the file system")
            << "open=EACCES,fallocate=EOPNOTSUPP" << false << true << false;
    }

    void writtenDespite()
    {
        QFETCH(QString, calls);
        QFETCH(bool, shortWrites);
        QFETCH(bool, inPlace);
        QFETCH(bool, otherOwner);
        const QString path = settingsFile(0666, otherOwner);
        if (path.isEmpty())
            QSKIP("a file of another owner can be made by root alone");
        const QString folder = QFileInfo(path).path();
        const struct stat before = statOf(path);
        const auto failing = failingCalls(calls, folder + QStringLiteral("/"), shortWrites);
        QCOMPARE(writeInChild(path, kNew, failing), QByteArray("written"));
        QCOMPARE(fileBytes(path), kNew);
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("settings.ini")});
        QCOMPARE(statOf(path).st_ino == before.st_ino, inPlace);
        QVERIFY(sameOwnerGroupAndMode(statOf(path), before));
        // and a shorter file written in place is cut to its length
        QCOMPARE(writeInChild(path, kOld, failing), QByteArray("written"));
        QCOMPARE(fileBytes(path), kOld);
    }

    // A real full disk, on both roads: the new file beside the old one, and the file in place
    // (its folder immutable).
    void fullDisk_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<int>("step");
        QTest::newRow("new file beside it") << false << int(Step::Write);
        QTest::newRow("in place") << true << int(Step::Reserve);
    }

    void fullDisk()
    {
        QFETCH(bool, inPlace);
        QFETCH(int, step);
        const QString folder = newFolder();
        const SmallDisk disk(folder);
        if (!disk.ok())
            QSKIP("no tmpfs can be mounted here (root only)");
        const QString path = folder + QStringLiteral("/settings.ini");
        const QByteArray old = QByteArray("x\n").repeated(2500);   // two of the disk's three pages
        QVERIFY(writeBytes(path, old));
        std::optional<ImmutableFolder> immutable;
        if (inPlace) {
            immutable.emplace(folder);
            if (!immutable->ok())
                QSKIP("chattr +i is not taken here");
        }
        const auto failure = platform::writeFileWhole(path, QByteArray("y\n").repeated(10000));
        QVERIFY(failure);
        QCOMPARE(int(failure->step), step);
        QCOMPARE(failure->systemError, ENOSPC);
        QCOMPARE(failure->reasonForUser(), QStringLiteral("אין מקום פנוי בדיסק"));
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("settings.ini")});
        // The old file's room is enough for as many bytes in place.
        if (inPlace) {
            QVERIFY(!platform::writeFileWhole(path, QByteArray("z\n").repeated(2400)));
            QCOMPARE(fileBytes(path), QByteArray("z\n").repeated(2400));
        }
    }

    // As root: another user's file, and a writable file in a folder that takes no new file, keep
    // their owner, group and mode.
    void ownerGroupAndModeKept_data()
    {
        QTest::addColumn<bool>("immutableFolder");
        QTest::addColumn<uint>("mode");
        QTest::newRow("another user's 0640 file") << false << 0640u;
        QTest::newRow("another user's set-group file") << false << 02640u;
        QTest::newRow("0666 file in a folder that takes no new file") << true << 0666u;
        QTest::newRow("set-group file in a folder that takes no new file") << true << 02640u;
    }

    void ownerGroupAndModeKept()
    {
        QFETCH(bool, immutableFolder);
        QFETCH(uint, mode);
        const QString path = settingsFile(mode, true);
        if (path.isEmpty())
            QSKIP("a file of another owner can be made by root alone");
        const QString folder = QFileInfo(path).path();
        const struct stat before = statOf(path);
        {
            std::optional<ImmutableFolder> immutable;
            if (immutableFolder) {
                immutable.emplace(folder);
                if (!immutable->ok())
                    QSKIP("chattr +i is not taken here");
            }
            const auto failure = platform::writeFileWhole(path, kNew);
            QVERIFY2(!failure, failure ? qPrintable(failure->forTrace()) : "");
        }
        QCOMPARE(fileBytes(path), kNew);
        const struct stat now = statOf(path);
        QCOMPARE(now.st_ino == before.st_ino, immutableFolder);
        QCOMPARE(now.st_uid, uid_t(12345));
        QCOMPARE(now.st_gid, gid_t(23456));
        QCOMPARE(uint(now.st_mode & 07777), mode);
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("settings.ini")});
    }

    // A path that is a symbolic link writes the file it points to; the link stays.
    void linkKept_data()
    {
        QTest::addColumn<QString>("link");     // what the link holds
        QTest::addColumn<bool>("chain");       // through a second link
        QTest::addColumn<bool>("targetThere");
        QTest::newRow("relative link") << "real/settings.ini" << false << true;
        QTest::newRow("absolute link") << "<folder>/real/settings.ini" << false << true;
        QTest::newRow("link to a link") << "real/settings.ini" << true << true;
        QTest::newRow("link to a file not there yet") << "real/settings.ini" << false << false;
    }

    void linkKept()
    {
        QFETCH(QString, link);
        QFETCH(bool, chain);
        QFETCH(bool, targetThere);
        const QString folder = newFolder();
        QVERIFY(QDir(folder).mkdir(QStringLiteral("real")));
        const QString target = folder + QStringLiteral("/real/settings.ini");
        if (targetThere) {
            QVERIFY(writeBytes(target, kOld));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0604) == 0);
        }
        link.replace(QStringLiteral("<folder>"), folder);
        QString path = folder + QStringLiteral("/settings.ini");
        QVERIFY(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(path).constData()) == 0);
        if (chain) {
            const QString first = folder + QStringLiteral("/first.ini");
            QVERIFY(::symlink("settings.ini", QFile::encodeName(first).constData()) == 0);
            path = first;
        }
        QVERIFY(!platform::writeFileWhole(path, kNew));
        QCOMPARE(fileBytes(target), kNew);
        QCOMPARE(QFileInfo(folder + QStringLiteral("/settings.ini")).symLinkTarget(), QFileInfo(target).absoluteFilePath());
        QVERIFY(QFileInfo(path).isSymLink());
        if (targetThere)
            QCOMPARE(statOf(target).st_mode & 07777, 0604u);
        QCOMPARE(namesIn(folder + QStringLiteral("/real")), QStringList{QStringLiteral("settings.ini")});
    }

    // A file not there is made with the mode the process gives new files; a folder that takes
    // no new file then fails the write.
    void newFile()
    {
        const QString folder = newFolder();
        const QString path = folder + QStringLiteral("/settings.ini");
        const mode_t mask = ::umask(022);
        QVERIFY(!platform::writeFileWhole(path, kNew));
        ::umask(mask);
        QCOMPARE(fileBytes(path), kNew);
        QCOMPARE(statOf(path).st_mode & 07777, 0644u);
        QVERIFY(!platform::writeFileWhole(path, QByteArray()));
        QCOMPARE(QFileInfo(path).size(), 0);

        const QString missing = folder + QStringLiteral("/other.ini");
        QCOMPARE(writeInChild(missing, kNew, {{QStringLiteral("FAILING_CALLS"), QStringLiteral("open=EACCES")},
                                              {QStringLiteral("FAILING_FILES"), folder + QLatin1Char('/')}}),
                 failedLine(Step::Open, EACCES));
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("settings.ini")});
    }

    void notAFile()
    {
        const QString folder = newFolder();
        const auto failure = platform::writeFileWhole(folder, kNew);
        QVERIFY(failure);
        QCOMPARE(failure->step, Step::Open);
        QCOMPARE(failure->systemError, EISDIR);
    }

    void failureWords_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no space") << ENOSPC << QStringLiteral("אין מקום פנוי בדיסק");
        QTest::newRow("quota") << EDQUOT << QStringLiteral("אין מקום פנוי בדיסק");
        QTest::newRow("no permission") << EACCES << QStringLiteral("אין הרשאה לכתוב בתיקייה או בקובץ");
        QTest::newRow("not permitted") << EPERM << QStringLiteral("אין הרשאה לכתוב בתיקייה או בקובץ");
        QTest::newRow("read-only disk") << EROFS << QStringLiteral("הדיסק לקריאה בלבד");
        QTest::newRow("disk error") << EIO << QStringLiteral("שגיאת דיסק");
        QTest::newRow("other") << ENAMETOOLONG << QStringLiteral("שגיאה בכתיבת הקובץ (File name too long)");
    }

    void failureWords()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        const platform::FileWriteFailure f{Step::Write, error, QStringLiteral("/x/dunmar.ini")};
        QCOMPARE(f.reasonForUser(), reason);
        QCOMPARE(f.forTrace(), QStringLiteral("write dunmar.ini: ") + QString::fromLocal8Bit(std::strerror(error)));
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], kChildFlag) == 0)
        return childMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TestWholeFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_wholefile.moc"
