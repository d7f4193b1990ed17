// Two runs of the real program on one file, and other writers of it. A run that coordinates the
// file holds it alone for as long as its working tables live: a second run opening the file
// refuses it, saying so, and leaves it byte for byte as it was, whatever its environment or user,
// and the coordination goes on with its links; lines moved, copied or transferred into it are
// refused, both files as they were; a run that had the file open before keeps a coordination
// from starting. A writer that ignores the lock makes the commit write nothing, its lines kept.
// Once the coordinating run is killed, its working tables are leftovers that the next run takes
// away. A view or table of the file's own that holds a working table's name keeps a coordination
// from starting, and nothing is changed.
#include "consolidation/TransferWrite.h"
#include "model/Formats.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "support/CoordRun.h"
#include "support/Fixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// A bank row after the reset date up to the target date, and two lines to link: the receipt with
// it, the bank charge with the fixture's own charge of 08/03.
const QString kBankRow = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES ('12-345', '2024-03-07', 0, 14, '8805', 'העברה', 250, 0, 1450);\n");
const QString kLines = QStringLiteral(R"(
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-06', ' ', 'תקבול', 245, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-3', '2024-03-07', ' ', 'עמלת בנק', 0, 310, 2, ' ', 'ללא צבע', 0, 0);
)");
const QString kInUse = QStringLiteral("הקובץ פתוח בהפעלה אחרת של התוכנה, שמתאימה אותו כעת לחשבון הבנק");
const QString kNotStarted = QStringLiteral("לא ניתן היה להתחיל את ההתאמה, והקובץ לא שונה.");
const QString kMayOnlyRead = QStringLiteral("אין לכם הרשאה לכתוב בקובץ: הוא לקריאה בלבד עבור המשתמש שלכם");
const QString kOpenElsewhere = QStringLiteral("הקובץ פתוח גם בחלון אחר של התוכנה; סגרו אותו שם ונסו שוב");
const QString kCoordinatedThere = QStringLiteral("הקובץ פתוח בחלון אחר של התוכנה, שבו הותאם לחשבון הבנק; סגרו אותו שם ונסו שוב");
const QString kChangedMeanwhile = QStringLiteral("שורות הקובץ שונו בידי תוכנה אחרת במהלך ההתאמה, ולכן ההתאמה לא נשמרה");
const QString kCommitFailed = QStringLiteral("שמירת ההתאמה בקובץ נכשלה. הקובץ לא שונה.");
const QString kCommitted = QStringLiteral("ההתאמה האוטומטית הסתיימה בהצלחה");

QString linesOf(const QString& cfx)
{
    platform::Connection c;
    c.open(cfx);
    return c.scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out || zee || relate, ';') "
                                   "FROM (SELECT * FROM dunmar ORDER BY id)")).toString();
}

QStringList workingTablesIn(const QString& cfx)
{
    platform::Connection c;
    c.open(cfx);
    QStringList out;
    for (const auto& r : c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE lower(name) IN "
                                                "('tempdunmar', 'bckpdunmar', 'saveddunmar') ORDER BY name")))
        out << r.text(QStringLiteral("name"));
    return out;
}

QString linkIn(const QString& cfx, const QString& detail)
{
    platform::Connection c;
    c.open(cfx);
    return amountsAndDate(c, QStringLiteral("tempDunmar"), detail);
}

// The files of a folder: a run that refuses a file writes no copy beside it.
QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void noFileBlamed(const ProgramRun& run)
{
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("מבנה הקובץ")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("לא נשמר")), qPrintable(messages));
}

// A coordination under way, held open: its working copy made, the grids shown.
void startCoordinating(CoordRun& run)
{
    QStringList a = openCoordinationScreen();
    a << QStringLiteral("text lblStatus ") + run.path(QStringLiteral("coordinating.txt"));
    run.start(a, QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("coordinating.txt")));
    QVERIFY(workingTablesIn(run.cfx).contains(QStringLiteral("tempDunmar")));
}

// A second run that opens the file is refused with one message saying so, and ends.
void refusedOpening(ProgramRun& second, const QString& cfx, const QMap<QString, QString>& environment,
                    const QString& said)
{
    QVERIFY(second.start({QStringLiteral("open ") + cfx}, environment));
    QVERIFY2(second.finished(), qPrintable(second.messages()));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    const QStringList texts = second.messageTexts();
    QVERIFY2(texts.size() == 1 && texts.first().contains(said), qPrintable(second.messages()));
}

// The program of run started as the user nobody, who may write the file and the run's folders.
void startAsNobody(ProgramRun& run, const QString& cfx)
{
    // The test's temporary folders, the run's among them, let nobody pass through them.
    for (QString folder : {QFileInfo(cfx).absolutePath(), run.env.root.path()})
        for (; folder.size() > 1; folder = QFileInfo(folder).absolutePath()) {
            struct stat st {};
            if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
                QVERIFY(::chmod(QFile::encodeName(folder).constData(), (st.st_mode & 07777) | S_IXGRP | S_IXOTH) == 0);
        }
    for (const QString& folder : {QFileInfo(cfx).absolutePath(), run.env.root.path()})
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    QVERIFY(::chmod(QFile::encodeName(cfx).constData(), 0666) == 0);
    for (const QString& folder : {run.env.prog, run.env.sys, run.env.log, run.env.tmp, run.env.home, run.env.data}) {
        QDir().mkpath(folder);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    }
    const QString runtime = run.path(QStringLiteral("nobody-run"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(::chown(QFile::encodeName(runtime).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    run.process.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(126);
    });
}

} // namespace

class tst_tworuns_e2e : public QObject {
    Q_OBJECT
private slots:
    void aSecondRunLeavesACoordinatedFileAlone();
    void aCoordinatedFileIsRefusedToEveryRun_data();
    void aCoordinatedFileIsRefusedToEveryRun();
    void nothingIsWrittenIntoACoordinatedFile_data();
    void nothingIsWrittenIntoACoordinatedFile();
    void aRunOpenBeforeKeepsACoordinationFromStarting();
    void aFileTheUserMayOnlyReadIsNotCoordinated();
    void theCommitKeepsLinesWrittenMeanwhile_data();
    void theCommitKeepsLinesWrittenMeanwhile();
    void leftoversOfAKilledRunGo();
    void aWorkingCopyRemovedFromOutsideIsSaidAsSuch();
    void theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting_data();
    void theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting();
};

void tst_tworuns_e2e::aSecondRunLeavesACoordinatedFileAlone()
{
    CoordRun first(kBankRow, kLines);
    const QString lines = linesOf(first.cfx);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")}) << dumpGrids(first, 1)
      << QStringLiteral("waitfile ") + first.path(QStringLiteral("go.txt"))
      << linkLines({QStringLiteral("עמלת בנק")}, {QStringLiteral("עמלה")}) << dumpGrids(first, 2);
    first.start(a, QStringLiteral("ok"), true);
    QVERIFY(first.waitForFile(QStringLiteral("bank1.txt")));
    QCOMPARE(linkIn(first.cfx, QStringLiteral("תקבול")), QStringLiteral("250/0/2024-03-07"));

    // The second run opens the same file, as a user would from another window.
    const QByteArray bytes = fileBytes(first.cfx);
    const QStringList files = filesOf(first.env.data);
    {
        ProgramRun second;
        QVERIFY(second.start({QStringLiteral("open ") + first.cfx}, first.environment()));
        QVERIFY2(second.finished(), qPrintable(second.messages()));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        const QStringList said = second.messageTexts();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(kInUse), qPrintable(said.first()));
        QVERIFY2(!second.messages().contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")), qPrintable(second.messages()));
    }
    QVERIFY(fileBytes(first.cfx) == bytes);
    QCOMPARE(filesOf(first.env.data), files);

    // The coordination goes on: its next link is made, and both are in the file.
    first.release(QStringLiteral("go.txt"));
    QVERIFY(first.waitForFile(QStringLiteral("bank2.txt")));
    QCOMPARE(linkIn(first.cfx, QStringLiteral("תקבול")), QStringLiteral("250/0/2024-03-07"));
    QCOMPARE(linkIn(first.cfx, QStringLiteral("עמלת בנק")), QStringLiteral("0/300/2024-03-08"));
    const auto main2 = first.grid(QStringLiteral("main2.txt"));
    QVERIFY(coordinated(main2, QStringLiteral("תקבול")));
    QVERIFY(coordinated(main2, QStringLiteral("עמלת בנק")));
    first.release();
    QVERIFY(first.finished());
    QCOMPARE(first.process.exitCode(), 0);
    noFileBlamed(first);
    // It ended in order: its working tables are gone, the lines as they were.
    QCOMPARE(workingTablesIn(first.cfx), QStringList());
    QCOMPARE(linesOf(first.cfx), lines);
}

// Whatever the second run's environment or user, and whatever became of the runtime folder, it
// sees the coordination's lock on the file itself and leaves the file alone (the same runtime
// folder: aSecondRunLeavesACoordinatedFileAlone).
void tst_tworuns_e2e::aCoordinatedFileIsRefusedToEveryRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no XDG_RUNTIME_DIR") << QStringLiteral("unset");
    QTest::newRow("another runtime folder") << QStringLiteral("another");
    QTest::newRow("the runtime folder cleaned meanwhile") << QStringLiteral("cleaned");
    QTest::newRow("another user") << QStringLiteral("nobody");
}

void tst_tworuns_e2e::aCoordinatedFileIsRefusedToEveryRun()
{
    QFETCH(QString, how);
    if (how == QLatin1String("nobody") && ::geteuid() != 0)
        QSKIP("another user: the test starts the program as nobody only when it runs as root");
    CoordRun first;
    startCoordinating(first);
    if (QTest::currentTestFailed())
        return;
    const QByteArray bytes = fileBytes(first.cfx);
    {
        ProgramRun second;
        QMap<QString, QString> environment = first.environment();
        if (how == QLatin1String("unset")) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            second.unsetVariables << QStringLiteral("XDG_RUNTIME_DIR");
        } else if (how == QLatin1String("another")) {
            QVERIFY(QDir().mkpath(second.path(QStringLiteral("run"))));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), second.path(QStringLiteral("run")));
        } else if (how == QLatin1String("cleaned")) {
            const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
            for (const QFileInfo& f : QDir(runtime).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                QVERIFY(f.isDir() ? QDir(f.filePath()).removeRecursively() : QFile::remove(f.filePath()));
        } else if (how == QLatin1String("nobody")) {
            startAsNobody(second, first.cfx);
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), second.path(QStringLiteral("nobody-run")));
            environment.insert(QStringLiteral("HOME"), second.env.home);
        }
        refusedOpening(second, first.cfx, environment, kInUse);
        QVERIFY2(!second.messages().contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")), qPrintable(second.messages()));
    }
    QVERIFY(fileBytes(first.cfx) == bytes);
    first.release();
    QVERIFY(first.finished());
    QCOMPARE(first.process.exitCode(), 0);
    noFileBlamed(first);
    QVERIFY2(!first.messages().contains(QStringLiteral("עותק העבודה")), qPrintable(first.messages()));
}

// Lines moved or copied by another run of the program, or a transfer by another process, into
// the file being coordinated: refused, both files byte for byte as they were.
void tst_tworuns_e2e::nothingIsWrittenIntoACoordinatedFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("move") << QStringLiteral("move");
    QTest::newRow("copy") << QStringLiteral("copy");
    QTest::newRow("transfer") << QStringLiteral("transfer");
}

void tst_tworuns_e2e::nothingIsWrittenIntoACoordinatedFile()
{
    QFETCH(QString, how);
    CoordRun first;
    startCoordinating(first);
    if (QTest::currentTestFailed())
        return;
    ProgramRun other;
    const QString source = buildCfxFromSql(other.env.data, fixtureText(QStringLiteral("basic.sql")), QStringLiteral("a.cfx"));
    const QByteArray target = fileBytes(first.cfx);
    const QByteArray sourceBytes = fileBytes(source);
    if (how == QLatin1String("transfer")) {
        const consolidation::TransferLine line{QStringLiteral("-1"), QDate(2024, 3, 9), QStringLiteral(" "),
                                               QStringLiteral("העברה"), 0, 100, 2};
        consolidation::TransferLine in = line;
        std::swap(in.in, in.out);
        in.typeNum = 1;
        try {
            consolidation::writeTransfer(source, line, first.cfx, in);
            QFAIL("a transfer was written into a file being coordinated");
        } catch (const platform::DbError& e) {
            QCOMPARE(e.failure(), platform::DbFailure::CoordinatedElsewhere);
            QCOMPARE(e.file(), first.cfx);   // the transfer's refusal names it
        }
    } else {
        QStringList a{QStringLiteral("stay"), QStringLiteral("open ") + source, QStringLiteral("window דונמר - a"),
                      QStringLiteral("select 5 8"), QStringLiteral("click cmdMove"), QStringLiteral("window frmMoveOrCopy")};
        if (how == QLatin1String("copy"))
            a << QStringLiteral("click optCopy");
        a << QStringLiteral("click cmdBrowse") << QStringLiteral("open ") + first.cfx << QStringLiteral("click cmdOK")
          << QStringLiteral("text lblStatus ") + other.path(QStringLiteral("done.txt"));
        QVERIFY(other.start(a, first.environment()));
        QVERIFY(other.waitFor([&] { return QFile::exists(other.path(QStringLiteral("done.txt"))); }));
        const QStringList said = other.messageTexts();
        QVERIFY2(said.size() == 1
                     && said.first() == QStringLiteral("לא ניתן להשתמש בקובץ היעד ") + model::ltrText(first.cfx)
                                            + QStringLiteral(", ולכן אף קובץ לא שונה: ")
                                            + platform::dbFailureText(platform::DbFailure::CoordinatedElsewhere) + QLatin1Char('.'),
                 qPrintable(other.messages()));
    }
    QVERIFY(fileBytes(first.cfx) == target);
    QVERIFY(fileBytes(source) == sourceBytes);
    first.release();
    QVERIFY(first.finished());
    QCOMPARE(first.process.exitCode(), 0);
    noFileBlamed(first);
}

void tst_tworuns_e2e::aRunOpenBeforeKeepsACoordinationFromStarting()
{
    CoordRun first(kBankRow, kLines);
    // The other run has the file open, its window shown, before the first tries to coordinate it.
    ProgramRun other;
    QVERIFY(other.start({QStringLiteral("stay"), QStringLiteral("open ") + first.cfx,
                         QStringLiteral("window דונמר - coord"),
                         QStringLiteral("text lblStatus ") + other.path(QStringLiteral("shown.txt"))},
                        first.environment()));
    QVERIFY(other.waitFor([&] { return QFile::exists(other.path(QStringLiteral("shown.txt"))); }));
    const QByteArray bytes = fileBytes(first.cfx);
    first.start({QStringLiteral("click cmdBankCoordination"),
                 QStringLiteral("text lblStatus ") + first.path(QStringLiteral("done.txt"))});
    QVERIFY(first.finished());
    const QString messages = first.messages();
    QVERIFY2(messages.contains(kNotStarted) && messages.contains(kOpenElsewhere), qPrintable(messages));
    QVERIFY2(QFile::exists(first.path(QStringLiteral("done.txt"))), qPrintable(messages));
    QVERIFY(fileBytes(first.cfx) == bytes);
    QVERIFY(other.process.state() == QProcess::Running);
}

// A user who may only read the file (mode 0444, another user's) is told so when a coordination
// is asked for, and that nothing was changed; no other window is blamed.
void tst_tworuns_e2e::aFileTheUserMayOnlyReadIsNotCoordinated()
{
    if (::geteuid() != 0)
        QSKIP("a user who may only read the file: the test starts the program as nobody only when it runs as root");
    CoordRun run(kBankRow, kLines);
    startAsNobody(run, run.cfx);
    QVERIFY(::chmod(QFile::encodeName(run.cfx).constData(), 0444) == 0);
    const QByteArray bytes = fileBytes(run.cfx);
    QMap<QString, QString> environment = run.environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.path(QStringLiteral("nobody-run")));
    environment.insert(QStringLiteral("HOME"), run.env.home);
    QVERIFY(run.ProgramRun::start({QStringLiteral("stay"), QStringLiteral("open ") + run.cfx,
                                   QStringLiteral("window דונמר - coord"), QStringLiteral("loaded"),
                                   QStringLiteral("click cmdBankCoordination"),
                                   QStringLiteral("text lblStatus ") + run.path(QStringLiteral("done.txt")),
                                   QStringLiteral("word close")},
                                  environment));
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(QFile::exists(run.path(QStringLiteral("done.txt"))), qPrintable(messages));
    QVERIFY2(messages.contains(kNotStarted) && messages.contains(kMayOnlyRead + QLatin1Char('.')), qPrintable(messages));
    QVERIFY2(!messages.contains(kOpenElsewhere), qPrintable(messages));
    QVERIFY(fileBytes(run.cfx) == bytes);
}

// The completion commits the working copy, unless a writer that ignores the lock (sqlite3's
// library here) has added a line meanwhile: then nothing is written, the line stays, and the run
// says why. Once committed, the file stays the run's own until it ends, and a new run is told so.
void tst_tworuns_e2e::theCommitKeepsLinesWrittenMeanwhile_data()
{
    QTest::addColumn<bool>("written");
    QTest::newRow("a line written meanwhile") << true;
    QTest::newRow("nothing written meanwhile") << false;
}

void tst_tworuns_e2e::theCommitKeepsLinesWrittenMeanwhile()
{
    QFETCH(bool, written);
    CoordRun run(QStringLiteral("\nUPDATE leumiOsh SET balance=900.01, \"out\"=300.004 WHERE transactionID=5;\n"),
                 QStringLiteral(R"(
UPDATE invoiceCategs SET detail='+1,';
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('-3', '2024-03-06', ' ', 'ספק פתוח', 0, 77, 2, ' ', 'ללא צבע', -1, 0),
    ('+1', '2024-03-07', ' ', 'חשבונית לקוח', 20, 0, 1, ' ', 'ללא צבע', -1, 0);
)"));
    QStringList a = openCoordinationScreen();
    a << QStringLiteral("click cmdBankCoordination") << QStringLiteral("waitfile ") + run.path(QStringLiteral("go.txt"))
      << QStringLiteral("focus cmdBankCoordination")
      << QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("button.txt"))
      << QStringLiteral("answer no");
    run.start(a, QStringLiteral("ok"), true,
              {QStringLiteral("dump ") + run.path(QStringLiteral("copy.txt")),
               QStringLiteral("waitfile ") + run.path(QStringLiteral("go.txt")), QStringLiteral("click cmdOK")});
    QVERIFY(run.waitForFile(QStringLiteral("copy.txt")));
    if (written) {
        platform::Connection c;
        c.open(run.cfx);
        c.execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
                                 "relate, IndTzefi) VALUES ('+1', '2024-03-09', ' ', 'נכתב בחוץ', 100, 0, 1, ' ', "
                                 "'ללא צבע', 0, 0)"));
    }
    const QString lines = linesOf(run.cfx);
    run.release(QStringLiteral("go.txt"));
    QVERIFY(run.waitForFile(QStringLiteral("button.txt")));
    QString messages = run.messages();
    if (written) {
        QVERIFY2(messages.contains(kCommitFailed) && messages.contains(kChangedMeanwhile), qPrintable(messages));
        QVERIFY2(!messages.contains(kCommitted), qPrintable(messages));
        QCOMPARE(linesOf(run.cfx), lines);
        QVERIFY(!workingTablesIn(run.cfx).contains(QStringLiteral("bckpDunmar")));
    } else {
        QVERIFY2(messages.contains(kCommitted), qPrintable(messages));
        QVERIFY(linesOf(run.cfx) != lines);
        ProgramRun next;
        refusedOpening(next, run.cfx, run.environment(), kCoordinatedThere);
    }
    run.release();
    QVERIFY(run.finished());
    if (written)
        QCOMPARE(linesOf(run.cfx), lines);
    QCOMPARE(workingTablesIn(run.cfx), QStringList());
}

void tst_tworuns_e2e::leftoversOfAKilledRunGo()
{
    CoordRun first(kBankRow, kLines);
    const QString lines = linesOf(first.cfx);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")}) << dumpGrids(first, 1);
    first.start(a, QStringLiteral("ok"), true);
    QVERIFY(first.waitForFile(QStringLiteral("bank1.txt")));
    QCOMPARE(::kill(pid_t(first.process.processId()), SIGKILL), 0);
    QVERIFY(first.finished());
    QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);
    QVERIFY(workingTablesIn(first.cfx).contains(QStringLiteral("tempDunmar")));

    ProgramRun next;
    QVERIFY(next.start({QStringLiteral("open ") + first.cfx}, first.environment()));
    QVERIFY(next.finished());
    QCOMPARE(next.process.exitCode(), 0);
    QCOMPARE(next.messageTexts(), QStringList{QStringLiteral("תיקון הקובץ הסתיים בהצלחה")});
    QCOMPARE(workingTablesIn(first.cfx), QStringList());
    QCOMPARE(linesOf(first.cfx), lines);
}

// Another program (here sqlite3's library, as a user's tool) removes the coordination's working
// copy: the next link is not saved, and the run says what happened instead of blaming the file.
void tst_tworuns_e2e::aWorkingCopyRemovedFromOutsideIsSaidAsSuch()
{
    CoordRun run(kBankRow, kLines);
    const QString lines = linesOf(run.cfx);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")}) << dumpGrids(run, 1)
      << QStringLiteral("waitfile ") + run.path(QStringLiteral("go.txt"))
      << linkLines({QStringLiteral("עמלת בנק")}, {QStringLiteral("עמלה")}) << dumpGrids(run, 2);
    run.start(a, QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("bank1.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        c.dropTable(QStringLiteral("tempDunmar"));
    }
    run.release(QStringLiteral("go.txt"));
    QVERIFY(run.waitForFile(QStringLiteral("bank2.txt")));
    run.release();
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(messages.contains(QStringLiteral("הקישור לא נשמר בקובץ.")), qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("עותק העבודה של ההתאמה (tempDunmar) כבר אינו בקובץ")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("מבנה הקובץ")), qPrintable(messages));
    QCOMPARE(workingTablesIn(run.cfx), QStringList());
    QCOMPARE(linesOf(run.cfx), lines);
}

void tst_tworuns_e2e::theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("said");
    QTest::newRow("a view savedDunmar")
        << QStringLiteral("CREATE VIEW savedDunmar AS SELECT id, detail FROM dunmar;")
        << QStringLiteral("בקובץ יש תצוגה (view) משלו בשם ");
    QTest::newRow("a table BCKPDUNMAR(n, note)")
        << QStringLiteral("CREATE TABLE BCKPDUNMAR (n INTEGER, note TEXT); INSERT INTO BCKPDUNMAR VALUES (1, 'x'), "
                          "(2, 'y'), (3, 'z'), (4, 'w'), (5, 'v');")
        << QStringLiteral("בקובץ יש טבלה משלו בשם ");
}

void tst_tworuns_e2e::theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting()
{
    QFETCH(QString, sql);
    QFETCH(QString, said);
    CoordRun run(kBankRow, kLines + sql);
    const QByteArray bytes = fileBytes(run.cfx);
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("text lblStatus ") + run.path(QStringLiteral("done.txt"))});
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitCode(), 0);
    const QString messages = run.messages();
    QVERIFY2(messages.contains(kNotStarted) && messages.contains(said), qPrintable(messages));
    QVERIFY2(QFile::exists(run.path(QStringLiteral("done.txt"))), qPrintable(messages));
    QVERIFY(fileBytes(run.cfx) == bytes);
}

QTEST_GUILESS_MAIN(tst_tworuns_e2e)
#include "tst_tworuns_e2e.moc"
