// The hand-over of damaged lines between two real processes: the repair run (first copy) starts a
// second copy on the same file, the second copy answers through the first copy's mailbox, and
// both end. The processes are the built program; each performs the actions of its role from the
// script named by DUNMAR_TEST_SCRIPT, and writes its messages to DUNMAR_MESSAGE_LOG (one line
// each: pid, title, text) instead of showing them.
#include "support/ChildProcess.h"
#include "support/TestEnv.h"
#include "support/TestWaits.h"
#include "app/MainWindowServices.h"
#include "model/AmountText.h"
#include "model/ExitStatus.h"
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "shell/frmMain.h"
#include "startup/SecondCopy.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/SampleFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTest>
#include <QProcessEnvironment>
#include <QVector>

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <optional>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kLabel = QStringLiteral(
    "בתנועות אלה חסר תאריך או סכום ולכן בכל שורה יש למלא תאריך/סכום או למחוק אותה.");
const QString kNoDate =
    QStringLiteral("בשורה זו עדיין חסר תאריך ולכן יש למלא בה תאריך או למחוק אותה");
const QString kSuccess = QStringLiteral("תיקון הקובץ הסתיים בהצלחה");
const QString kNoAnswer = QStringLiteral("העותק הנוסף של התוכנה הסתיים ללא תשובה");
const QString kFirstGone = QStringLiteral(
    "התוכנה שפתחה חלון זה נסגרה, ולכן השינויים בחלון זה לא יישמרו. החלון ייסגר עכשיו.");
const QString kNotAnnounced = QStringLiteral(
    "השינויים בחלון זה נשמרו בקובץ, אך לא ניתן היה להודיע על כך לתוכנה שפתחה חלון זה.");

// The file's bytes, as a digest.
QByteArray digestOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// The settings of every file here; its kinds and types come from kinds-and-types.sql.
const char* kSettings = R"SQL(
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays)
VALUES (NULL, 0, 1, 0, '(none)', 30);
)SQL";

const char* kBadLines =
    "SELECT count(*) FROM dunmar,category WHERE kind=category.id AND (NOT isdate([date]) OR NOT "
    "isnumeric([in]) OR NOT isnumeric(out))";

struct Message {
    qint64 pid;
    QString title, text;
};

// The process id a dump names; 0 when it names none.
qint64 dumpedPid(const QString& dump)
{
    for (const QString& l : dump.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("pid\t")))
            return l.mid(4).toLongLong();
    return 0;
}

struct Run {
    testsupport::TestEnv env;
    QString cfx, script, messageLog;
    testsupport::ChildProcess first;
    qint64 firstPid = 0;
    bool readsOutput = false;
    QSize screen;   // an offscreen screen of that size for both copies; the default when not set

    Run()
    {
        cfx = testsupport::buildCfxFromSql(env.data,
                                           QString::fromUtf8(kSettings)
                                               + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                                               + testsupport::fixtureText(QStringLiteral("lines-to-complete.sql")),
                                           QStringLiteral("shop.cfx"));
        script = env.root.path() + QStringLiteral("/script.txt");
        messageLog = env.root.path() + QStringLiteral("/messages.txt");
        qputenv("DUNMAR_TEST_SCRIPT", script.toUtf8());
        qputenv("DUNMAR_MESSAGE_LOG", messageLog.toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");   // the mailboxes live under the private temp folder
    }
    ~Run()
    {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(testsupport::testWaitLimit());
        }
        // The second copies it started, whether the test passed or failed.
        testsupport::endProcessesWith(QStringLiteral("DUNMAR_TEST_SCRIPT"), script);
        for (const char* v : {"DUNMAR_TEST_SCRIPT", "DUNMAR_MESSAGE_LOG"})
            qunsetenv(v);
    }
    QString path(const QString& name) const { return env.root.path() + QLatin1Char('/') + name; }
    // Makes the empty file name in the run's folder, which a "waitfile" of the script waits for.
    void tell(const QString& name) const
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void start(const QStringList& secondActions, const QStringList& firstActions = {})
    {
        QStringList lines{QStringLiteral("first: open ") + cfx};
        for (const QString& a : firstActions)
            lines << QStringLiteral("first: ") + a;
        for (const QString& a : secondActions)
            lines << QStringLiteral("second: ") + a;
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
        f.close();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"),
                 screen.isValid() ? testsupport::ProgramRun::offscreenPlatform(env.root.path(), screen)
                                  : QStringLiteral("offscreen"));
        first.setProcessEnvironment(e);
        // The test reads what the run writes to its error output, or it joins the test's own.
        first.setTestReadsErrors(readsOutput);
        first.start(testsupport::binPath(QStringLiteral("dunmar")), {});
        QVERIFY(first.waitForStarted(testsupport::testWaitLimit()));
        firstPid = first.processId();
    }
    bool waitForFile(const QString& name, int ms = testsupport::wholeRunLimit()) const
    {
        QDeadlineTimer d(ms);
        while (!QFile::exists(path(name))) {
            if (d.hasExpired()) {
                qWarning("first copy %s; messages: %s",
                         first.state() == QProcess::NotRunning ? "ended" : "running",
                         qPrintable(read(QStringLiteral("messages.txt"))));
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    }
    QString read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QList<Message> messages() const
    {
        QList<Message> out;
        QFile f(messageLog);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'),
                                                                        Qt::SkipEmptyParts)) {
            const QStringList p = l.split(QLatin1Char('\t'));
            if (p.size() >= 3)
                out.append({p[0].toLongLong(), p[1], p.mid(2).join(QLatin1Char('\t'))});
        }
        return out;
    }
    QStringList textsOf(qint64 pid, bool samePid = true) const
    {
        QStringList t;
        for (const Message& m : messages())
            if ((m.pid == pid) == samePid)
                t << m.text;
        return t;
    }
    int badLines() const
    {
        platform::Connection c;
        c.open(cfx);
        return c.scalar(QString::fromLatin1(kBadLines)).toInt();
    }
    int lineCount() const
    {
        platform::Connection c;
        c.open(cfx);
        return c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt();
    }
    // The second copy's process id, from what it wrote when it was shown.
    qint64 secondPid() const { return dumpedPid(read(QStringLiteral("shown.txt"))); }
    bool finishes(int ms = testsupport::wholeRunLimit()) { return first.waitForFinished(ms); }
};

// The value of one line of a dump ("<name>\t<value>").
QString dumped(const QString& dump, const QString& name)
{
    for (const QString& l : dump.split(QLatin1Char('\n')))
        if (l.startsWith(name + QLatin1Char('\t')))
            return l.mid(name.size() + 1);
    return {};
}

// Amounts that are no number, and one with its minus at the end, which is one.
const char* kAmountsFixture = R"SQL(
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-01', '1', 'פתיחה', 1000, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-02', '2', 'מילים', 'abc', 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-03', '3', 'מינוס בסוף', 0, '12-', 2, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-04', '4', 'אינסוף', 9e999, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-1', '2024-03-05', '5', 'מינוס אינסוף', 0, -9e999, 2, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-06', '6', 'בינארי', x'3132', 0, 1, ' ', 'ללא צבע', 0, 0);
)SQL";

// What the second copy says above its lines when an amount it shows is no number, and the
// colour that marks such an amount's cell.
const QString kNoNumberNote = QStringLiteral("סכום המסומן באדום אינו סכום תקין, ואם לא יתוקן יישמר במקומו 0.");
const QString kNoNumberMark = QStringLiteral("#ff9696");

// The back colour of a dumped row's income or expense cell.
QString dumpedBack(const QStringList& row, const QString& field)
{
    return row.value(field == QLatin1String("in") ? 6 : 7);
}

// The cells of the dumped row that shows this detail.
QStringList dumpedRow(const QString& dump, const QString& detail)
{
    for (const QString& l : dump.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("row\t")) && l.split(QLatin1Char('\t')).contains(detail))
            return l.split(QLatin1Char('\t'));
    return {};
}

// The arguments a running process was started with.
QStringList commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& a : f.readAll().split('\0'))
        out << QString::fromLocal8Bit(a);
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// The mailbox sockets in the private folder of a run (TMPDIR/dunmar-<uid>).
QStringList mailboxSockets(const testsupport::TestEnv& env)
{
    const QDir dir(env.tmp + QStringLiteral("/dunmar-") + QString::number(::getuid()));
    return dir.entryList(QDir::System | QDir::Files | QDir::Hidden);
}

// A socket file that nobody listens on, as a process killed outright leaves behind.
bool plantStaleSocket(const QString& path)
{
    sockaddr_un addr {};
    const QByteArray p = QFile::encodeName(path);
    if (size_t(p.size()) >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
                       && ::listen(fd, 1) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && QFileInfo::exists(path);
}

int mailsend(const QStringList& args)
{
    testsupport::ChildProcess p;
    p.start(testsupport::binPath(QStringLiteral("mailsend")), args);
    if (!p.waitForFinished(testsupport::testWaitLimit()))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Whether the process ends within the tests' wait limit; one still running then is killed (the
// test fails).
bool processGone(qint64 pid)
{
    const platform::processes::ProcessIdentity process = platform::processes::identify(pid);
    QDeadlineTimer d(testsupport::testWaitLimit());
    while (platform::processes::isRunning(process)) {
        if (d.hasExpired()) {
            ::kill(pid_t(pid), SIGKILL);
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// The second copy's actions: its lines shown (shown.txt), then, once the test says "go", the
// line of that detail dated 4/3/2024 and OK pressed.
QStringList datedOnGoThenOK(const Run& run, const QString& detail)
{
    return {QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
            QStringLiteral("waitfile ") + run.path(QStringLiteral("go")),
            QStringLiteral("cell date ") + detail, QStringLiteral("type 4/3/2024"),
            QStringLiteral("key Return"), QStringLiteral("click cmdOK")};
}

// Lets the second copy go on past its "waitfile go": its OK ends both copies, the run with its
// success message and no line left to complete.
void goOnToSuccess(Run& run, qint64 second)
{
    run.tell(QStringLiteral("go"));
    QVERIFY(run.finishes());
    QCOMPARE(run.first.exitCode(), 0);
    QVERIFY(processGone(second));
    QCOMPARE(run.textsOf(run.firstPid), QStringList{kSuccess});
    QCOMPARE(run.badLines(), 0);
}

// A stand-in for a first copy: a process of its own (the mailbox tool) that keeps a mailbox open
// and does nothing else until it is killed.
struct FirstCopyStandIn {
    testsupport::ChildProcess process;
    QString handle;

    bool start()
    {
        process.start(testsupport::binPath(QStringLiteral("mailsend")), {QStringLiteral("--listen")});
        if (!process.waitForStarted(testsupport::testWaitLimit()) || !process.waitForReadyRead(testsupport::testWaitLimit()))
            return false;
        handle = QString::fromUtf8(process.readLine()).trimmed();
        return handle.size() == 8;
    }
    void kill()
    {
        process.kill();
        process.waitForFinished(testsupport::testWaitLimit());
    }
    ~FirstCopyStandIn() { kill(); }
};

} // namespace

class TestSecondCopyE2E : public QObject {
    Q_OBJECT

private slots:
    void commandLineOfTheSecondCopy_data()
    {
        QTest::addColumn<quint32>("box");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero handles") << 0u << QStringLiteral("/d/a.cfx")
                                      << QStringLiteral("new3 00000000 00000000 00000000 /d/a.cfx");
        QTest::newRow("four digits, path with blanks")
            << 0xBEEFu << QStringLiteral("/my files/a b.cfx")
            << QStringLiteral("new3 0000BEEF 00000000 00000000 /my files/a b.cfx");
        QTest::newRow("high bit") << 0xFEDCBA98u << QStringLiteral("x")
                                  << QStringLiteral("new3 FEDCBA98 00000000 00000000 x");
    }
    void commandLineOfTheSecondCopy()
    {
        QFETCH(quint32, box);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(startup::newDialogCommandLine(QStringLiteral("3"), box, 0, 0, path), expected);
    }

    void dateCellTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("grid form") << QStringLiteral("05/03/2024") << true;
        QTest::newRow("short form") << QStringLiteral("5/3/2024") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("31 February") << QStringLiteral("31/02/2024") << false;
        QTest::newRow("words") << QStringLiteral("אתמול") << false;
        // what the date cell's commit takes as a date and may leave in the cell as typed
        QTest::newRow("two-digit year") << QStringLiteral("05/03/24") << true;
        QTest::newRow("dashes") << QStringLiteral("05-03-2024") << true;
        QTest::newRow("ISO") << QStringLiteral("2024-03-05") << true;
        QTest::newRow("day and month only") << QStringLiteral("05/03") << false;
        QTest::newRow("ISO, 30 February") << QStringLiteral("2024-02-30") << false;
    }
    void dateCellTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(startup::isDateText(text), valid);
    }

    void peerCheckRefusesOtherUsers_data()
    {
        QTest::addColumn<long>("uid");
        QTest::addColumn<bool>("allowed");
        const long me = long(::getuid());
        QTest::newRow("this user") << me << true;
        QTest::newRow("another user") << me + 1 << false;
        QTest::newRow("unreadable peer") << -1L << false;
        if (me != 0)
            QTest::newRow("root is another user") << 0L << false;
    }
    void peerCheckRefusesOtherUsers()
    {
        QFETCH(long, uid);
        QFETCH(bool, allowed);
        QCOMPARE(platform::Mailbox::peerAllowed(uid), allowed);
    }

    // OK with a dateless line is refused; the user then types the date into the grid of the
    // second copy (Enter commits it) and a new expense into the same line, and presses OK while
    // the expense is still in the cell's editor. OK stores the typed values and the Null income
    // as 0, the first copy reloads and reports success, and both processes end.
    void completedLinesAreTakenBack()
    {
        Run run;
        const QString dateless = QStringLiteral("חסר תאריך");
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
                   QStringLiteral("click cmdOK"),
                   QStringLiteral("dump ") + run.path(QStringLiteral("refused.txt")),
                   QStringLiteral("waitfile ") + run.path(QStringLiteral("go")),
                   QStringLiteral("cell date ") + dateless, QStringLiteral("type 4/3/2024"),
                   QStringLiteral("key Return"),
                   QStringLiteral("dump ") + run.path(QStringLiteral("typed.txt")),
                   QStringLiteral("cell out ") + dateless, QStringLiteral("type 350"),
                   QStringLiteral("click cmdOK")});
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const QString shown = run.read(QStringLiteral("shown.txt"));
        QVERIFY2(shown.contains(QStringLiteral("label\t") + kLabel + QLatin1Char('\n')), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("buttons\tcmdOK=אישור;cmdCancel=ביטול;cmdDelAll=מחק הכל\n")),
                 qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("row\t")), 2);
        // The second copy was first shown as Timer4 placed it, not at its full size.
        QVERIFY2(!dumped(shown, QStringLiteral("firstshown")).isEmpty(), qPrintable(shown));
        QCOMPARE(dumped(shown, QStringLiteral("firstshown")), dumped(shown, QStringLiteral("size")));
        QVERIFY(dumped(shown, QStringLiteral("size")).endsWith(QLatin1String("x225")));
        QVERIFY(shown.contains(QStringLiteral("חסרה הכנסה")));
        QVERIFY(shown.contains(dateless));
        QVERIFY(!shown.contains(QStringLiteral("פתיחה")));

        QVERIFY(run.waitForFile(QStringLiteral("refused.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0 && second != run.firstPid);
        QCOMPARE(run.textsOf(second), QStringList{kNoDate});
        QCOMPARE(run.badLines(), 2);   // the refusal wrote nothing

        // Only now may the second copy type (the file was checked untouched above).
        run.tell(QStringLiteral("go"));

        // The typed date is committed when the cell is left: the cell shows it in the grid's
        // form, the file holds it as ISO text.
        QVERIFY(run.waitForFile(QStringLiteral("typed.txt")));
        const QString typed = run.read(QStringLiteral("typed.txt"));
        QVERIFY2(typed.contains(QStringLiteral("\t04/03/2024\t") + dateless + QLatin1Char('\t')),
                 qPrintable(typed));

        QVERIFY(run.finishes());
        QCOMPARE(run.first.exitCode(), 0);
        QVERIFY(processGone(second));
        QCOMPARE(run.textsOf(run.firstPid), QStringList{kSuccess});
        QCOMPARE(run.textsOf(second), QStringList{kNoDate});   // no question, no refusal
        QCOMPARE(run.badLines(), 0);
        QCOMPARE(run.lineCount(), 4);
        platform::Connection c;
        c.open(run.cfx);
        const auto line = c.queryOne(
            QStringLiteral("SELECT [date], [in], out, kind FROM dunmar WHERE detail=?"), {dateless});
        QVERIFY(line);
        QCOMPARE(line->text("date"), QStringLiteral("2024-03-04"));
        QCOMPARE(line->value("out").toDouble(), 350.0);
        QCOMPARE(line->text("kind"), QStringLiteral("-1"));
        const QVariant income = c.scalar(QStringLiteral("SELECT [in] FROM dunmar WHERE detail=?"),
                                         {QStringLiteral("חסרה הכנסה")});
        QVERIFY(!income.isNull());
        QCOMPARE(income.toDouble(), 0.0);
    }

    // Started where XDG_RUNTIME_DIR is not set (as from a console without a desktop session), the
    // run writes no warning about it: it takes its private temp folder as the runtime folder for
    // Qt and for the second copy it starts, which finds the run's mailbox there and answers it.
    void startsQuietlyWithoutARuntimeFolder()
    {
        Run run;
        run.readsOutput = true;
        const QString dateless = QStringLiteral("חסר תאריך");
        run.start({QStringLiteral("cell date ") + dateless, QStringLiteral("type 4/3/2024"),
                   QStringLiteral("key Return"), QStringLiteral("click cmdOK")});
        QVERIFY(run.finishes());
        const QString output = QString::fromUtf8(run.first.readAllStandardOutput() + run.first.readErrors());
        QCOMPARE(run.first.exitCode(), 0);
        QCOMPARE(run.textsOf(run.firstPid), QStringList{kSuccess});
        QCOMPARE(run.badLines(), 0);
        QVERIFY2(!output.contains(QStringLiteral("XDG_RUNTIME_DIR")), qPrintable(output));
        // The runtime folder, where the mailboxes were, is the user's alone.
        const QFileInfo runtime(QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1").arg(::getuid())));
        QVERIFY(runtime.isDir() && !runtime.isSymLink());
        QCOMPARE(runtime.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    // The repair run of a sound file as the program runs it: behind its success message (shown
    // for real here, not written to the message log) the grid has every column at the layout's
    // width and the detail column takes the rest, after the column-width timer has run.
    void columnsBehindTheSuccessMessage()
    {
        Run run;
        run.cfx = testsupport::buildCfxFromSql(run.env.data, testsupport::mendedSampleSql(),
                                               QStringLiteral("sample.cfx"));
        qunsetenv("DUNMAR_MESSAGE_LOG");
        run.start({}, {QStringLiteral("dump ") + run.path(QStringLiteral("grid.txt"))});
        QVERIFY(run.waitForFile(QStringLiteral("grid.txt")));
        const QString dump = run.read(QStringLiteral("grid.txt"));
        run.first.kill();
        QVERIFY(run.first.waitForFinished(testsupport::testWaitLimit()));

        QStringList widthTexts = dumped(dump, QStringLiteral("widths")).split(QLatin1Char('\t'));
        QCOMPARE(widthTexts.size(), 10);   // the fixed column and colMark .. colBalance
        QVector<int> widths;
        int sum = 0;
        for (const QString& t : widthTexts) {
            widths << t.toInt();
            sum += t.toInt();
        }
        const bool narrowScreen = dumped(dump, QStringLiteral("screen")).toInt() == 800;
        // mark, kind, date, reference, detail (the rest), income, expense, type, balance
        const QVector<int> fixed{15, 500, 1120, narrowScreen ? 1050 : 1350, -1, 1350, 1350,
                                 narrowScreen ? 1500 : 1900, 1350};
        // The date and amount columns (the third, sixth, seventh and ninth of the list) may be wider where a bold
        // date or amount of the grid's font needs it.
        for (int c = 1; c < widths.size(); ++c) {
            if (fixed[c - 1] < 0)
                continue;
            if (c - 1 == 2 || c - 1 == 5 || c - 1 == 6 || c - 1 == 8)
                QVERIFY2(widths[c] >= fixed[c - 1], qPrintable(dump));
            else
                QCOMPARE(widths[c], fixed[c - 1]);
        }
        QVERIFY2(widths[5] >= 2700, qPrintable(dump));
        // The detail column takes what the grid has left (less the scroll bar's room).
        const int grid = dumped(dump, QStringLiteral("grid")).toInt();
        QVERIFY2(sum == grid - 80 || sum == grid - 80 - 270, qPrintable(dump));
    }

    // Amounts that are no number reach the second copy, which shows them as they are stored;
    // OK without typing stores 0 for them. The run's one copy of the file, written before the
    // second copy could change anything, keeps them. A minus at the end is a number: that line
    // stays in the file as it is.
    void amountsThatAreNoNumber()
    {
        Run run;
        run.cfx = testsupport::buildCfxFromSql(run.env.data,
                                               QString::fromUtf8(kSettings)
                                               + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                                                   + QString::fromUtf8(kAmountsFixture),
                                               QStringLiteral("amounts.cfx"));
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
                   QStringLiteral("click cmdOK")});
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const QString shown = run.read(QStringLiteral("shown.txt"));
        QCOMPARE(shown.count(QStringLiteral("row\t")), 4);
        QVERIFY2(!shown.contains(QStringLiteral("מינוס בסוף")), qPrintable(shown));
        QVERIFY2(dumpedRow(shown, QStringLiteral("מילים")).contains(QStringLiteral("abc")), qPrintable(shown));
        QVERIFY2(dumpedRow(shown, QStringLiteral("אינסוף")).contains(QStringLiteral("inf")), qPrintable(shown));
        QVERIFY2(dumpedRow(shown, QStringLiteral("מינוס אינסוף")).contains(QStringLiteral("-inf")),
                 qPrintable(shown));
        QVERIFY2(dumpedRow(shown, QStringLiteral("בינארי")).contains(QStringLiteral("X'3132'")),
                 qPrintable(shown));

        QVERIFY(run.finishes());
        QCOMPARE(run.first.exitCode(), 0);
        QCOMPARE(run.textsOf(run.firstPid), QStringList{kSuccess});
        QCOMPARE(run.badLines(), 0);

        const QStringList copies =
            QDir(run.env.data).entryList({QStringLiteral("amounts.before-repair-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        platform::Connection copy;
        copy.open(QDir(run.env.data).filePath(copies.first()));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT [in] FROM dunmar WHERE detail=?"),
                             {QStringLiteral("מילים")}).toString(),
                 QStringLiteral("abc"));
        QCOMPARE(copy.scalar(QString::fromLatin1(kBadLines)).toInt(), 4);
        platform::Connection file;
        file.open(run.cfx);
        QCOMPARE(file.scalar(QStringLiteral("SELECT [in] FROM dunmar WHERE detail=?"),
                             {QStringLiteral("מילים")}).toDouble(), 0.0);
        QCOMPARE(file.scalar(QStringLiteral("SELECT out FROM dunmar WHERE detail=?"),
                             {QStringLiteral("מינוס בסוף")}).toString(),
                 QStringLiteral("12-"));
    }

    // An amount stored beyond the largest the program keeps (10^12 shekels), or not finite, is
    // an amount that is no number: its line goes to the second copy, which shows the amount as
    // it is stored (a number as the grid writes figures, every digit, below 10^18 shekels), in a
    // cell marked as holding no number, and says above the lines that such
    // an amount is stored as 0 unless it is corrected; OK stores 0 for it, and the balances stay
    // the sums of the other amounts. 10^12 shekels exactly is kept as it is.
    void storedAmountsBeyondTheLargest_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("literal");
        // what the second copy shows (its working table holds the amounts as REAL); empty: no
        // second copy
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("cell");      // the line's amount in the grid after the run
        QTest::addColumn<QString>("balance");   // the last line's balance after the run
        const QString zero = QStringLiteral("0.00"), rest = QStringLiteral("850.00");
        QTest::newRow("2e12 income") << "in" << "2e12" << "2,000,000,000,000.00" << zero << rest;
        QTest::newRow("1e17 income") << "in" << "1e17" << "100,000,000,000,000,000.00" << zero << rest;
        QTest::newRow("1e17 expense") << "out" << "1e17" << "100,000,000,000,000,000.00" << zero << rest;
        QTest::newRow("1e308 income") << "in" << "1e308" << "1e+308" << zero << rest;
        QTest::newRow("-1e308 expense") << "out" << "-1e308" << "-1e+308" << zero << rest;
        QTest::newRow("infinite income") << "in" << "9e999" << "inf" << zero << rest;
        QTest::newRow("largest integer") << "in" << "9223372036854775807" << "9223372036854776000" << zero << rest;
        QTest::newRow("smallest integer, expense") << "out" << "-9223372036854775807" << "-9223372036854776000"
                                                   << zero << rest;
        QTest::newRow("largest integer as a real") << "in" << "9223372036854775807.0" << "9223372036854776000"
                                                   << zero << rest;
        QTest::newRow("an agora above the largest") << "in" << "1000000000000.01" << "1,000,000,000,000.01" << zero
                                                    << rest;
        QTest::newRow("a shekel above the largest, whole") << "out" << "1000000000001" << "1,000,000,000,001.00" << zero
                                                           << rest;
        QTest::newRow("the largest, kept") << "in" << "1000000000000" << ""
                                           << "1,000,000,000,000.00" << "1,000,000,000,850.00";
        QTest::newRow("minus the largest as a real, kept") << "out" << "-1000000000000.0" << ""
                                                           << "1,000,000,000,000.00-" << "1,000,000,000,850.00";
    }
    void storedAmountsBeyondTheLargest()
    {
        QFETCH(QString, field);
        QFETCH(QString, literal);
        QFETCH(QString, shown);
        QFETCH(QString, cell);
        QFETCH(QString, balance);
        const QString tested = QStringLiteral("נבדק"), last = QStringLiteral("אחרון");
        const QString in = field == QLatin1String("in") ? literal : QStringLiteral("0");
        const QString out = field == QLatin1String("out") ? literal : QStringLiteral("0");
        Run run;
        run.cfx = testsupport::buildCfxFromSql(
            run.env.data,
            QString::fromUtf8(kSettings) + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                + QStringLiteral(
                      "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                      "IndTzefi) VALUES "
                      "('+1', '2024-03-01', '1', 'פתיחה', 1000, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0),"
                      "('-1', '2024-03-02', '2', 'שכר', 0, 200, 2, ' ', 'ללא צבע', 0, 0),"
                      "('+1', '2024-03-03', '3', '%1', %2, %3, 1, ' ', 'ללא צבע', 0, 0),"
                      "('+1', '2024-03-04', '4', '%4', 50, 0, 1, ' ', 'ללא צבע', 0, 0);")
                      .arg(tested, in, out, last),
            QStringLiteral("large.cfx"));
        // The first copy stays once its lines are back, for its grid to be read.
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")), QStringLiteral("click cmdOK")},
                  {QStringLiteral("stay"),
                   QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt"))});
        QVERIFY(run.waitForFile(QStringLiteral("grid.txt"), 60000));
        const QString grid = run.read(QStringLiteral("grid.txt"));
        run.first.kill();
        QVERIFY(run.first.waitForFinished(testsupport::testWaitLimit()));

        if (shown.isEmpty()) {
            QVERIFY(!QFile::exists(run.path(QStringLiteral("shown.txt"))));
        } else {
            const QString dump = run.read(QStringLiteral("shown.txt"));
            QCOMPARE(dump.count(QStringLiteral("row\t")), 1);
            const QStringList row = dumpedRow(dump, tested);
            QVERIFY2(row.contains(shown), qPrintable(row.join(QLatin1Char('|'))));
            // Marked, the other amount not, and the mark said in words above the lines.
            QCOMPARE(dumpedBack(row, field), kNoNumberMark);
            QVERIFY(dumpedBack(row, field == QLatin1String("in") ? QStringLiteral("out") : QStringLiteral("in"))
                    != kNoNumberMark);
            QVERIFY2(dumped(dump, QStringLiteral("label")).endsWith(QLatin1Char(' ') + kNoNumberNote), qPrintable(dump));
        }
        QVERIFY2(run.textsOf(run.firstPid).isEmpty(), qPrintable(run.textsOf(run.firstPid).join(QLatin1Char('\n'))));
        QStringList testedRow, lastRow;
        for (const QString& line : grid.split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.contains(tested))
                testedRow = cells;
            if (cells.contains(last))
                lastRow = cells;
        }
        QVERIFY2(lastRow.size() > model::colBalance, qPrintable(grid));
        QCOMPARE(testedRow.value(field == QLatin1String("in") ? model::colIn : model::colOut), cell);
        QCOMPARE(lastRow.value(model::colBalance), balance);
        QCOMPARE(run.badLines(), 0);
        platform::Connection file;
        file.open(run.cfx);
        const double stored = file.scalar(QStringLiteral("SELECT \"%1\" FROM dunmar WHERE detail=?").arg(field),
                                          {tested}).toDouble();
        QCOMPARE(stored, shown.isEmpty() ? literal.toDouble() : 0.0);
    }

    // The second copy writes amounts that are no number as a bookkeeper reads figures, every
    // digit, and makes its amount columns as wide as the widest of them: each stands whole in its
    // cell, within the grid, on a small screen and on a large one.
    void noNumberFiguresWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x1024") << QSize(1280, 1024);
    }
    void noNumberFiguresWhole()
    {
        QFETCH(QSize, screen);
        Run run;
        run.screen = screen;
        const QString huge = QStringLiteral("ענק"), large = QStringLiteral("גדול");
        run.cfx = testsupport::buildCfxFromSql(
            run.env.data,
            QString::fromUtf8(kSettings) + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                + QStringLiteral(
                      "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                      "IndTzefi) VALUES "
                      "('+1', '2024-03-01', '1', 'פתיחה', 1000, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0),"
                      "('+1', '2024-03-02', '2', '%1', 9876543210987.45, 0, 1, ' ', 'ללא צבע', 0, 0),"
                      "('-1', '2024-03-03', '3', '%2', 0, -2e12, 2, ' ', 'ללא צבע', 0, 0);")
                      .arg(huge, large),
            QStringLiteral("huge.cfx"));
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
                   QStringLiteral("geometry msfgMain ") + run.path(QStringLiteral("grid.txt")),
                   QStringLiteral("click cmdOK")});
        QVERIFY(run.waitForFile(QStringLiteral("grid.txt")));
        const QString shown = run.read(QStringLiteral("shown.txt"));
        QCOMPARE(dumpedRow(shown, huge).value(4), QStringLiteral("9,876,543,210,987.45"));
        QCOMPARE(dumpedRow(shown, large).value(5), QStringLiteral("2,000,000,000,000.00-"));
        QCOMPARE(dumpedBack(dumpedRow(shown, huge), QStringLiteral("in")), kNoNumberMark);
        QCOMPARE(dumpedBack(dumpedRow(shown, large), QStringLiteral("out")), kNoNumberMark);
        const auto geometry = testsupport::ProgramRun::rectLines(run.read(QStringLiteral("grid.txt")));
        QVERIFY2(geometry.contains(QStringLiteral("text1,%1").arg(model::colIn)), "the grid shows no income");
        const QStringList cut = testsupport::ProgramRun::cutCellTexts(geometry, {model::colIn, model::colOut});
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY(run.finishes());
        QCOMPARE(run.first.exitCode(), 0);
    }

    // An amount typed over a marked one is an ordinary amount: its cell is no longer marked, and
    // the line's other amount, which was no number too, shows the 0 the write stored for it; an
    // amount left as it was stays marked, and OK stores 0 for it.
    void typedOverAnAmountThatIsNoNumber()
    {
        Run run;
        const QString large = QStringLiteral("גדול"), both = QStringLiteral("שניהם"), left = QStringLiteral("נשאר");
        run.cfx = testsupport::buildCfxFromSql(
            run.env.data,
            QString::fromUtf8(kSettings) + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                + QStringLiteral(
                      "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
                      "IndTzefi) VALUES "
                      "('+1', '2024-03-01', '1', 'פתיחה', 1000, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', 0, 0),"
                      "('+1', '2024-03-02', '2', '%1', 2e12, 0, 1, ' ', 'ללא צבע', 0, 0),"
                      "('-1', '2024-03-03', '3', '%2', 'xyz', 2e12, 2, ' ', 'ללא צבע', 0, 0),"
                      "('-1', '2024-03-04', '4', '%3', 0, 'abc', 2, ' ', 'ללא צבע', 0, 0);")
                      .arg(large, both, left),
            QStringLiteral("typed.cfx"));
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
                   QStringLiteral("cell in ") + large, QStringLiteral("type 150"), QStringLiteral("key Return"),
                   QStringLiteral("cell out ") + both, QStringLiteral("type 40"), QStringLiteral("key Return"),
                   QStringLiteral("cell date ") + left,
                   QStringLiteral("dump ") + run.path(QStringLiteral("typed.txt")), QStringLiteral("click cmdOK")});
        QVERIFY(run.waitForFile(QStringLiteral("typed.txt")));
        const QString shown = run.read(QStringLiteral("shown.txt"));
        QCOMPARE(dumpedRow(shown, large).value(4), QStringLiteral("2,000,000,000,000.00"));
        QCOMPARE(dumpedBack(dumpedRow(shown, large), QStringLiteral("in")), kNoNumberMark);
        QCOMPARE(dumpedBack(dumpedRow(shown, both), QStringLiteral("in")), kNoNumberMark);
        QCOMPARE(dumpedBack(dumpedRow(shown, both), QStringLiteral("out")), kNoNumberMark);
        QVERIFY2(dumped(shown, QStringLiteral("label")).endsWith(kNoNumberNote), qPrintable(shown));

        const QString typed = run.read(QStringLiteral("typed.txt"));
        const QStringList largeRow = dumpedRow(typed, large), bothRow = dumpedRow(typed, both);
        QCOMPARE(largeRow.mid(4, 2), (QStringList{QStringLiteral("150.00"), QStringLiteral("0.00")}));
        QCOMPARE(bothRow.mid(4, 2), (QStringList{QStringLiteral("0.00"), QStringLiteral("40.00")}));
        for (const QStringList& row : {largeRow, bothRow})
            QVERIFY2(dumpedBack(row, QStringLiteral("in")) != kNoNumberMark
                         && dumpedBack(row, QStringLiteral("in")) == dumpedBack(row, QStringLiteral("out")),
                     qPrintable(row.join(QLatin1Char('|'))));
        QCOMPARE(dumpedBack(dumpedRow(typed, left), QStringLiteral("out")), kNoNumberMark);

        QVERIFY(run.finishes());
        QCOMPARE(run.first.exitCode(), 0);
        QCOMPARE(run.textsOf(run.firstPid), QStringList{kSuccess});
        platform::Connection c;
        c.open(run.cfx);
        const QString amounts = QStringLiteral("SELECT quote([in]) || '/' || quote(out) FROM dunmar WHERE detail=?");
        QCOMPARE(c.scalar(amounts, {large}).toString(), QStringLiteral("150.0/0.0"));
        QCOMPARE(c.scalar(amounts, {both}).toString(), QStringLiteral("0.0/40.0"));
        QCOMPARE(c.scalar(amounts, {left}).toString(), QStringLiteral("0.0/0.0"));
    }

    // Amounts typed into the second copy are read from their digits: a half agora rounds up
    // (1.005 is 1.01, not the 1.00 of the nearest double), and an amount beyond the largest the
    // program keeps (1e308 once stored as 0, 1e21 as 999,999,999,999,999,868,928.00) is refused
    // with a message naming the column; the cell shows what it showed and nothing is written.
    void typedAmountsAreReadFromTheirDigits()
    {
        Run run;
        const QString dateless = QStringLiteral("חסר תאריך");
        const QString noIncome = QStringLiteral("חסרה הכנסה");
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
                   QStringLiteral("cell in ") + noIncome, QStringLiteral("type 1e308"),
                   QStringLiteral("key Return"),
                   QStringLiteral("cell in ") + noIncome, QStringLiteral("type 1e21"),
                   QStringLiteral("key Return"),
                   QStringLiteral("cell out ") + dateless, QStringLiteral("type 1000000000000.01"),
                   QStringLiteral("key Return"),
                   QStringLiteral("dump ") + run.path(QStringLiteral("refused.txt")),
                   QStringLiteral("waitfile ") + run.path(QStringLiteral("go")),
                   QStringLiteral("cell in ") + noIncome, QStringLiteral("type 1.005"),
                   QStringLiteral("key Return"),
                   QStringLiteral("cell date ") + dateless, QStringLiteral("type 4/3/2024"),
                   QStringLiteral("key Return"),
                   QStringLiteral("click cmdOK")});
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0);
        // A failed check leaves no second copy waiting for "go".
        const platform::processes::ProcessIdentity secondCopy = platform::processes::identify(second);
        const auto endSecond = qScopeGuard([&secondCopy] {
            if (platform::processes::isRunning(secondCopy))
                ::kill(pid_t(secondCopy.pid), SIGKILL);
        });
        QVERIFY(run.waitForFile(QStringLiteral("refused.txt")));
        const QString tooLarge = QStringLiteral(" גדול מדי: התוכנה שומרת סכומים עד ") + model::maxAmountText();
        QCOMPARE(run.textsOf(second),
                 (QStringList{QStringLiteral("הסכום בטור ההכנסה") + tooLarge,
                              QStringLiteral("הסכום בטור ההכנסה") + tooLarge,
                              QStringLiteral("הסכום בטור ההוצאה") + tooLarge}));
        const QString refused = run.read(QStringLiteral("refused.txt"));
        const QStringList incomeRow = dumpedRow(refused, noIncome);
        const QStringList expenseRow = dumpedRow(refused, dateless);
        QVERIFY2(incomeRow.contains(QStringLiteral("0.00")) && expenseRow.contains(QStringLiteral("300.00")),
                 qPrintable(refused));
        {
            platform::Connection c;
            c.open(run.cfx);
            QCOMPARE(c.scalar(QStringLiteral("SELECT quote([in]) || '/' || quote(out) FROM dunmar WHERE detail=?"),
                              {noIncome}).toString(),
                     QStringLiteral("NULL/0.0"));
            QCOMPARE(c.scalar(QStringLiteral("SELECT quote(out) FROM dunmar WHERE detail=?"), {dateless})
                         .toString(),
                     QStringLiteral("300.0"));
        }

        goOnToSuccess(run, second);
        if (QTest::currentTestFailed())
            return;
        platform::Connection c;
        c.open(run.cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT quote([in]) FROM dunmar WHERE detail=?"), {noIncome}).toString(),
                 QStringLiteral("1.01"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT quote(out) FROM dunmar WHERE detail=?"), {dateless}).toString(),
                 QStringLiteral("300.0"));
    }

    // A test that ends while the second copy is still open (a failed one, here one that stops
    // before the copy's OK) ends the copy with the run: no process of the run outlives it. Both
    // ways the tests start the program: this file's run and the shared one.
    void secondCopyEndsWithTheRun_data()
    {
        QTest::addColumn<bool>("sharedRun");
        QTest::newRow("this file's run") << false;
        QTest::newRow("shared run") << true;
    }
    void secondCopyEndsWithTheRun()
    {
        QFETCH(bool, sharedRun);
        qint64 first = 0, second = 0;
        if (sharedRun) {
            testsupport::ProgramRun run;
            const QString cfx = testsupport::buildCfxFromSql(
                run.env.data,
                QString::fromUtf8(kSettings)
                    + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                    + testsupport::fixtureText(QStringLiteral("lines-to-complete.sql")),
                QStringLiteral("shop.cfx"));
            const QString shown = run.path(QStringLiteral("shown.txt"));
            QVERIFY(run.start({QStringLiteral("open ") + cfx}, {},
                              {QStringLiteral("dump ") + shown}));
            QVERIFY(run.waitFor([&] { return QFile::exists(shown); }));
            first = run.process.processId();
            second = dumpedPid(run.read(QStringLiteral("shown.txt")));
        } else {
            Run run;
            run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt"))});
            QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
            first = run.firstPid;
            second = run.secondPid();
        }
        QVERIFY(second > 0 && second != first);
        QVERIFY(processGone(first));
        QVERIFY(processGone(second));
    }

    // While the second copy works, answers that are not its own ("dunmar OK" without a token,
    // with another token, a "dunmar CLOSED") reach the first copy's mailbox: each is refused and
    // changes nothing. The copy's own answer, after its last edit, ends the run with the edit.
    void strayAnswersAreRefused()
    {
        Run run;
        const QString dateless = QStringLiteral("חסר תאריך");
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt")),
                   QStringLiteral("waitfile ") + run.path(QStringLiteral("go")),
                   QStringLiteral("cell date ") + dateless, QStringLiteral("type 4/3/2024"),
                   QStringLiteral("key Return"), QStringLiteral("cell in חסרה הכנסה"),
                   QStringLiteral("type 75"), QStringLiteral("key Return"),
                   QStringLiteral("click cmdOK")});
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0);
        const QStringList args = commandLineOf(second);
        QCOMPARE(args.size(), 4);
        QVERIFY2(args[1].startsWith(QLatin1String("new3 ")), qPrintable(args.join(' ')));
        QVERIFY2(args[2].startsWith(QLatin1String("--answer=")), qPrintable(args.join(' ')));
        QVERIFY2(args[3].startsWith(QLatin1String("--owner=")), qPrintable(args.join(' ')));
        const QString box = args[1].mid(5, 8);
        const QString token = args[2].mid(9);
        QCOMPARE(token.size(), 16);
        for (const QString& stray :
             {QStringLiteral("dunmar OK"), QStringLiteral("dunmar OK 0000000000000000"),
              QStringLiteral("dunmar CLOSED"), QString(QStringLiteral("dunmar OK ") + token + QLatin1Char('0'))})
            QCOMPARE(mailsend({box, stray}), 1);
        QCOMPARE(run.first.state(), QProcess::Running);
        QCOMPARE(run.badLines(), 2);

        goOnToSuccess(run, second);
        if (QTest::currentTestFailed())
            return;
        platform::Connection c;
        c.open(run.cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [in] FROM dunmar WHERE detail=?"),
                          {QStringLiteral("חסרה הכנסה")}).toDouble(), 75.0);
    }

    // A termination signal to the first copy while its second copy is open (a log-out, a
    // shut-down, Ctrl+C in its terminal): both end in order, the first with the exit code of a
    // run the signal stopped (128 + the signal's number, which a caller tells from a finished
    // run's 0), and no mailbox socket is left behind. A socket that a killed process left in the folder
    // earlier is removed when the program starts.
    void terminationSignalEndsBothCopies_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignalEndsBothCopies()
    {
        QFETCH(int, signal);
        Run run;
        const QString folder =
            run.env.tmp + QStringLiteral("/dunmar-") + QString::number(::getuid());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
        const QString stale = folder + QStringLiteral("/00ABCDEF");
        QVERIFY(plantStaleSocket(stale));
        run.start({QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt"))});
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(mailboxSockets(run.env).size() >= 2);   // the mailboxes of both copies

        QCOMPARE(::kill(pid_t(run.firstPid), signal), 0);
        QVERIFY(run.finishes());
        const bool secondGone = processGone(second);   // (or ended here, the test failing)
        QCOMPARE(run.first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.first.exitCode(), 128 + signal);
        QVERIFY(secondGone);
        QCOMPARE(mailboxSockets(run.env), QStringList{});
        QCOMPARE(run.badLines(), 2);
        QCOMPARE(run.textsOf(run.firstPid), QStringList{});
    }

    // The first copy killed outright while its second copy is open: the copy says that the
    // program that opened it has closed and ends by itself, and writes nothing more to the file:
    // neither while it waits, nor when OK is pressed (with a date typed into a cell and not yet
    // committed) after the first copy has gone.
    void secondCopyEndsWithoutItsFirstCopy_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("pressOK");
        QTest::newRow("waiting for the user") << QStringList{} << false;
        QTest::newRow("OK after the first copy ended")
            << QStringList{QStringLiteral("cell date חסר תאריך"), QStringLiteral("type 4/3/2024"),
                           QStringLiteral("dump %typed"), QStringLiteral("waitfile %go"),
                           QStringLiteral("click cmdOK")}
            << true;
    }
    void secondCopyEndsWithoutItsFirstCopy()
    {
        QFETCH(QStringList, actions);
        QFETCH(bool, pressOK);
        Run run;
        actions.replaceInStrings(QStringLiteral("%typed"), run.path(QStringLiteral("typed.txt")));
        actions.replaceInStrings(QStringLiteral("%go"), run.path(QStringLiteral("go")));
        run.start(QStringList{QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt"))} + actions);
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0 && second != run.firstPid);
        if (pressOK)
            QVERIFY(run.waitForFile(QStringLiteral("typed.txt")));

        QCOMPARE(::kill(pid_t(run.firstPid), SIGKILL), 0);
        QVERIFY(run.first.waitForFinished(testsupport::testWaitLimit()));
        const QByteArray atTheEnd = digestOf(run.cfx);
        QVERIFY(!atTheEnd.isEmpty());
        if (pressOK) {
            run.tell(QStringLiteral("go"));
        }
        QVERIFY(processGone(second));
        QCOMPARE(run.textsOf(second), QStringList{kFirstGone});
        QCOMPARE(digestOf(run.cfx), atTheEnd);
        QCOMPARE(run.badLines(), 2);
    }

    // The first copy ends while a message of the second copy is open (here OK's refusal of a
    // line without a date), or just before OK is pressed: the copy says so over it, ends, and
    // neither OK nor that message's answer writes anything.
    void firstCopyEndsAroundOK_data()
    {
        QTest::addColumn<bool>("whileMessageIsOpen");
        QTest::newRow("while a message is open") << true;
        QTest::newRow("just before OK") << false;
    }
    void firstCopyEndsAroundOK()
    {
        QFETCH(bool, whileMessageIsOpen);
        testsupport::TestEnv env;
        qunsetenv("XDG_RUNTIME_DIR");
        const QString cfx = testsupport::buildCfxFromSql(
            env.data,
            QString::fromUtf8(kSettings) + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                + testsupport::fixtureText(QStringLiteral("lines-to-complete.sql")),
            QStringLiteral("shop.cfx"));
        FirstCopyStandIn firstCopy;
        QVERIFY(firstCopy.start());

        QStringList said;
        frmMain w;
        app::installMainWindowServices(w);
        std::optional<int> endCode;
        w.endProcess = [&endCode](int c) { endCode = c; };
        platform::setResponder([&](const platform::MsgRequest& r) {
            said << r.text;
            if (r.text == kNoDate && whileMessageIsOpen) {
                // The message stays open (its event loop runs) while the first copy ends.
                firstCopy.kill();
                QDeadlineTimer d(testsupport::testWaitLimit());
                while (!endCode && !d.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            return platform::MsgAnswer{};
        });
        const auto noResponder = qScopeGuard([] { platform::setResponder({}); });
        w.Form_Load({QStringLiteral("new3 ") + firstCopy.handle + QStringLiteral(" 00000000 00000000 ")
                     + cfx});
        QCOMPARE(w.state.progMode, 4);
        app::showAfterFormLoad(w);
        WAIT_VERIFY(w.isVisible() && !w.Timer3->isActive() && !w.Timer4->isActive()
                    && !w.grid.openDBisBusy);
        QVERIFY(!endCode);
        QCOMPARE(w.grid.nLines, 2);
        const QByteArray before = digestOf(cfx);

        if (!whileMessageIsOpen)
            firstCopy.kill();   // and OK at once, before the copy's own look for it
        w.cmdOK->click();
        // The copy's work never reached a first copy.
        QCOMPARE(endCode, std::optional<int>(int(model::ExitStatus::SecondCopyFailed)));
        QCOMPARE(said, whileMessageIsOpen ? (QStringList{kNoDate, kFirstGone}) : QStringList{kFirstGone});
        QCOMPARE(digestOf(cfx), before);
        platform::Connection c;
        c.open(cfx);
        QCOMPARE(c.scalar(QString::fromLatin1(kBadLines)).toInt(), 2);
    }

    // The second copy's OK writes the file while its answer cannot reach the first copy: the
    // first copy is stopped (it takes nothing until it goes on, long after the copy gave up), or
    // the folder of the mailboxes is removed. The copy says that its change was written but not
    // announced, and ends; the first copy finds the file changed since it handed the lines over
    // and goes on as with the answer: it takes the lines back and reports the repair done.
    void answerLostAfterOK_data()
    {
        QTest::addColumn<bool>("stopFirstCopy");
        QTest::newRow("first copy stopped") << true;
        QTest::newRow("mailbox folder removed") << false;
    }
    void answerLostAfterOK()
    {
        QFETCH(bool, stopFirstCopy);
        Run run;
        const QString dateless = QStringLiteral("חסר תאריך");
        run.start(datedOnGoThenOK(run, dateless));
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0 && second != run.firstPid);
        const auto goOn = qScopeGuard([&run] { ::kill(pid_t(run.firstPid), SIGCONT); });
        if (stopFirstCopy) {
            QCOMPARE(::kill(pid_t(run.firstPid), SIGSTOP), 0);
        } else {
            QDir folder(run.env.tmp + QStringLiteral("/dunmar-") + QString::number(::getuid()));
            QVERIFY(folder.exists());
            QVERIFY(folder.removeRecursively());
        }
        run.tell(QStringLiteral("go"));

        QVERIFY(processGone(second));
        QCOMPARE(run.textsOf(second), QStringList{kNotAnnounced});
        QCOMPARE(run.badLines(), 0);   // written before the copy said so
        if (stopFirstCopy)
            QCOMPARE(::kill(pid_t(run.firstPid), SIGCONT), 0);
        QVERIFY(run.finishes());
        QCOMPARE(run.first.exitCode(), 0);
        QCOMPARE(run.textsOf(run.firstPid), QStringList{kSuccess});
        QCOMPARE(run.badLines(), 0);
        QCOMPARE(run.lineCount(), 4);
        platform::Connection c;
        c.open(run.cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [date] FROM dunmar WHERE detail=?"), {dateless}).toString(),
                 QStringLiteral("2024-03-04"));
        const QVariant income = c.scalar(QStringLiteral("SELECT [in] FROM dunmar WHERE detail=?"),
                                         {QStringLiteral("חסרה הכנסה")});
        QVERIFY(!income.isNull());
        QCOMPARE(income.toDouble(), 0.0);
    }

    // Another program damages the file while the second copy is open (a page of a table the
    // copy does not write). The copy's OK writes the date typed and the amounts it fills, and
    // opening the file again then finds it damaged: the copy says that its changes and the zeros
    // were written, and why it cannot go on (not that the file was not changed), answers and
    // ends. The run, reading the file again, refuses it as damaged and ends. Neither waits.
    void fileDamagedWhileTheCopyIsOpen()
    {
        Run run;
        QString notes = QStringLiteral("CREATE TABLE notes (k INTEGER PRIMARY KEY, t);\n");
        for (int k = 0; k < 300; ++k)
            notes += QStringLiteral("INSERT INTO notes (t) VALUES ('%1');\n").arg(QString(60, QLatin1Char('n')));
        run.cfx = testsupport::buildCfxFromSql(run.env.data,
                                               QString::fromUtf8(kSettings)
                                                   + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                                                   + testsupport::fixtureText(QStringLiteral("lines-to-complete.sql")) + notes,
                                               QStringLiteral("noted.cfx"));
        const QString dateless = QStringLiteral("חסר תאריך");
        run.start(datedOnGoThenOK(run, dateless));
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0 && second != run.firstPid);
        QVERIFY(testsupport::damageRootPage(run.cfx, QStringLiteral("notes")));
        run.tell(QStringLiteral("go"));

        QVERIFY(processGone(second));
        QCOMPARE(run.textsOf(second),
                 QStringList{QStringLiteral("השינויים בחלון זה נשמרו בקובץ, וכל סכום שאינו מספר נשמר בו כ-0, "
                                            "אך לא ניתן היה לפתוח את הקובץ שוב:\\nהקובץ פגום")});
        QVERIFY(run.finishes());
        QCOMPARE(run.first.exitCode(), int(model::ExitStatus::Refused));
        // the path a left-to-right run of its own, between isolate marks
        QCOMPARE(run.textsOf(run.firstPid),
                 QStringList{QStringLiteral("לא ניתן לפתוח את הקובץ ") + QChar(0x2066) + run.cfx + QChar(0x2069)
                             + QStringLiteral("\\nהקובץ פגום.")});
        QCOMPARE(run.badLines(), 0);   // the date and the zero were written
    }

    // The other ways a second copy ends: what the first copy says, and what the file keeps.
    void otherEndsOfTheSecondCopy_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("killSecond");
        QTest::addColumn<QStringList>("firstSays");
        QTest::addColumn<QStringList>("secondSays");
        QTest::addColumn<int>("badLinesAfter");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<int>("firstStatus");   // the first copy's exit status
        QTest::newRow("cancel") << QStringList{QStringLiteral("click cmdCancel")} << false
                                << QStringList{} << QStringList{} << 2 << 4 << int(model::ExitStatus::StoppedByUser);
        // Closing the copy's window (the title bar, Alt+F4) is its Cancel: no word of a copy
        // that ended without an answer, and the user's stop.
        QTest::newRow("window closed") << QStringList{QStringLiteral("close frmMain")} << false
                                       << QStringList{} << QStringList{} << 2 << 4 << int(model::ExitStatus::StoppedByUser);
        QTest::newRow("delete all")
            << QStringList{QStringLiteral("click cmdDelAll")} << false << QStringList{kSuccess}
            << QStringList{QStringLiteral("?האם אתה בטוח שברצונך למחוק את 2 השורות המסומנות")} << 0
            << 2 << int(model::ExitStatus::Done);
        QTest::newRow("second copy killed") << QStringList{} << true << QStringList{kNoAnswer}
                                            << QStringList{} << 2 << 4 << int(model::ExitStatus::SecondCopyFailed);
    }
    void otherEndsOfTheSecondCopy()
    {
        QFETCH(QStringList, actions);
        QFETCH(bool, killSecond);
        QFETCH(QStringList, firstSays);
        QFETCH(QStringList, secondSays);
        QFETCH(int, badLinesAfter);
        QFETCH(int, linesAfter);
        QFETCH(int, firstStatus);
        Run run;
        run.start(QStringList{QStringLiteral("dump ") + run.path(QStringLiteral("shown.txt"))}
                  + actions);
        QVERIFY(run.waitForFile(QStringLiteral("shown.txt")));
        const qint64 second = run.secondPid();
        QVERIFY(second > 0);
        if (killSecond)
            QCOMPARE(::kill(pid_t(second), SIGKILL), 0);
        QVERIFY(run.finishes());
        QCOMPARE(run.first.exitCode(), firstStatus);
        QVERIFY(processGone(second));
        QCOMPARE(run.textsOf(run.firstPid), firstSays);
        QCOMPARE(run.textsOf(second), secondSays);
        QCOMPARE(run.badLines(), badLinesAfter);
        QCOMPARE(run.lineCount(), linesAfter);
    }
};

QTEST_MAIN(TestSecondCopyE2E)
#include "tst_secondcopy_e2e.moc"
