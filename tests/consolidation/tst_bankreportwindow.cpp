// The consolidation window as the program opens it (load, the list read 500 ms later, the page
// loaded and hooked): reply words, page clicks on amounts and empty cells, the period buttons,
// conversion factors kept per listed file, the list commands, the graph pane, closing; and
// pictures of the window under build/renders.
#include "charts/uctlTaskpaneButton.h"
#include "consolidation/frmBankReportMain.h"
#include "consolidation/MergeList.h"
#include "consolidation/frmConvert.h"
#include "model/Formats.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "shell/Settling.h"
#include "shell/frmMain.h"
#include "support/BusyWatch.h"
#include "support/Fixtures.h"
#include "support/PageReads.h"
#include "support/Render.h"
#include "support/ScriptedResponder.h"
#include "support/TestEnv.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using consolidation::frmBankReportMain;

namespace {

QString fileSql(double credit, int amount, const QString& password = {}, int typeNum = 2)
{
    return QStringLiteral(
               "INSERT INTO Defaults (Password, Credit) VALUES (%1, %2);\n"
               "INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');\n"
               "INSERT INTO TypesCategories VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 0);\n"
               "INSERT INTO Types VALUES (1, 'העברה', 1), (%3, 'צ''ק', 2);\n"
               "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES\n"
               "  ('+1', '2024-03-01', ' ', 'פתיחה', %4, 0, 1, ' ', 'ללא צבע', 0, 0),\n"
               "  ('-1', '2024-03-12', ' ', 'שכר', 0, 1000, 1, ' ', 'ללא צבע', 0, 0);\n")
        .arg(password.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + password + QLatin1Char('\''))
        .arg(credit)
        .arg(typeNum)
        .arg(amount);
}

struct Fixture {
    testsupport::TestEnv env;
    testsupport::ScriptedResponder responder;
    std::unique_ptr<frmMain> w = std::make_unique<frmMain>();
    QStringList paths;
    QStringList calls;
    QPointer<frmBankReportMain> window;

    // Files named f0, f1, ... from their SQL, listed in merge.ini in that order.
    explicit Fixture(const QStringList& sqls)
    {
        platform::clock::setNow(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        w->exitProgProc = [this](model::ExitStatus) { calls << QStringLiteral("exitProg"); };
        w->cmdRefresh_ClickProc = [this] { calls << QStringLiteral("cmdRefresh"); };
        QString ini = QStringLiteral("[files]\n");
        for (int i = 0; i < sqls.size(); ++i) {
            paths << testsupport::buildCfxFromSql(env.data, sqls[i], QStringLiteral("f%1.cfx").arg(i));
            ini += QStringLiteral("file%1=%2\n").arg(i + 1).arg(paths.last());
        }
        QFile f(env.prog + QStringLiteral("/merge.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(ini.toUtf8());
    }
    ~Fixture()
    {
        if (window)
            window->close();
        WAIT_VERIFY(!window);
        platform::clock::setNow({});
    }

    // Loads the window as the menu does; waits for its first page when there are files.
    bool open(const std::function<void(frmBankReportMain&)>& before = {})
    {
        window = frmBankReportMain::load(*w);
        if (before)
            before(*window);
        window->resize(1200, 760);
        QSignalSpy ready(window.data(), &frmBankReportMain::pageReady);
        return ready.wait(testsupport::testWaitLimit());
    }
    bool recompute(const std::function<void()>& act)
    {
        QSignalSpy ready(window.data(), &frmBankReportMain::pageReady);
        act();
        return ready.count() > 0 || ready.wait(testsupport::testWaitLimit());
    }
    QString html()
    {
        // the answer may come after the wait has given up: it then writes into what it owns
        auto result = std::make_shared<std::optional<QString>>();
        window->wb->page()->toHtml([result](const QString& h) { *result = h; });
        if (!testsupport::waitUntil([&] { return result->has_value(); }))
            return QStringLiteral("(the page gave no text within 10 s)");
        return **result;
    }
    void runJs(const QString& script)
    {
        bool done = false;
        window->wb->page()->runJavaScript(script, [&](const QVariant&) { done = true; });
        WAIT_VERIFY(done);
    }
};

// Acts in the conversion dialog once it is shown (modal: its own event loop runs).
void whenConvertShown(const std::function<void(consolidation::frmConvert*)>& act)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dlg = qobject_cast<consolidation::frmConvert*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dlg);
        }
    });
    poll->start();
}

void press(uctlTaskpaneButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

} // namespace

class tst_bankreportwindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void repliesAndPageClicks();
    void periodButtonsWarnAndNeverLeaveThePaneDisabled();
    void factorBelongsToItsListedFile();
    void listCommands();
    void listNotSavedIsSaid();
    void runShowsItIsBusy();
    void pageNotWrittenShowsNoReport();
    void emptyListShowsTheInitialPage();
    void graphPaneAndRender();
    void graphsReadableAtTheSmallestSize();
    void fitsTheScreenWithEveryButtonInReach();
    void closedWhileItsPageHookIsAsked_data();
    void closedWhileItsPageHookIsAsked();
    void pageReadsOnlyItsOwnFolder();
    void escapeCloses_data();
    void escapeCloses();
};

void tst_bankreportwindow::repliesAndPageClicks()
{
    Fixture f({fileSql(1000, 12500), fileSql(0, 3000)});
    int asked = 0;
    QVERIFY(f.open([&](frmBankReportMain& win) {
        auto ask = win.askPasswordProc;
        win.askPasswordProc = [&asked, ask](platform::Connection& c, const QString& n) { ++asked; return ask(c, n); };
    }));
    QCOMPARE(asked, 2);
    QVERIFY(f.responder.shown().isEmpty());
    QVERIFY(f.window->isVisible());
    QVERIFY(f.html().contains(QStringLiteral("12,500")));
    QVERIFY(QFile::exists(f.window->lastRun.mergedDbPath));

    // "nochange" enables the pane and computes nothing; "refresh" computes without passwords.
    f.window->frameTaskPane->setEnabled(false);
    f.window->txtMessage->setText(QStringLiteral("nochange"));
    QVERIFY(f.window->frameTaskPane->isEnabled());
    QVERIFY(f.window->txtMessage->text().isEmpty());
    QVERIFY(f.recompute([&] { f.window->txtMessage->setText(QStringLiteral("refresh")); }));
    QCOMPARE(asked, 2);

    // An empty cell of file 1, clicked on the page: the add-line dialog on that file, with the
    // window's reply address.
    QStringList added;
    f.w->showAddLineProc = [&](QWidget* owner, const QString& file, quint32 handle) {
        added << file << QString::number(handle == f.window->txtMessageHandle() && owner == f.window);
    };
    f.runJs(QStringLiteral("event_handler(null,1,3,1,0)"));
    WAIT_COMPARE(added, (QStringList{f.paths[1], QStringLiteral("1")}));
    // Out of range or malformed: the page never writes these; nothing happens and nothing is
    // shown.
    f.runJs(QStringLiteral("event_handler(null,1,999,1,0)"));
    f.runJs(QStringLiteral("event_handler(null,1,3,7,0)"));
    f.window->cellEventHandler(QStringLiteral("0 5 1 1 "));
    f.window->cellEventHandler(QStringLiteral("cnv"));
    QCOMPARE(f.responder.texts(), QStringList{});
    QCOMPARE(added.size(), 2);

    // Closing deletes the merged database and the page; with the main window hidden the
    // program ends.
    const QString db = f.window->lastRun.mergedDbPath, page = f.window->reportPagePath;
    f.window->cmdClose_Click();
    WAIT_VERIFY(!f.window);
    QVERIFY(!QFile::exists(db));
    QVERIFY(!QFile::exists(page));
    WAIT_COMPARE(f.calls, QStringList{QStringLiteral("exitProg")});
}

void tst_bankreportwindow::periodButtonsWarnAndNeverLeaveThePaneDisabled()
{
    Fixture f({fileSql(0, 100), fileSql(0, 200, {}, 9)});
    QVERIFY(f.open());
    // A drill-down into an amount: the merged data is refreshed silently; the detail copy is not
    // part of this program, which says so.
    f.window->cellEventHandler(QStringLiteral("0 0 0 1"));
    QCOMPARE(f.responder.shown().size(), 1);
    QVERIFY(f.responder.texts().first().contains(QStringLiteral("הפקודה עדיין אינה זמינה")));
    QVERIFY(f.window->frameTaskPane->isEnabled());
    platform::Connection merged;
    merged.openReadOnly(f.window->lastRun.mergedDbPath);
    QCOMPARE(merged.scalar(QStringLiteral("SELECT COUNT(*) FROM mergedBanks")).toInt(), 2);
    merged.close();

    f.responder.clear();
    press(f.window->cmdMonthReport);
    const QStringList texts = f.responder.texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QStringLiteral("הסוגים בקבצים אינם זהים, ולכן לא יוצג סיכום לפי סוגים"));
    QCOMPARE(texts[1], QStringLiteral("סיכום חודשי: הפקודה עדיין אינה זמינה בתוכנה זו."));
    QVERIFY(f.window->frameTaskPane->isEnabled());
}

void tst_bankreportwindow::factorBelongsToItsListedFile()
{
    Fixture f({fileSql(0, 1000), fileSql(0, 2000, QStringLiteral("pw")), fileSql(500, 4000)});
    QVERIFY(f.open([](frmBankReportMain& win) {
        win.askPasswordProc = [](platform::Connection& c, const QString&) {
            return c.scalar(QStringLiteral("SELECT Password FROM Defaults")).toString().isEmpty();
        };
    }));
    QCOMPARE(f.window->lastRun.report.nFiles(), 2);
    // The link of report index 1 is the third listed file: divide it by 2.
    whenConvertShown([](consolidation::frmConvert* dlg) {
        QVERIFY(dlg->optNone->isChecked());
        dlg->optDiv->setChecked(true);
        dlg->txtDiv->setText(QStringLiteral("2"));
        dlg->cmdOK->click();
    });
    QVERIFY(f.recompute([&] { f.runJs(QStringLiteral("conversion_handler(1)")); }));
    QCOMPARE(f.window->reportFiles[2].factor, -2.0);
    QCOMPARE(f.window->reportFiles[1].factor, 0.0);
    const consolidation::Consolidation& r = f.window->lastRun.report;
    QCOMPARE(r.nFiles(), 2);   // still without the cancelled file
    QCOMPARE(r.dayBalances[1][0], qint64(200000));   // agorot
    QCOMPARE(r.excess[1][0], qint64(200000 - 25000));
    QCOMPARE(r.creditSum, qint64(25000));
    QVERIFY(f.html().contains(QStringLiteral("מחולק ב: 2.0000")));

    // The dialog shows the stored factor; a cancel changes nothing.
    whenConvertShown([](consolidation::frmConvert* dlg) {
        QVERIFY(dlg->optDiv->isChecked());
        QCOMPARE(dlg->txtDiv->text(), QStringLiteral("2.0000"));
        dlg->txtDiv->setText(QStringLiteral("9"));
        dlg->cmdCancel->click();
    });
    f.window->showConversionDialog(1);
    QCOMPARE(f.window->reportFiles[2].factor, -2.0);
}

void tst_bankreportwindow::listCommands()
{
    Fixture f({fileSql(0, 100), fileSql(0, 200)});
    QVERIFY(f.open());
    // The same file under another name is refused.
    f.window->addFiles({f.env.data + QStringLiteral("/../data/f0.cfx")});
    QCOMPARE(f.window->reportFiles.size(), 2);
    QCOMPARE(f.responder.shown().size(), 1);
    // Removing one recomputes with the other; merge.ini changes only when saved.
    const QString ini = f.env.prog + QStringLiteral("/merge.ini");
    const QString iniBefore = QString::fromUtf8([&] { QFile r(ini); r.open(QIODevice::ReadOnly); return r.readAll(); }());
    f.window->lstFiles->setCurrentRow(0);
    QVERIFY(f.recompute([&] { press(f.window->cmdRemove); }));
    QCOMPARE(f.window->lastRun.report.nFiles(), 1);
    QCOMPARE(f.window->lastRun.report.files[0].path, f.paths[1]);
    QCOMPARE(QString::fromUtf8([&] { QFile r(ini); r.open(QIODevice::ReadOnly); return r.readAll(); }()), iniBefore);
    press(f.window->cmdSaveInIni);
    QCOMPARE(consolidation::readMergeList(ini), QStringList{f.paths[1]});

    // An end date before the start date computes nothing.
    f.window->txtTo->setText(QStringLiteral("01/01/2020"));
    const QString db = f.window->lastRun.mergedDbPath;
    f.responder.clear();
    press(f.window->cmdShow);
    QCOMPARE(f.responder.shown().size(), 1);
    QCOMPARE(f.window->lastRun.mergedDbPath, db);
}

// A list that cannot be saved (merge.ini immutable: neither replaced nor written in place, root
// not excepted) is said to the user with the reason, and the file keeps the list it had.
void tst_bankreportwindow::listNotSavedIsSaid()
{
    Fixture f({fileSql(0, 100), fileSql(0, 200)});
    QVERIFY(f.open());
    const QString ini = f.env.prog + QStringLiteral("/merge.ini");
    QVERIFY(!consolidation::writeMergeList(ini, {f.paths[0]}));
    const QByteArray before = [&] { QFile r(ini); r.open(QIODevice::ReadOnly); return r.readAll(); }();
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), ini}) != 0)
        QSKIP("chattr +i is not taken here (root only)");
    f.responder.clear();
    press(f.window->cmdSaveInIni);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), ini});
    QCOMPARE(f.responder.texts(),
             QStringList{QStringLiteral("לא ניתן לשמור את הרשימה בקובץ ")
                         + model::ltrText(consolidation::mergeIniPath())
                         + QStringLiteral(":\nאין הרשאה לכתוב בתיקייה או בקובץ")});
    QCOMPARE([&] { QFile r(ini); r.open(QIODevice::ReadOnly); return r.readAll(); }(), before);
    QCOMPARE(QDir(f.env.prog).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("merge.ini")),
             QStringList{QStringLiteral("merge.ini")});
}

// A run shows the busy cursor while its window repaints, and leaves none behind, also when no
// listed file can be read any more (said with the ordinary pointer).
void tst_bankreportwindow::runShowsItIsBusy()
{
    Fixture f({fileSql(0, 100), fileSql(0, 200)});
    QVERIFY(f.open());
    {
        testsupport::BusyWatch watch;
        QVERIFY(f.recompute([&] { press(f.window->cmdShow); }));
        QVERIFY(watch.busyPoints > 0);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(f.window->lastRun.report.nFiles(), 2);

    for (const QString& path : f.paths)
        QVERIFY(QFile::remove(path));
    f.responder.clear();
    press(f.window->cmdShow);
    QVERIFY(f.responder.sawText(QStringLiteral("הדוח לא יוצג")));
    QCOMPARE(f.responder.pointers(), QList<Qt::CursorShape>(f.responder.shown().size(), Qt::ArrowCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A run whose page cannot be written (its place taken by a folder): by the time the user is
// told, the page says why in place of the report shown before and the graphs are empty; the
// commands that act on a report come back with the next report shown.
void tst_bankreportwindow::pageNotWrittenShowsNoReport()
{
    Fixture f({fileSql(0, 100), fileSql(0, 200)});
    QVERIFY(f.open());
    const std::array<QLabel*, 2> graphs{f.window->picSeparateGraphs, f.window->picTotalGraph};
    QVERIFY(!f.window->picTotalGraph->pixmap().isNull());
    const QString page = f.window->reportPagePath;
    QVERIFY(QFile::remove(page) && QDir().mkdir(page));
    QStringList messages;
    QString pageWithTheMessage;
    int graphsWithTheMessage = 0;
    platform::setResponder([&](const platform::MsgRequest& request) {
        messages << request.text;
        pageWithTheMessage = testsupport::shownText(*f.window->wb->page());
        for (QLabel* graph : graphs)
            graphsWithTheMessage += graph->pixmap().isNull() ? 0 : 1;
        return platform::MsgAnswer{};
    });
    press(f.window->cmdShow);
    WAIT_VERIFY(!messages.isEmpty() && shell::isSettled(*f.window));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("לא ניתן היה לכתוב את דף הדוח בתיקייה הזמנית, ולכן אין דוח להציג: ")),
             qPrintable(messages.first()));
    QCOMPARE(pageWithTheMessage, messages.first());
    QCOMPARE(graphsWithTheMessage, 0);
    for (uctlTaskpaneButton* command : {f.window->cmdExport, f.window->cmdPrintPreview, f.window->cmdMonthReport})
        QVERIFY(!command->enabled());

    QVERIFY(QDir().rmdir(page));
    QVERIFY(f.recompute([&] { press(f.window->cmdShow); }));
    QVERIFY(!f.window->picTotalGraph->pixmap().isNull());
    QVERIFY(f.window->cmdExport->enabled());
    QCOMPARE(messages.size(), 1);
}

void tst_bankreportwindow::emptyListShowsTheInitialPage()
{
    Fixture f({});
    f.window = frmBankReportMain::load(*f.w);
    WAIT_VERIFY(f.window->isVisible());
    WAIT_VERIFY(f.window->wb->url().toString().endsWith(QStringLiteral("bankReportInitial.htm")));
    QVERIFY(!f.window->cmdShow->enabled());
    WAIT_VERIFY(!f.window->timerSetInitialPageClickHandler->isActive());
    testsupport::saveWindowPng(f.window, testsupport::rendersDir() + QStringLiteral("/consolidation-initial.png"));
}

void tst_bankreportwindow::closedWhileItsPageHookIsAsked_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<QString>("hookTimer");
    QTest::newRow("report page") << true << QStringLiteral("Timer6");
    QTest::newRow("initial page") << false << QStringLiteral("timerSetInitialPageClickHandler");
}

// The window closes the moment it asks its page to hook the clicks, before the page answers.
// The page answers a pending hook (as not hooked) when it goes: it goes while the window is
// still whole, and nothing of the window runs or restarts afterwards.
void tst_bankreportwindow::closedWhileItsPageHookIsAsked()
{
    QFETCH(bool, withFiles);
    QFETCH(QString, hookTimer);
    Fixture f(withFiles ? QStringList{fileSql(1000, 12500)} : QStringList{});
    f.window = frmBankReportMain::load(*f.w);
    QObject* const window = f.window.data();
    auto* timer = window->findChild<QTimer*>(hookTimer);
    QVERIFY(timer);
    bool asked = false;
    // Connected after the window's own handler: runs once the hook has been asked.
    QObject::connect(timer, &QTimer::timeout, window, [&] {
        asked = true;
        f.window->close();
    });
    bool wholeWhenPageWent = false;
    QObject::connect(f.window->wb, &QObject::destroyed, [&, window] {
        wholeWhenPageWent = qobject_cast<frmBankReportMain*>(window) != nullptr;
    });
    WAIT_VERIFY(asked);
    WAIT_VERIFY(!f.window);
    QVERIFY(wholeWhenPageWent);
    // Whatever was still on its way finds no window.
    QTest::qWait(700);
    QVERIFY(!frmBankReportMain::instance());
}

// A script in the report page reads the graphs beside it, and no file elsewhere: not the
// listed cash-flow files, not a system file.
void tst_bankreportwindow::pageReadsOnlyItsOwnFolder()
{
    Fixture f({fileSql(1000, 12500)});
    QVERIFY(f.open());
    QWebEnginePage& page = *f.window->wb->page();
    const QString graph = QFileInfo(f.window->reportPagePath).absolutePath()
                          + QStringLiteral("/bankReport_files/totalGraph.bmp");
    QVERIFY(QFile::exists(graph));
    QVERIFY(testsupport::readInPage(page, QUrl::fromLocalFile(graph).toString()) != QLatin1String("refused"));
    for (const QString& outside : {f.paths[0], QStringLiteral("/etc/passwd")})
        QCOMPARE(testsupport::readInPage(page, QUrl::fromLocalFile(outside).toString()),
                 QStringLiteral("refused"));
}

void tst_bankreportwindow::escapeCloses_data()
{
    QTest::addColumn<bool>("inPage");
    QTest::newRow("the report's page has the focus") << true;
    QTest::newRow("the date field has the focus") << false;
}

// Esc closes the window as its close button does, like every other report window, also while
// its page (which takes every key for itself) has the focus, and asks nothing.
void tst_bankreportwindow::escapeCloses()
{
    QFETCH(bool, inPage);
    Fixture f({fileSql(1000, 12500)});
    QVERIFY(f.open());
    QWidget* target = inPage ? f.window->wb : static_cast<QWidget*>(f.window->txtFrom);
    target->setFocus();
    QTest::keyClick(target->focusProxy() ? target->focusProxy() : target, Qt::Key_Escape);
    WAIT_VERIFY(!f.window);
    QVERIFY(f.responder.shown().isEmpty());
}

void tst_bankreportwindow::graphPaneAndRender()
{
    Fixture f({fileSql(1000, 12500), fileSql(200, 3000), fileSql(0, 800)});
    QVERIFY(f.open());
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window, testsupport::testWaitLimit()));
    QVERIFY(!f.window->frameGraphpane->isVisible());
    const int pageHeight = f.window->wb->height();
    press(f.window->chkShowGraphs);
    QVERIFY(f.window->graphpaneSliding());
    WAIT_VERIFY(!f.window->graphpaneSliding());
    QVERIFY(f.window->graphpaneShown);
    QVERIFY(f.window->frameGraphpane->isVisible());
    QCOMPARE(f.window->chkShowGraphs->getState(), qint16(tbsChecked));
    QVERIFY(f.window->wb->height() < pageHeight);
    QVERIFY(!f.window->picTotalGraph->pixmap().isNull());
    QVERIFY(f.window->frameTaskPane->geometry().bottom() < f.window->frameGraphpane->y());
    QTest::qWait(300);   // the page lays itself out at the new size
    QVERIFY(testsupport::saveWindowPng(f.window, testsupport::rendersDir() + QStringLiteral("/consolidation-graphs.png")));

    // The hide button of the pane slides it out once and turns the task-pane button back.
    f.window->cmdHideGraphpane->click();
    WAIT_VERIFY(!f.window->graphpaneSliding());
    QVERIFY(!f.window->graphpaneShown);
    QCOMPARE(f.window->chkShowGraphs->getState(), qint16(tbsNormal));
    // The folded task pane gives the page its width.
    const int pageWidth = f.window->wb->width();
    f.window->cmdHideTaskPane->click();
    QVERIFY(f.window->wb->width() > pageWidth);
    QVERIFY(testsupport::saveWindowPng(f.window, testsupport::rendersDir() + QStringLiteral("/consolidation-folded.png")));
    f.window->cmdShowTaskPane->click();
    QCOMPARE(f.window->wb->width(), pageWidth);
}

// At the smallest size the window takes, the balance graphs slid up over the page stand inside
// the window and keep three figures of their value axes or more, each apart from the next and
// inside the graph, and dates under their plots.
void tst_bankreportwindow::graphsReadableAtTheSmallestSize()
{
    Fixture f({fileSql(1000, 12500), fileSql(200, 3000)});
    QVERIFY(f.open());
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window, testsupport::testWaitLimit()));
    f.window->resize(1, 1);
    QCOMPARE(f.window->size(), f.window->minimumSize());
    press(f.window->chkShowGraphs);
    WAIT_VERIFY(!f.window->graphpaneSliding());
    for (QLabel* box : {f.window->picSeparateGraphs, f.window->picTotalGraph})
        QVERIFY2(f.window->rect().contains(QRect(box->mapTo(f.window, QPoint(0, 0)), box->size())),
                 qPrintable(box->objectName()));
    for (charts::clsBackBuffer* b : {&f.window->graphs().separateBuffer(), &f.window->graphs().totalBuffer()}) {
        const QVector<QRect>& figures = b->valueAxisTexts();
        const QString where = QStringLiteral("%1x%2, %3 figures").arg(b->Width()).arg(b->Height()).arg(figures.size());
        QVERIFY2(figures.size() >= 3, qPrintable(where));
        for (int i = 0; i < figures.size(); ++i) {
            QVERIFY2(QRect(0, 0, b->Width(), b->Height()).contains(figures[i]), qPrintable(where));
            for (int j = i + 1; j < figures.size(); ++j)
                QVERIFY2(!figures[i].intersects(figures[j]), qPrintable(where));
        }
        QVERIFY2(b->dateTexts().size() >= 2, qPrintable(where));
    }
    QVERIFY(testsupport::saveWindowPng(f.window, testsupport::rendersDir() + QStringLiteral("/consolidation-smallest-graphs.png")));
}

// The window opens on a 1280x1024 screen: inside its free area, the whole task pane shown
// (every button inside the pane and the window) and every caption drawn whole in its button.
void tst_bankreportwindow::fitsTheScreenWithEveryButtonInReach()
{
    Fixture f({fileSql(1000, 12500), fileSql(200, 3000)});
    f.window = frmBankReportMain::load(*f.w);
    QSignalSpy ready(f.window.data(), &frmBankReportMain::pageReady);
    QVERIFY(ready.wait(testsupport::testWaitLimit()));
    QVERIFY(QTest::qWaitForWindowExposed(f.window, testsupport::testWaitLimit()));
    const QRect screen = f.window->screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1280, 1024));
    QVERIFY2(screen.contains(f.window->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4").arg(f.window->x()).arg(f.window->y())
                            .arg(f.window->width()).arg(f.window->height())));
    const auto within = [&](QWidget* widget, QWidget* outer) {
        return outer->rect().contains(QRect(widget->mapTo(outer, QPoint(0, 0)), widget->size()));
    };
    const QList<uctlTaskpaneButton*> buttons = f.window->frameTaskPane->findChildren<uctlTaskpaneButton*>();
    QVERIFY(buttons.contains(f.window->cmdClose) && buttons.contains(f.window->chkShowIncomeAndExpenseCols));
    for (uctlTaskpaneButton* b : buttons) {
        QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
        QVERIFY2(within(b, f.window->frameTaskPane) && within(b, f.window), qPrintable(b->objectName()));
        // nothing lies over it: a click on its drawn shape reaches it
        QRect shape = b->rect();
        if (!b->mask().isEmpty()) {
            shape = QRect();
            for (const QRect& part : b->mask())
                if (part.width() * part.height() > shape.width() * shape.height())
                    shape = part;
        }
        QCOMPARE(f.window->childAt(b->mapTo(f.window, shape.center())), b);
        QVERIFY2(b->captionsWidth() <= b->width(),
                 qPrintable(QStringLiteral("%1: %2 wide for captions of %3")
                                .arg(b->objectName()).arg(b->width()).arg(b->captionsWidth())));
    }
    QVERIFY(f.window->chkShowIncomeAndExpenseCols->getState() == tbsChecked);
    QVERIFY(testsupport::saveWindowPng(f.window, testsupport::rendersDir() + QStringLiteral("/consolidation-screen.png")));
}

// The tests run on one offscreen screen of 1280x1024 pixels.
int main(int argc, char** argv)
{
    const QString config = QDir::temp().filePath(QStringLiteral("tst_bankreportwindow-screen-%1.json")
                                                     .arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,
                                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
               < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_bankreportwindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int failed = QTest::qExec(&test, argc, argv);
    QFile::remove(config);
    return failed;
}
#include "tst_bankreportwindow.moc"
