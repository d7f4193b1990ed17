// The repair run in process, offscreen: the file dialog, the loading, the repair message and the
// orderly end, with the real dialog driven by a timer; and the ends that skip the shut-down.
#include "platform/Connection.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "startup/Loader.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// Records every message box; runs an action when a text is shown.
struct Recorder {
    QList<platform::MsgRequest> shown;
    std::function<void(const platform::MsgRequest&)> onShow;
    Recorder()
    {
        platform::setResponder([this](const platform::MsgRequest& r) {
            shown.append(r);
            if (onShow)
                onShow(r);
            return platform::MsgAnswer{platform::MsgResult::OK, {}};
        });
    }
    ~Recorder() { platform::setResponder({}); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& r : shown)
            t << r.text;
        return t;
    }
};

struct EndWatch {
    std::optional<int> code;
    void attach(frmMain& w)
    {
        w.endProcess = [this](int c) { code = c; };
    }
};

// Where the program writes the page of match proposals: its private temp folder.
QString matchPage()
{
    return platform::folders::privateTempDir() + QStringLiteral("matchPage.htm");
}

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class tst_repairrun : public QObject {
    Q_OBJECT
private slots:
    void goodFileRunsToTheEnd();
    void cancelledDialogEndsAtOnce();
    void unreadableFileEndsInOrderWithoutWriting_data();
    void unreadableFileEndsInOrderWithoutWriting();
    void dialogStartFolder_data();
    void dialogStartFolder();
    void loadErrorEndsWithoutSuccess_data();
    void loadErrorEndsWithoutSuccess();
    void commandsWaitForTheLoad_data();
    void commandsWaitForTheLoad();
};

void tst_repairrun::goodFileRunsToTheEnd()
{
    testsupport::TestEnv env;
    const QString file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
    {
        platform::Connection c;
        c.open(file);
        c.copyTable(QStringLiteral("dunmar"), QStringLiteral("tempDunmar"));
        c.copyTable(QStringLiteral("dunmar"), QStringLiteral("savedDunmar"));
    }
    testsupport::makeParamsDb(env.sys, {{QStringLiteral("directory"), env.data}});
    for (const char* n : {"new_versions.txt", "new_c", "versions.txt"})
        touch(env.temp(QLatin1String(n)));
    touch(matchPage());
    QVERIFY(!platform::ini::Changes()
                 .set(QStringLiteral("bank sync"), QStringLiteral("maxDayDiffForMatch"), 12)
                 .save(env.ini()));

    frmMain w;

    startup::installStartupAndShutdown(w);
    startup::Loader::install(w);
    EndWatch end;
    end.attach(w);
    Recorder rec;
    QString captionAtMessage;
    rec.onShow = [&](const platform::MsgRequest&) {
        captionAtMessage = w.windowTitle();
        // The user switched automatic coordination off while the file was open.
        w.mnuAutomaticBankCoordination->setChecked(false);
    };
    testsupport::OpenDialogDriver driver(file);

    w.Form_Load({});
    w.show();
    QCOMPARE(w.state.progMode, 2);
    QCOMPARE(w.lblStatus->text(), QStringLiteral("מוכן"));
    QVERIFY(w.Timer2->isActive());
    QCOMPARE(w.Timer2->interval(), 500);

    WAIT_VERIFY(end.code.has_value());
    QCOMPARE(*end.code, 0);
    QVERIFY(driver.seen);
    QCOMPARE(driver.title, QStringLiteral("בחר קובץ"));
    QCOMPARE(driver.filters, QStringList{QStringLiteral("דונמר (*.cfx)")});
    QCOMPARE(driver.directory, QDir(env.data).absolutePath());

    QCOMPARE(rec.texts(), QStringList{QStringLiteral("תיקון הקובץ הסתיים בהצלחה")});
    QCOMPARE(rec.shown.first().title, QStringLiteral("דונמר"));
    QCOMPARE(rec.shown.first().icon, platform::MsgIcon::Exclamation);
    QCOMPARE(captionAtMessage, QStringLiteral("דונמר - basic"));
    QVERIFY(w.grid.nLines > 0);   // the file was loaded into the grid before the message

    // Temp files of the agent and the match page are gone; others are kept.
    QVERIFY(!QFile::exists(env.temp("new_versions.txt")));
    QVERIFY(!QFile::exists(env.temp("new_c")));
    QVERIFY(!QFile::exists(matchPage()));
    QVERIFY(QFile::exists(env.temp("versions.txt")));

    // Settings written back.
    QCOMPARE(platform::ini::Contents::read(env.ini()).value("misc", "debug"), QStringLiteral("0"));
    QCOMPARE(platform::ini::Contents::read(env.ini()).value("bank sync", "nDigitsForConfirmComparison"),
             QStringLiteral("4"));
    QCOMPARE(platform::ini::Contents::read(env.ini()).value("bank sync", "maxDayDiffForMatch"),
             QStringLiteral("12"));

    // The file: working tables dropped, isAuto written from the menu's check mark, closed.
    QVERIFY(!w.state.cn->isOpen());
    platform::Connection c;
    c.open(file);
    QVERIFY(!c.tableExists(QStringLiteral("tempDunmar")));
    QVERIFY(!c.tableExists(QStringLiteral("savedDunmar")));
    QVERIFY(c.tableExists(QStringLiteral("dunmar")));
    QCOMPARE(c.scalar(QStringLiteral("SELECT isAuto FROM Defaults")).toInt(), 0);
}

void tst_repairrun::cancelledDialogEndsAtOnce()
{
    testsupport::TestEnv env;
    for (const char* n : {"new_versions.txt", "new_c"})
        touch(env.temp(QLatin1String(n)));
    touch(matchPage());
    frmMain w;
    startup::installStartupAndShutdown(w);
    EndWatch end;
    end.attach(w);
    Recorder rec;
    testsupport::OpenDialogDriver driver{QString()};

    w.Form_Load({});
    w.show();
    WAIT_VERIFY(end.code.has_value());
    QVERIFY(driver.seen);
    QCOMPARE(*end.code, int(model::ExitStatus::StoppedByUser));
    QVERIFY(rec.shown.isEmpty());
    QVERIFY(!QFile::exists(env.ini()));
    for (const char* n : {"new_versions.txt", "new_c"})
        QVERIFY2(QFile::exists(env.temp(QLatin1String(n))), n);
    QVERIFY(QFile::exists(matchPage()));
    // Nothing runs after the end: no repair message arrives later.
    QTest::qWait(400);
    QVERIFY(rec.shown.isEmpty());
}

void tst_repairrun::unreadableFileEndsInOrderWithoutWriting_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text, not a database") << QByteArray("just some text, not a cash-flow file\n");
    QTest::newRow("empty file") << QByteArray();
}

void tst_repairrun::unreadableFileEndsInOrderWithoutWriting()
{
    QFETCH(QByteArray, content);
    testsupport::TestEnv env;
    const QString file = env.data + QStringLiteral("/broken.cfx");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    frmMain w;
    startup::installStartupAndShutdown(w);
    EndWatch end;
    end.attach(w);
    Recorder rec;
    testsupport::OpenDialogDriver driver(file);
    w.Form_Load({});
    w.show();
    WAIT_VERIFY(end.code.has_value());

    QCOMPARE(rec.shown.size(), 1);
    QVERIFY2(rec.shown.first().text.contains(file), qPrintable(rec.shown.first().text));
    QVERIFY(!rec.texts().contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")));
    // The orderly end wrote the settings, and left the chosen file as it was.
    QVERIFY(QFile::exists(env.ini()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

void tst_repairrun::dialogStartFolder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expect");
    QTest::newRow("directory row") << "row" << "data";
    QTest::newRow("no parameters database") << "none" << "home";
    QTest::newRow("no directory row") << "empty" << "home";
    QTest::newRow("row names a missing folder") << "missing" << "home";
}

void tst_repairrun::dialogStartFolder()
{
    QFETCH(QString, setup);
    QFETCH(QString, expect);
    testsupport::TestEnv env;
    if (setup == "row")
        testsupport::makeParamsDb(env.sys, {{QStringLiteral("directory"), env.data}});
    else if (setup == "empty")
        testsupport::makeParamsDb(env.sys);
    else if (setup == "missing")
        testsupport::makeParamsDb(env.sys, {{QStringLiteral("directory"), env.data + "/gone"}});
    frmMain w;
    startup::installStartupAndShutdown(w);
    EndWatch end;
    end.attach(w);
    Recorder rec;
    testsupport::OpenDialogDriver driver{QString()};
    w.Form_Load({});
    w.show();
    WAIT_VERIFY(end.code.has_value());
    QCOMPARE(driver.directory, QDir(expect == "data" ? env.data : env.home).absolutePath());
    // The parameters database was opened for a moment and closed again.
    QVERIFY(!w.isCnOpen);
}

QTEST_MAIN(tst_repairrun)

void tst_repairrun::loadErrorEndsWithoutSuccess_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("no lines") << "DELETE FROM dunmar" << QStringLiteral("אין תנועות");
    QTest::newRow("no types") << "DELETE FROM Types" << QStringLiteral("error: no types");
}

void tst_repairrun::loadErrorEndsWithoutSuccess()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    testsupport::TestEnv env;
    const QString file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
    {
        platform::Connection c;
        c.open(file);
        c.execute(damage);
    }
    frmMain w;
    startup::installStartupAndShutdown(w);
    startup::Loader::install(w);
    EndWatch end;
    end.attach(w);
    Recorder rec;
    testsupport::OpenDialogDriver driver(file);
    w.Form_Load({});
    WAIT_VERIFY(end.code.has_value());
    QVERIFY2(rec.texts().join(QLatin1Char('|')).contains(message), qPrintable(rec.texts().join('|')));
    QVERIFY(!rec.texts().contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")));
}

// From the start of the run until the chosen file is loaded, no command that needs it can be
// reached: the strip's buttons and the menus are disabled while the window shows, the dialog is
// up and the file is read. When the run ends (the file repaired, or refused) they are usable.
void tst_repairrun::commandsWaitForTheLoad_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("message");   // what the run ends with
    QTest::newRow("a file loaded") << true << QStringLiteral("תיקון הקובץ הסתיים בהצלחה");
    QTest::newRow("a file refused") << false << QStringLiteral("לא ניתן לפתוח את הקובץ");
}

void tst_repairrun::commandsWaitForTheLoad()
{
    QFETCH(bool, readable);
    QFETCH(QString, message);
    testsupport::TestEnv env;
    QString file = env.data + QStringLiteral("/broken.cfx");
    if (readable)
        file = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
    else
        touch(file);
    frmMain w;
    startup::installStartupAndShutdown(w);
    startup::Loader::install(w);
    EndWatch end;
    end.attach(w);
    Recorder rec;
    const auto reachable = [&w] { return w.cmdBankCoordination->isEnabled() || w.menuBar()->isEnabled(); };
    bool usableAtTheEnd = false;
    rec.onShow = [&](const platform::MsgRequest&) { usableAtTheEnd = w.cmdBankCoordination->isEnabled() && w.menuBar()->isEnabled(); };
    // Every turn of the event loop (the dialog's, the load's yields) until the end's message: the
    // status texts shown while a command could be reached before the file was loaded.
    QStringList reachedEarly;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (rec.shown.isEmpty() && !w.grid.isLoaded && reachable() && !reachedEarly.contains(w.lblStatus->text()))
            reachedEarly << w.lblStatus->text();
    });
    testsupport::OpenDialogDriver driver(file);

    w.Form_Load({});
    w.show();
    watch.start();
    WAIT_VERIFY(end.code.has_value());
    watch.stop();
    QVERIFY(driver.seen);
    QVERIFY2(reachedEarly.isEmpty(), qPrintable(reachedEarly.join(QLatin1Char('|'))));
    QCOMPARE(rec.shown.size(), 1);
    QVERIFY2(rec.texts().first().contains(message), qPrintable(rec.texts().first()));
    QVERIFY(usableAtTheEnd);
}

#include "tst_repairrun.moc"
