// The trace log (line format, on/off, a missing log folder) and the shared small procedures.
#include "model/GridSetup.h"
#include "model/Trace.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace model;

// Runs the trace functions against real log files in a temporary folder and checks the small text,
// colour and number helpers against tables of expected values. A log test first calls freshLog,
// which turns tracing off, points DUNMAR_LOG_DIR at a folder for that test and removes a log found
// there; the test then turns tracing on, calls traced functions and compares what traceLines reads
// back. The on/off state and the environment variable belong to the process, not to a test, so
// cleanup turns tracing off after every test function.
class TestTrace : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A log that cannot be opened gives an empty list, just as an empty log does, so a test that
    // must know whether the file exists asks QFile::exists itself. The path is asked for on every
    // call because freshLog moves it.
    static QStringList traceLines()
    {
        QFile f(traceFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // A text that ends in a newline splits into one entry more than it has lines: "a\nb\n"
        // gives "a", "b" and "". Only that last empty entry goes; an empty line further up stays
        // and then fails the test for the process id.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        // Every line starts with this process's id, so two copies' lines stay apart; the rest
        // is returned.
        const QString pid = QStringLiteral("[%1] ").arg(QCoreApplication::applicationPid());
        for (QString& l : lines) {
            // The one-entry list can match no expected list, so the caller's comparison fails and
            // shows the offending line.
            if (!l.startsWith(pid))
                return {QStringLiteral("no process id: ") + l};
            l.remove(0, pid.size());
        }
        return lines;
    }

    // The variable is set before the path is asked for, so that the file removed is the one in the
    // new folder. filePath only joins names and makes no folder, which offUntilEnabled relies on
    // when it checks that none was made.
    void freshLog(const QString& sub)
    {
        setTraceEnabled(false);
        qputenv("DUNMAR_LOG_DIR", m_dir.filePath(sub).toLocal8Bit());
        QFile::remove(traceFilePath());
    }

    // The exception leaves the function while p is alive, so p is destroyed during unwinding.
    // lineFormat expects a starting line from it and no finished line.
    static void throwingProc()
    {
        TracedProc p(QStringLiteral("throwingProc"));
        throw std::runtime_error("fails");
    }

private slots:
    // QTest calls this after each test function and each data row, also when a failed comparison
    // has returned early.
    void cleanup() { setTraceEnabled(false); }

    // With tracing off, startProc must still fill in the name, as the caller passes it on to
    // writeLog and endProc; no line, no file and not even the folder may come of it.
    void offUntilEnabled()
    {
        freshLog(QStringLiteral("off"));
        QVERIFY(noLog());
        QString procName;
        startProc(procName, QStringLiteral("openDB"));
        QCOMPARE(procName, QStringLiteral("openDB"));
        writeLog(procName, QStringLiteral("anything"));
        endProc(procName);
        QVERIFY(!QFile::exists(traceFilePath()));
        QVERIFY(!QDir(m_dir.filePath(QStringLiteral("off"))).exists());
    }

    void lineFormat()
    {
        // Neither of the two folder levels exists yet and one has a blank in its name, so the log
        // must make the whole path itself.
        freshLog(QStringLiteral("on/nested folder"));
        setTraceEnabled(true);
        QVERIFY(!noLog());
        QVERIFY(traceFilePath().endsWith(QStringLiteral("/dunmar-trace.log")));
        QString procName;
        startProc(procName, QStringLiteral("openDB"));
        writeLog(procName, QStringLiteral("nLines=5"));
        endProc(procName);
        QString ev;
        startEvent(ev, QStringLiteral("Form_Load"));
        endProc(ev);
        {
            // The block ends p's life before the log is read; its finished line is written at that
            // point.
            TracedProc p(QStringLiteral("scoped"));
            p.log(QStringLiteral("שלום"));
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, throwingProc());
        // The log is read while tracing is still on, so every line must have reached the file by
        // the time its call returned.
        QCOMPARE(traceLines(), (QStringList{
                                   QStringLiteral("*** openDB: <<<< starting"),
                                   QStringLiteral("*** openDB: nLines=5"),
                                   QStringLiteral("*** openDB: >>>> finished"),
                                   QStringLiteral("*** Form_Load: <<<< starting"),
                                   QStringLiteral("*** Form_Load: >>>> finished"),
                                   QStringLiteral("*** scoped: <<<< starting"),
                                   QStringLiteral("*** scoped: שלום"),
                                   QStringLiteral("*** scoped: >>>> finished"),
                                   QStringLiteral("*** throwingProc: <<<< starting"),
                               }));
    }

    // Made for the owner only, also when an earlier run left it readable by others.
    void fileIsTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("file left open to others") << true;
    }
    void fileIsTheOwnersOnly()
    {
        QFETCH(bool, existing);
        freshLog(existing ? QStringLiteral("perm-old") : QStringLiteral("perm-new"));
        if (existing) {
            // Opening a QFile for writing makes the file but no folder, so the folder comes first.
            QVERIFY(QDir().mkpath(QFileInfo(traceFilePath()).path()));
            QFile old(traceFilePath());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.close();
            // The two read bits are added to the permissions the file already has, so the owner
            // can still write to it.
            QVERIFY(old.setPermissions(old.permissions() | QFile::ReadGroup | QFile::ReadOther));
        }
        setTraceEnabled(true);
        writeLog(QStringLiteral("a"), QStringLiteral("1"));
        // These are the six bits of group and others. Masking with them leaves the owner's bits
        // out of the comparison, and what remains must be empty.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(traceFilePath()).permissions() & others, QFile::Permissions());
        QCOMPARE(traceLines().last(), QStringLiteral("*** a: 1"));
    }

    // toggleTracing returns the new state: on, off, on again. The second switching on must append,
    // so "1" is still there before "2", and the line written in between is missing.
    void menuToggleAppends()
    {
        freshLog(QStringLiteral("toggle"));
        QCOMPARE(toggleTracing(), true);
        writeLog(QStringLiteral("a"), QStringLiteral("1"));
        QCOMPARE(toggleTracing(), false);
        QVERIFY(noLog());
        writeLog(QStringLiteral("a"), QStringLiteral("dropped"));
        QCOMPARE(toggleTracing(), true);
        writeLog(QStringLiteral("a"), QStringLiteral("2"));
        QCOMPARE(traceLines(), (QStringList{QStringLiteral("*** a: 1"), QStringLiteral("*** a: 2")}));
    }

    void unwritableFolderDropsLines()
    {
        // the log folder lies under an ordinary file, so it cannot be created
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        freshLog(QStringLiteral("blocker/logs"));
        setTraceEnabled(true);
        // The switch tells what was asked for, not whether the file can be written, so tracing
        // counts as on although every line is lost.
        QVERIFY(!noLog());
        QString procName;
        startProc(procName, QStringLiteral("x"));
        writeLog(procName, QStringLiteral("lost"));
        QCOMPARE(getShortFileName(QStringLiteral("/data/shop.cfx")), QStringLiteral("shop"));
        endProc(procName);
        QVERIFY(!QFile::exists(traceFilePath()));
    }

    // A factor of 0 leaves the amount at 100. The lines of reallyConvNum lie between the start and
    // the finish of convNum, which shows that one calls the other.
    void convNumTracesFactor()
    {
        freshLog(QStringLiteral("conv"));
        setTraceEnabled(true);
        QCOMPARE(convNum(100, 7, 0), 100.0);
        QCOMPARE(traceLines(), (QStringList{
                                   QStringLiteral("*** convNum: <<<< starting"),
                                   QStringLiteral("*** convNum: iLine=7,d=0"),
                                   QStringLiteral("*** reallyConvNum: <<<< starting"),
                                   QStringLiteral("*** reallyConvNum: >>>> finished"),
                                   QStringLiteral("*** convNum: >>>> finished"),
                               }));
    }

    // The sign of the factor chooses the operation: 4 multiplies 100 to 400, -4 divides it by 4 to
    // 25, and 0 leaves it alone.
    void reallyConvNum_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("expected");
        QTest::newRow("no factor") << 100.0 << 0.0 << 100.0;
        QTest::newRow("times") << 100.0 << 4.0 << 400.0;
        QTest::newRow("divided") << 100.0 << -4.0 << 25.0;
        QTest::newRow("negative amount") << -10.0 << 2.5 << -25.0;
    }

    void reallyConvNum()
    {
        QFETCH(double, amount);
        QFETCH(double, factor);
        QFETCH(double, expected);
        QCOMPARE(model::reallyConvNum(amount, factor), expected);
    }

    // Slash and backslash both end a folder on any system. Only the last extension is cut off, so
    // "my shop.2024.cfx" keeps its ".2024", and a name without a dot stays whole.
    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("unix path") << "/home/u/data/shop.cfx" << "shop" << "shop.cfx";
        QTest::newRow("backslash path") << "C:\\data\\shop.cfx" << "shop" << "shop.cfx";
        QTest::newRow("blank and dots") << "/d/my shop.2024.cfx" << "my shop.2024" << "my shop.2024.cfx";
        QTest::newRow("hebrew") << QStringLiteral("/d/חנות.cfx") << QStringLiteral("חנות") << QStringLiteral("חנות.cfx");
        QTest::newRow("no folder") << "shop.cfx" << "shop" << "shop.cfx";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("short name kept") << "/d/ab" << "ab" << "ab";
    }

    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, shortName);
        QFETCH(QString, fileName);
        QCOMPARE(getShortFileName(path), shortName);
        QCOMPARE(getFileName(path), fileName);
    }

    // The short date has a two-digit year, so 1600 and 2000 would both read "00"; the SQL form
    // keeps the full year and does not pad day or month.
    void dateTexts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("shortDate");
        QTest::newRow("5 March 1999") << QDate(1999, 3, 5) << "#3/5/1999#" << "05/03/99";
        QTest::newRow("1 January 1600") << QDate(1600, 1, 1) << "#1/1/1600#" << "01/01/00";
        QTest::newRow("31 December 1999") << QDate(1999, 12, 31) << "#12/31/1999#" << "31/12/99";
        QTest::newRow("1 January 2010") << QDate(2010, 1, 1) << "#1/1/2010#" << "01/01/10";
    }

    void dateTexts()
    {
        QFETCH(QDate, date);
        QFETCH(QString, sql);
        QFETCH(QString, shortDate);
        // month first whatever the regional settings
        const QLocale saved;
        // A default locale that writes the day first would show up in the SQL text if
        // formatDateForSQL followed it. The default holds for the whole process, so the saved one
        // is put back at the end.
        QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel));
        QCOMPARE(formatDateForSQL(date), sql);
        QCOMPARE(formatShortDate(date), shortDate);
        QLocale::setDefault(saved);
    }

    // The names give a least width, not a greatest: 7 is padded to "07", while 255 stays "255" in
    // decimal. Hex digits are capitals.
    void smallTexts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("hex");
        QTest::newRow("0") << 0 << "00" << "00";
        QTest::newRow("7") << 7 << "07" << "07";
        QTest::newRow("10") << 10 << "10" << "0A";
        QTest::newRow("12") << 12 << "12" << "0C";
        QTest::newRow("255") << 255 << "255" << "FF";
    }

    void smallTexts()
    {
        QFETCH(int, n);
        QFETCH(QString, two);
        QFETCH(QString, hex);
        QCOMPARE(twoDigits(qint16(n)), two);
        QCOMPARE(hexByte(qint16(n)), hex);
    }

    // Red is the lowest byte of the number, while HTML writes it first: 0, 128 and 255 make
    // 0xFF8000 as a number and "#0080FF" as text.
    void colours_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("html");
        QTest::newRow("red") << 255 << "#FF0000";
        QTest::newRow("0,128,255") << (0 | (128 << 8) | (255 << 16)) << "#0080FF";
        QTest::newRow("white") << 0xFFFFFF << "#FFFFFF";
        QTest::newRow("black") << 0 << "#000000";
    }

    void colours()
    {
        QFETCH(int, colour);
        QFETCH(QString, html);
        QCOMPARE(colorToHTML(qint32(colour)), html);
        // The number is taken apart into red, green and blue, so that the overload for QColor is
        // held to the same text.
        QCOMPARE(colorToHTML(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)), html);
    }

    void minMaxAndColumns()
    {
        QCOMPARE(MyMin(3, -2), -2);
        QCOMPARE(MyMin(4, 4), 4);
        QCOMPARE(MyMax(3, -2), 3);
        QCOMPARE(MyMax(70009, 0), 70009);   // a row of a large file is not cut to 16 bits
        const QList<int> hebrew{model::colDate, model::colConfirm, model::colDetail, model::colType};
        // The loop runs one past colBalance, so a number beyond that column is asked about too and
        // must not count as Hebrew.
        for (int c = 0; c <= model::colBalance + 1; ++c)
            QCOMPARE(isHebrewCol(qint16(c)), hebrew.contains(c));
    }
};

QTEST_MAIN(TestTrace)
#include "tst_trace.moc"
