// Files whose lines table the program cannot read, met on every road of the real program that
// opens a user's file: the repair run, a second copy started on the file, the comparison, the
// consolidation, a transfer and a move. Each road refuses the file with a message in Hebrew and
// goes on (or ends in order); the process never aborts, and the file stays byte for byte as it
// was. A failure that no procedure catches meets the program's last guard: it is said, and the
// process ends without writing anything more.
#include "model/ExitStatus.h"
#include "model/Formats.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

namespace {

using testsupport::fileBytes;

// The lines table turned into what the program cannot read.
const char* kAsView = "ALTER TABLE dunmar RENAME TO stored;\n"
                      "CREATE VIEW dunmar AS SELECT * FROM stored;\n";
const QString kWithoutIds = testsupport::rebuiltLinesSql(QString());
// An older program's lines table: its ids are no row numbers, so they are read from its pages.
const QString kOldForm =
    testsupport::rebuiltLinesSql(QStringLiteral("id INTEGER"), {{QStringLiteral("id"), QStringLiteral("id + 100")}});

const QString kDoesNotFit = QStringLiteral("מבנה הקובץ אינו כמצופה: הקובץ פגום או שנוצר בתוכנה אחרת");
const QString kDamaged = QStringLiteral("הקובץ פגום");

// The mailbox sockets left in the private folder.
QStringList sockets(const QString& folder)
{
    QStringList out;
    for (const QFileInfo& f : QDir(folder + QStringLiteral("/dunmar")).entryInfoList(QDir::System | QDir::Files))
        out << f.fileName();
    return out;
}

// A run with a private folder of its own for its mailboxes.
QMap<QString, QString> runEnvironment(const testsupport::ProgramRun& run)
{
    const QString runtime = run.path(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    return {{QStringLiteral("XDG_RUNTIME_DIR"), runtime}, {QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}};
}

} // namespace

class tst_unreadablelines_e2e : public QObject {
    Q_OBJECT
private slots:
    void refusedOnEveryRoad_data();
    void refusedOnEveryRoad();
    void escapedFailureEndsWithoutWriting();
    void nothingOfTheWindowRunsBehindTheGuardsMessage();
};

void tst_unreadablelines_e2e::refusedOnEveryRoad_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("said");
    const QList<std::pair<const char*, QString>> forms{
        {"a view as the lines table", kDoesNotFit},
        {"a lines table without ids", kDoesNotFit},
        {"a damaged file of the old form", kDamaged}};
    // The consolidation names the files it leaves out of its report, whatever kept them out.
    const QString leftOut = QStringLiteral("לא ניתן לקרוא את הקובץ, והוא לא ייכלל בדו\"ח");
    for (const auto& [form, said] : forms)
        for (const char* road : {"run", "second copy", "comparison", "consolidation", "transfer", "move"})
            QTest::addRow("%s, %s", form, road) << QString::fromLatin1(form) << QString::fromLatin1(road)
                                                << (road == QLatin1String("consolidation") ? leftOut : said);
}

void tst_unreadablelines_e2e::refusedOnEveryRoad()
{
    QFETCH(QString, form);
    QFETCH(QString, road);
    QFETCH(QString, said);
    testsupport::ProgramRun run;
    const QString basic = testsupport::fixtureText(QStringLiteral("basic.sql"));
    const QString good = testsupport::buildCfxFromSql(run.env.data, basic, QStringLiteral("basic.cfx"));
    const QString other = testsupport::buildCfxFromSql(run.env.data, basic, QStringLiteral("other.cfx"));
    const QString change = form.startsWith(QLatin1String("a view")) ? QString::fromUtf8(kAsView)
                           : form.contains(QLatin1String("without ids")) ? kWithoutIds
                                                                          : kOldForm;
    const QString bad = testsupport::buildCfxFromSql(run.env.data, basic + change, QStringLiteral("bad.cfx"));
    if (form.contains(QLatin1String("damaged")))
        QVERIFY(testsupport::damageRootPage(bad, QStringLiteral("dunmar")));
    const QByteArray before = fileBytes(bad);
    const QString page = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
    const QString done = run.path(QStringLiteral("done.txt"));
    const QStringList opened{QStringLiteral("stay"), QStringLiteral("open ") + good,
                             QStringLiteral("window דונמר - basic")};
    const QString mergeIni = run.env.prog + QStringLiteral("/merge.ini");
    QStringList script;
    if (road == QLatin1String("run")) {
        script = {QStringLiteral("open ") + bad};
    } else if (road == QLatin1String("second copy")) {
        run.arguments = {QStringLiteral("new3 00000000 00000000 00000000 ") + bad};
    } else if (road == QLatin1String("comparison")) {
        script = opened + QStringList{QStringLiteral("menu mnuCompare"),
                                      QStringLiteral("waitpage wbReport_1 data-shown=\"1\""),
                                      QStringLiteral("click cmdBrowse_1"), QStringLiteral("open ") + bad};
    } else if (road == QLatin1String("consolidation")) {
        QVERIFY(testsupport::writeFileBytes(mergeIni, QStringLiteral("[files]\nfile1=%1\nfile2=%2\n").arg(bad, other).toUtf8()));
        script = opened + QStringList{QStringLiteral("menu mnuOpenBankReport"), QStringLiteral("waitfile ") + page};
    } else if (road == QLatin1String("transfer")) {
        QVERIFY(testsupport::writeFileBytes(mergeIni, QStringLiteral("[files]\nfile1=%1\n").arg(other).toUtf8()));
        script = opened + QStringList{QStringLiteral("menu mnuOpenBankReport"), QStringLiteral("waitfile ") + page,
                                      QStringLiteral("click cmdTransfer"), QStringLiteral("window frmTransfer"),
                                      QStringLiteral("click cmdBrowse_1"), QStringLiteral("open ") + bad};
    } else {
        script = opened + QStringList{QStringLiteral("select 5 8"), QStringLiteral("click cmdMove"),
                                      QStringLiteral("window frmMoveOrCopy"), QStringLiteral("click cmdBrowse"),
                                      QStringLiteral("open ") + bad, QStringLiteral("click cmdOK")};
    }
    // Once the file has been refused, the window is still there and answers.
    const bool staying = script.startsWith(QStringLiteral("stay"));
    const QString go = run.path(QStringLiteral("go"));
    if (staying)
        script << QStringLiteral("waitfile ") + go << QStringLiteral("text lblFileName ") + done;
    const QMap<QString, QString> environment = runEnvironment(run);
    QVERIFY(run.start(script, environment));
    if (staying) {
        QVERIFY(run.waitFor([&] { return !run.messages().isEmpty() || run.process.state() != QProcess::Running; }));
        QVERIFY(testsupport::writeFileBytes(go, "go"));
        QVERIFY2(run.waitFor([&] { return QFile::exists(done) || run.process.state() != QProcess::Running; }),
                 qPrintable(run.messages()));
        QVERIFY2(QFile::exists(done), qPrintable(run.messages()));
    } else {
        QVERIFY(run.finished());
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), int(model::ExitStatus::Refused));
        QVERIFY2(sockets(environment.value(QStringLiteral("XDG_RUNTIME_DIR"))).isEmpty(),
                 qPrintable(sockets(environment.value(QStringLiteral("XDG_RUNTIME_DIR"))).join(' ')));
    }
    const QStringList shown = run.messageTexts();
    if (staying) {
        // One refusal, in the user's words, naming what the file is.
        QVERIFY2(shown.size() == 1 && shown.first().contains(said), qPrintable(run.messages()));
    } else {
        // The same refusal on both roads: the one a file that cannot be opened gets.
        QCOMPARE(shown, QStringList{QStringLiteral("לא ניתן לפתוח את הקובץ ") + model::ltrText(bad) + QStringLiteral("\\n") + said
                                    + QLatin1Char('.')});
    }
    static const QRegularExpression sqlite(QStringLiteral("view|no such|malformed|prohibited|SELECT"),
                                           QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(!run.messages().contains(sqlite), qPrintable(run.messages()));
    QCOMPARE(fileBytes(bad), before);
}

// A failure of the database that escaped every procedure (the test script throws one from an
// event of a loaded window): the guard says in Hebrew that the action could not be completed,
// and the process ends at once without writing: neither the file nor the settings file, and no
// mailbox socket is left behind.
void tst_unreadablelines_e2e::escapedFailureEndsWithoutWriting()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QByteArray before = fileBytes(cfx);
    const QMap<QString, QString> environment = runEnvironment(run);
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx, QStringLiteral("window דונמר - basic"),
                       QStringLiteral("loaded"), QStringLiteral("fail 11")},
                      environment));
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 1);
    QCOMPARE(run.messageTexts(),
             QStringList{QStringLiteral("לא ניתן היה להשלים את הפעולה: הקובץ פגום.\\n"
                                        "התוכנה תיסגר עכשיו, בלי לכתוב דבר נוסף לקובץ.")});
    QCOMPARE(fileBytes(cfx), before);
    QVERIFY(!QFile::exists(run.env.ini()));
    QCOMPARE(sockets(environment.value(QStringLiteral("XDG_RUNTIME_DIR"))), QStringList{});
}

// The guard's message shown as a user sees it (a message box, not the message log), with the focus
// in the grid: before the message shows, the user's work on the file stops, and while it is up
// nothing of the window runs (the move of the focus to the message runs none of the grid's
// handlers, none of its timers). The trace, which every handler writes, holds nothing
// of the window after the guard's line; OK ends the process, and the file is as it was.
void tst_unreadablelines_e2e::nothingOfTheWindowRunsBehindTheGuardsMessage()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QByteArray before = fileBytes(cfx);
    QVERIFY(testsupport::writeFileBytes(run.env.ini(), "[misc]\ndebug=1\n"));
    QMap<QString, QString> environment = runEnvironment(run);
    environment.insert(QStringLiteral("DUNMAR_MESSAGE_LOG"), QString());   // the real message box
    const QString up = run.path(QStringLiteral("up.png")), go = run.path(QStringLiteral("go"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx, QStringLiteral("window דונמר - basic"),
                       QStringLiteral("cell detail ספק ציוד"), QStringLiteral("fail 11"),
                       QStringLiteral("window שגיאה"), QStringLiteral("screen ") + up,
                       QStringLiteral("waitfile ") + go, QStringLiteral("key Return")},
                      environment));
    QVERIFY(run.waitFor([&] { return QFile::exists(up) || run.process.state() != QProcess::Running; }));
    QVERIFY(QFile::exists(up));
    QCOMPARE(run.process.state(), QProcess::Running);   // the message is still up
    QVERIFY(testsupport::writeFileBytes(go, "go"));
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 1);

    QFile traceFile(run.env.log + QStringLiteral("/dunmar-trace.log"));
    QVERIFY(traceFile.open(QIODevice::ReadOnly));
    const QStringList trace = QString::fromUtf8(traceFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    qsizetype guard = -1;
    for (qsizetype i = 0; i < trace.size() && guard < 0; ++i)
        if (trace[i].contains(QStringLiteral("*** lastGuard: escaped")))
            guard = i;
    QVERIFY2(guard > 0, qPrintable(trace.join(QLatin1Char('\n'))));
    // The grid's handlers did run before: the trace would show them.
    QVERIFY(trace.mid(0, guard).join(QLatin1Char('\n')).contains(QStringLiteral("msfgMain")));
    QCOMPARE(trace.mid(guard + 1), QStringList{});
    QCOMPARE(fileBytes(cfx), before);
}

QTEST_GUILESS_MAIN(tst_unreadablelines_e2e)
#include "tst_unreadablelines_e2e.moc"
