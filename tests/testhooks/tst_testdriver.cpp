// The test hooks driving the built program as a separate process: a repair run on the sample file
// that stays open as the main window, is driven through its grid, buttons, menus, questions and
// command words on a fixed day, dumps its grid and ends by its own "close" word; and a script
// that stops at an action that cannot be done.
#include "platform/Connection.h"
#include "platform/IniFile.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kSuccess = QStringLiteral("תיקון הקובץ הסתיים בהצלחה");
const QString kDeleteQuestion = QStringLiteral("?האם אתה בטוח שברצונך למחוק את השורה");
const QString kDatedLine = QStringLiteral("מיתוג - עמותת גשר");
const QString kKeptLine = QStringLiteral("הדפסת קטלוג");

// One run of the program on the sample file with a script for its first role.
struct ScriptedRun : testsupport::ProgramRun {
    QString cfx;

    ScriptedRun()
    {
        cfx = testsupport::buildCfxFromSql(env.data, testsupport::mendedSampleSql(),
                                           QStringLiteral("sample.cfx"));
    }

    // limitMs: the program's per-action limit, where not the one the test runs with.
    void start(const QStringList& actions, const QString& today = {}, int limitMs = 0)
    {
        QMap<QString, QString> environment;
        if (!today.isEmpty())
            environment.insert(QStringLiteral("DUNMAR_TODAY"), today);
        if (limitMs > 0)
            environment.insert(QStringLiteral("DUNMAR_SCRIPT_LIMIT_MS"), QString::number(limitMs));
        QVERIFY(ProgramRun::start(actions, environment));
    }
};


// The dumped row whose cells include text; empty when there is none.
QStringList rowWith(const QList<QStringList>& lines, const QString& text)
{
    for (const QStringList& l : lines)
        if (l.contains(text))
            return l;
    return {};
}

} // namespace

class tst_testdriver : public QObject {
    Q_OBJECT
private slots:
    void stayingRunIsDrivenToItsOwnEnd();
    void actionThatCannotBeDoneStopsTheScript();
};

void tst_testdriver::stayingRunIsDrivenToItsOwnEnd()
{
    ScriptedRun run;
    const QString countKept = QStringLiteral("SELECT count(*) FROM dunmar WHERE detail=?");
    int keptBefore = 0;
    {
        platform::Connection c;
        c.open(run.cfx);
        keptBefore = c.scalar(countKept, {kKeptLine}).toInt();
    }
    QVERIFY(keptBefore > 0);
    run.start({QStringLiteral("stay"), QStringLiteral("open ") + run.cfx,
               QStringLiteral("window דונמר - sample"),
               QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("before.txt")),
               // An emptied date becomes today.
               QStringLiteral("cell date ") + kDatedLine, QStringLiteral("type x"),
               QStringLiteral("key Backspace"), QStringLiteral("key Return"),
               // The delete question answered No keeps the line.
               QStringLiteral("cell detail ") + kKeptLine, QStringLiteral("answer no"),
               QStringLiteral("click frmMain/cmdDel"),
               QStringLiteral("menu frmMain/mnuCreateLogFile"),
               QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("after.txt")),
               QStringLiteral("word close")},
              QStringLiteral("2031-05-17"));
    QVERIFY(run.waitFor([&] { return run.process.waitForFinished(20)
                                     || run.process.state() == QProcess::NotRunning; }));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);

    // The run stayed: no repair message; the one question it asked was the delete question.
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(kSuccess), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(messages.contains(kDeleteQuestion), qPrintable(messages));

    const QList<QStringList> before = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("before.txt")));
    const QList<QStringList> after = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("after.txt")));
    QVERIFY(before.size() > 10);
    QCOMPARE(before.first().first(), QStringLiteral("widths"));
    const int cols = int(before.first().size()) - 1;
    QVERIFY(cols > 8);
    static const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{6}$"));
    for (const QStringList& l : before.mid(1)) {
        QCOMPARE(l.size(), cols + 1);   // the cells and the colour
        QVERIFY2(colour.match(l.last()).hasMatch(), qPrintable(l.join('|')));
    }
    for (const QString& width : before.first().mid(1))
        QVERIFY(width.toInt() >= 0);
    QCOMPARE(before.first().at(1), QStringLiteral("200"));   // the fixed column

    // The emptied date took the program's day; the refused delete kept its line.
    QVERIFY(!rowWith(before, kDatedLine).contains(QStringLiteral("17/05/2031")));
    QVERIFY2(rowWith(after, kDatedLine).contains(QStringLiteral("17/05/2031")),
             qPrintable(rowWith(after, kDatedLine).join('|')));
    QVERIFY(!rowWith(after, kKeptLine).isEmpty());
    QCOMPARE(after.size(), before.size());
    platform::Connection c;
    c.open(run.cfx);
    QCOMPARE(c.scalar(QStringLiteral("SELECT date FROM dunmar WHERE detail=?"), {kDatedLine})
                 .toString(),
             QStringLiteral("2031-05-17"));
    QCOMPARE(c.scalar(countKept, {kKeptLine}).toInt(), keptBefore);
    // The menu item switched tracing on; the shut-down wrote it to the settings.
    QCOMPARE(platform::ini::Contents::read(run.env.ini()).value("misc", "debug"), QStringLiteral("1"));
}

void tst_testdriver::actionThatCannotBeDoneStopsTheScript()
{
    // Each case: the action after the load, and what the message says after it (the wait that
    // failed, or the refusal). Each case is a run of its own; the runs go side by side, since
    // each that waits does so for the program's whole limit before it gives up.
    struct Case {
        const char* name;
        QString action;
        QString said;
    };
    const QString gaveUp = QStringLiteral(": gave up after %1 ms waiting for ");
    const Case cases[] = {
        {"hidden menu item", QStringLiteral("menu mnuFindMatches"),
         gaveUp + QStringLiteral("a menu item \"mnuFindMatches\"")},
        {"hidden check box", QStringLiteral("click chkSimulate"),
         gaveUp + QStringLiteral("a widget or window named \"chkSimulate\"")},
        {"window never shown", QStringLiteral("click frmNoSuch/cmdDel"),
         gaveUp + QStringLiteral("a widget or window named \"frmNoSuch/cmdDel\"")},
        {"text of no widget", QStringLiteral("text lblNoSuch /dev/null"),
         gaveUp + QStringLiteral("a widget or window named \"lblNoSuch\"")},
        {"property never so", QStringLiteral("property msfgMain objectName other"),
         gaveUp + QStringLiteral("objectName of \"msfgMain\" to be \"other\" (it is \"msfgMain\")")},
        {"unknown action", QStringLiteral("jump msfgMain"), QStringLiteral(": refused")},
        {"unknown answer", QStringLiteral("answer maybe"), QStringLiteral(": refused")},
    };
    // The action that cannot be done is given up after the program's limit: a short one of its
    // own here (the one the tests run with can be minutes on a small machine), still long enough
    // for the start and the load before it.
    const int limit = std::max(10000, testsupport::testWaitLimit() / 4);
    std::vector<std::unique_ptr<ScriptedRun>> runs;
    for (const Case& c : cases) {
        auto& run = *runs.emplace_back(std::make_unique<ScriptedRun>());
        run.testReadsErrors = true;
        run.process.setReadChannel(QProcess::StandardError);
        run.start({QStringLiteral("stay"), QStringLiteral("open ") + run.cfx,
                   QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("loaded.txt")), c.action,
                   QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("later.txt"))},
                  {}, limit);
        if (QTest::currentTestFailed())
            return;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ScriptedRun& run = *runs[i];
        const Case& c = cases[i];
        const QString expected = QStringLiteral("script: cannot ") + c.action
                                 + (c.said.contains(QLatin1String("%1")) ? c.said.arg(limit) : c.said);
        QVERIFY2(run.waitFor([&] { return run.messages().contains(expected); }, limit + testsupport::wholeRunLimit()),
                 c.name);
        QVERIFY2(QFile::exists(run.path(QStringLiteral("loaded.txt"))), c.name);
        // The script stopped there, and the window stays open.
        QVERIFY2(!QFile::exists(run.path(QStringLiteral("later.txt"))), c.name);
        QVERIFY2(run.waitFor([&] {
                     run.process.waitForReadyRead(20);
                     return run.process.peek(1 << 20).contains(expected.toUtf8());
                 }),
                 c.name);
        QVERIFY2(run.process.state() == QProcess::Running, c.name);
        QVERIFY2(!run.messages().contains(kSuccess), c.name);
    }
}

QTEST_GUILESS_MAIN(tst_testdriver)
#include "tst_testdriver.moc"
