// The matches window on a loaded main window with a bank grid beside it: the page's decisions
// reach the program, a refresh keeps the accepted pairs (listed last) and drops the rejected,
// OK unpaints the lines marked by hand and then coordinates each accepted pair in page order.
// The floating button parks on its close box, starts the search from anywhere on it, and the
// menu item works while the button was never shown. While the passes run the wait window stands
// over the main window with its text, and it is gone when they end, however they end.
#include "coordination/Coordination.h"
#include "coordination/MatchPage.h"
#include "coordination/MatchSearch.h"
#include "coordination/frmMatches.h"
#include "coordination/frmWaitMessage.h"
#include "model/GridSetup.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "shell/StatusLabel.h"
#include "shell/TestGates.h"
#include "shell/frmMain.h"
#include "support/PageReads.h"
#include "support/PaintedTexts.h"
#include "support/Render.h"
#include "support/ScriptedResponder.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QFrame>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>
#include <QTimer>
#include <QVector>
#include <QWindow>

#include <tuple>

using namespace coordination;
using namespace model;

namespace {

struct ListedBankRow {
    const char* iso;
    const char* confirm;
    double in;
    double out;
};

// Bank rows with these dates, references and amounts, each described "שורה".
BankRows bankRows(std::initializer_list<ListedBankRow> listed)
{
    BankRows rows;
    for (const ListedBankRow& l : listed) {
        BankRow r;
        r.date = QDate::fromString(QLatin1String(l.iso), Qt::ISODate);
        r.in = l.in;
        r.out = l.out;
        rows.append(r, l.confirm, QStringLiteral("שורה").toUtf8());
    }
    return rows;
}

// Nothing drawn yet: every pixel the colour of the first.
bool isOneColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

// The share of the image's pixels that are the banner's red.
double redShare(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    return double(red) / (image.width() * image.height());
}

} // namespace

class tst_matcheswindow : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;
    MatchSearch* search = nullptr;
    QStringList events;   // what the hooks were asked to do, in order

    int mainRowOf(const QString& detail) const
    {
        for (int r = 1; r < w->msfgMain->rows(); ++r)
            if (w->msfgMain->textMatrix(r, colDetail) == detail)
                return r;
        return -1;
    }
    QStringList proposalTexts() const
    {
        QStringList out;
        for (const MatchProposal& p : search->proposals())
            out << p.text();
        return out;
    }
    void runOnPage(const QString& script)
    {
        bool done = false;
        search->matchesWindow()->wb->page()->runJavaScript(script, [&done](const QVariant&) { done = true; });
        WAIT_VERIFY(done);
    }

    QString pageValue(const QString& expression)
    {
        QString value;
        bool done = false;
        search->matchesWindow()->wb->page()->runJavaScript(expression, [&](const QVariant& v) {
            value = v.toString();
            done = true;
        });
        [&] { WAIT_VERIFY(done); }();
        return value;
    }

private slots:
    void init()
    {
        testsupport::LoadedWindow::Setup setup;
        setup.endProcess = [](int) { QFAIL("the process must not end"); };
        lw = testsupport::LoadedWindow::fromFixture(
            QStringLiteral("basic.sql"), setup,
            testsupport::fixtureText(QStringLiteral("match-lines.sql")));
        w = lw->window();
        w->show();
        // The bank grid: four rows up to the reset day, then three open rows.
        Coordination::of(*w)->fillBankGrid(
            bankRows({{"2024-03-01", "5501", 0, 4500}, {"2024-03-01", "1001", 12000, 0},
                      {"2024-03-03", "", 0, 9800}, {"2024-03-05", "1002", 3500, 0},
                      {"2024-03-06", "A-4321", 0, 640}, {"2024-03-07", "", 2000, 0},
                      {"2024-03-08", "7700", 0, 300}}));
        w->grid.iBankRowAboveRed = 4;
        w->state.progMode = 0;   // the coordination screen
        w->state.targetDate = QDate(2024, 3, 9);
        w->matchPageFilePath = lw->env().temp(QStringLiteral("matchPage.htm"));
        search = MatchSearch::of(*w);
        QVERIFY(search);
        events.clear();
        search->togglePaintProc = [this](bool isConfirmed) {
            events << QStringLiteral("toggle %1 %2").arg(w->msfgMain->row()).arg(isConfirmed);
        };
        search->coordinatePairProc = [this](int bankRow, int mainRow) {
            events << QStringLiteral("coordinate %1 %2").arg(bankRow).arg(mainRow);
        };
    }
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        search = nullptr;
    }

    void decisionsRefreshAndOK()
    {
        search->findMatchesNow();
        const int supplier = mainRowOf(QStringLiteral("ספק א"));
        const int customer = mainRowOf(QStringLiteral("לקוח ג"));
        const int fees = mainRowOf(QStringLiteral("עמלות"));
        QVERIFY(supplier > w->grid.iRowAboveRed);
        QCOMPARE(proposalTexts(), (QStringList{QStringLiteral("0 %1 5").arg(supplier),
                                               QStringLiteral("1 %1 6").arg(customer),
                                               QStringLiteral("4 %1 7").arg(fees)}));
        frmMatches* window = search->matchesWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!w->isEnabled());
        WAIT_VERIFY(window->Frame1->isEnabled());

        runOnPage(QStringLiteral("acceptClicked(3); rejectClicked(2); acceptClicked(1);"));
        WAIT_COMPARE(window->property("decisions").toString(), QStringLiteral("ara"));
        // A second click on a pressed picture undoes the decision.
        runOnPage(QStringLiteral("acceptPressedClicked(3);"));
        WAIT_COMPARE(window->property("decisions").toString(), QStringLiteral("aro"));
        runOnPage(QStringLiteral("acceptClicked(3);"));
        WAIT_COMPARE(window->property("decisions").toString(), QStringLiteral("ara"));

        window->cmdRefreshMatches->click();
        // Nothing new: the accepted pairs are carried over in their order, the rejected is gone.
        QCOMPARE(proposalTexts(), (QStringList{QStringLiteral("0 %1 5").arg(supplier),
                                               QStringLiteral("4 %1 7").arg(fees)}));
        QCOMPARE(window->property("decisions").toString(), QStringLiteral("aa"));
        QVERIFY(window->isVisible());
        WAIT_VERIFY(window->Frame1->isEnabled());

        // A line marked by hand before OK.
        const int marked = mainRowOf(QStringLiteral("מכירה ללקוח ב"));
        w->grid.paintedIDs = QSet<QString>{w->grid.lines[marked - 1].idText()};
        window->cmdOK->click();
        QCOMPARE(events, (QStringList{QStringLiteral("toggle %1 1").arg(marked),
                                      QStringLiteral("coordinate 5 %1").arg(supplier),
                                      QStringLiteral("coordinate 7 %1").arg(fees)}));
        QVERIFY(!window->isVisible());
        QVERIFY(w->isEnabled());
        QVERIFY(search->proposals().isEmpty());
    }

    // The page shows the program's pictures and reads no other file: not the cash-flow file,
    // not a system file.
    void pageReadsOnlyTheProgramsPictures()
    {
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        WAIT_VERIFY(window->Frame1->isEnabled());
        QCOMPARE(pageValue(QStringLiteral("document.images.length > 0 && Array.from(document.images)"
                                          ".every(i => i.naturalWidth > 0)")),
                 QStringLiteral("true"));
        QWebEnginePage& page = *window->wb->page();
        for (const QString& outside : {w->state.currentFilePath, QStringLiteral("/etc/passwd")})
            QCOMPARE(testsupport::readInPage(page, QUrl::fromLocalFile(outside).toString()),
                     QStringLiteral("refused"));
    }

    // Esc is Cancel, also while the page has the focus: nothing is coordinated and the main
    // window comes back.
    void escIsCancel()
    {
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        WAIT_VERIFY(window->Frame1->isEnabled());
        runOnPage(QStringLiteral("acceptClicked(1);"));
        WAIT_COMPARE(window->property("decisions").toString(), QStringLiteral("aoo"));
        window->wb->setFocus();
        QTest::keyClick(window->wb->focusProxy() ? window->wb->focusProxy() : window->wb, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QVERIFY(w->isEnabled());
        QCOMPARE(events, QStringList{});
    }

    // Esc closes the window at once while its page loads (held back at its gate): the first page,
    // which the window waits for out of sight, and a refreshed page, the window in sight; the wait
    // window stands over both meanwhile, over the disabled main window. Pressed in whichever has
    // the keys. Nothing is coordinated, no wait window or busy cursor stays, the main window comes
    // back and has its own Esc again.
    void escWhileThePageLoads_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("where");
        QTest::newRow("first page, in the main window") << false << QStringLiteral("main");
        QTest::newRow("first page, in the wait window") << false << QStringLiteral("wait");
        QTest::newRow("refreshed page, in the matches window") << true << QStringLiteral("matches");
        QTest::newRow("refreshed page, in the wait window") << true << QStringLiteral("wait");
        QTest::newRow("refreshed page, in the main window") << true << QStringLiteral("main");
    }
    void escWhileThePageLoads()
    {
        QFETCH(bool, refresh);
        QFETCH(QString, where);
        if (refresh) {
            search->findMatchesNow();
            WAIT_VERIFY(search->matchesWindow()->isInSight() && search->matchesWindow()->Frame1->isEnabled());
            runOnPage(QStringLiteral("acceptClicked(1);"));
            WAIT_COMPARE(search->matchesWindow()->property("decisions").toString(), QStringLiteral("aoo"));
        }
        shell::holdGate(QStringLiteral("matchpage"));
        if (refresh)
            search->matchesWindow()->cmdRefreshMatches->click();
        else
            search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        QVERIFY(window->isVisible() && !window->Frame1->isEnabled());
        QCOMPARE(window->isInSight(), refresh);
        QVERIFY(search->waitWindow()->isVisible());   // until the page is in sight
        QWidget* pressed = where == QLatin1String("main") ? static_cast<QWidget*>(w)
                           : where == QLatin1String("wait") ? static_cast<QWidget*>(search->waitWindow())
                                                            : static_cast<QWidget*>(window);
        QTest::keyClick(pressed->focusWidget() ? pressed->focusWidget() : pressed, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QVERIFY(!search->waitWindow()->isVisible());
        QVERIFY(w->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(search->proposals().isEmpty());
        shell::releaseGate(QStringLiteral("matchpage"));
        // The main window's own Esc is its own again.
        QTest::keyClick(w->msfgMain, Qt::Key_Escape);
        QVERIFY(w->isEnabled() && !window->isVisible());
        QCOMPARE(events, QStringList{});
    }

    // Made wider than its page (maximised), the window's table fills the page: the detail column
    // takes the room beyond the other columns, which keep their widths; as wide as the page, the
    // detail column is as wide as the grid's. (The grid's detail column is made narrow, so that
    // the page and the wider window fit the test's screen.)
    void detailTakesTheRoomOfAWiderWindow()
    {
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        WAIT_VERIFY(window->isInSight() && window->Frame1->isEnabled());
        w->msfgMain->setColWidth(model::colDetail, 900);
        window->cmdRefreshMatches->click();   // a page of the narrow column
        WAIT_VERIFY(window->Frame1->isEnabled());
        const QString widths = QStringLiteral(
            "(function(){var t=document.getElementById('tblProposals'),c=t.rows[0].cells,out=[];"
            "for(var i=0;i<c.length;i++)out.push(Math.round(c[i].getBoundingClientRect().width));"
            "return document.documentElement.clientWidth+' '+Math.round(t.getBoundingClientRect().width)+' '+out.join(',');})()");
        const auto measured = [&] {
            const QStringList parts = pageValue(widths).split(QLatin1Char(' '));
            return std::tuple{parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).split(QLatin1Char(','))};
        };
        const int detail = 1 + model::colDetail - model::colKind;   // after the place column
        const auto [view, table, cells] = measured();
        QVERIFY2(table <= view, qPrintable(QStringLiteral("a table %1 wide in a view of %2").arg(table).arg(view)));
        QVERIFY2(std::abs(cells.value(detail).toInt() - 60) <= 25 + view - table, qPrintable(cells.value(detail)));

        window->resize(window->width() + 150, window->height());
        WAIT_VERIFY(std::get<0>(measured()) >= view + 150);
        const auto [wideView, wideTable, wideCells] = measured();
        QCOMPARE(wideTable, wideView);
        QCOMPARE(wideCells.value(detail).toInt(), cells.value(detail).toInt() + wideView - table);
        for (int i = 0; i < cells.size(); ++i)
            if (i != detail)
                QCOMPARE(wideCells.value(i), cells.value(i));
        window->cmdCancel->click();
    }

    void showAllBringsBackTheDecidedRows()
    {
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        WAIT_VERIFY(window->Frame1->isEnabled());
        runOnPage(QStringLiteral("acceptClicked(1);"));
        WAIT_COMPARE(window->property("decisions").toString(), QStringLiteral("aoo"));
        const QString firstRow = QStringLiteral("document.querySelectorAll('[id=\"trDunmar\"]')[0].style.");
        // The accepted proposal shrinks away; the others stay.
        WAIT_COMPARE(pageValue(firstRow + QStringLiteral("display")), QStringLiteral("none"));
        QCOMPARE(pageValue(QStringLiteral("document.querySelectorAll('[id=\"trDunmar\"]')[1].style.display")),
                 QString());
        window->chkShowAll->click();
        WAIT_COMPARE(pageValue(firstRow + QStringLiteral("display")), QString());
        QCOMPARE(pageValue(firstRow + QStringLiteral("height")), QStringLiteral("17px"));
        QCOMPARE(pageValue(firstRow + QStringLiteral("backgroundColor")), QStringLiteral("rgb(170, 255, 170)"));
        window->cmdCancel->click();
    }

    void rejectedPairIsProposedAgainAfterTheWindowCloses()
    {
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        WAIT_VERIFY(window->Frame1->isEnabled());
        runOnPage(QStringLiteral("rejectClicked(1);"));
        WAIT_COMPARE(window->property("decisions").toString(), QStringLiteral("roo"));
        window->cmdRefreshMatches->click();
        QCOMPARE(search->proposals().size(), 2);
        QCOMPARE(search->proposals().first().quality, 1);
        WAIT_VERIFY(window->Frame1->isEnabled());
        window->cmdCancel->click();
        QVERIFY(events.isEmpty());
        QVERIFY(w->isEnabled());
        search->findMatchesNow();
        QCOMPARE(search->proposals().size(), 3);
        QCOMPARE(search->proposals().first().quality, 0);
    }

    // From the search's start until the matches window's buttons work the busy cursor shows;
    // meanwhile the window repaints and its status corner says that matches are sought. A
    // refresh from the matches window does the same.
    void searchShowsItIsBusy()
    {
        using namespace shell::status;
        testsupport::PaintedTexts status(w->lblStatus);
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(status.busyTexts().contains(searchingMatches));
        WAIT_VERIFY(window->Frame1->isEnabled());   // the page is ready
        // The status says the search is at work until its proposals are in sight.
        WAIT_COMPARE(w->lblStatus->text(), ready);
        QVERIFY(window->isInSight());
        // The cursor was busy until then (it is checked once the buttons work, not by a clock).
        QVERIFY(!QGuiApplication::overrideCursor());

        status.texts.clear();
        status.pointers.clear();
        window->cmdRefreshMatches->click();
        QVERIFY(!window->Frame1->isEnabled());
        const QCursor* busy = QGuiApplication::overrideCursor();
        QVERIFY(busy && busy->shape() == Qt::WaitCursor);
        WAIT_VERIFY(window->Frame1->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(status.busyTexts().contains(searchingMatches));
        window->cmdCancel->click();
        QVERIFY(w->isEnabled());
    }

    void waitWindowWhileThePassesRun_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("started");   // its page started with the split screen
        QTest::newRow("proposals") << QStringLiteral("proposals") << true;
        QTest::newRow("proposals, page started at the tick") << QStringLiteral("proposals") << false;
        QTest::newRow("nothing found") << QStringLiteral("nothing") << true;
        QTest::newRow("the passes fail") << QStringLiteral("passes fail") << true;
        QTest::newRow("the page cannot be written") << QStringLiteral("page fails") << true;
    }

    // The passes are held at their gate until the wait window has been seen.
    void waitWindowWhileThePassesRun()
    {
        QFETCH(QString, end);
        QFETCH(bool, started);
        testsupport::ScriptedResponder responder;
        if (started) {
            search->prepareWindows();
            WAIT_VERIFY(search->waitWindow()->isPageReady());
            QVERIFY(!search->waitWindow()->isVisible());
        }
        if (end == QLatin1String("nothing"))
            search->proposeMatchesProc = [](auto&&...) { return QVector<MatchProposal>(); };
        if (end == QLatin1String("passes fail"))
            search->proposeMatchesProc = [](auto&&...) -> QVector<MatchProposal> {
                throw std::bad_alloc();
            };
        if (end == QLatin1String("page fails"))
            w->matchPageFilePath = lw->env().temp(QStringLiteral("no-such-folder/matchPage.htm"));

        struct Seen {
            bool shown = false;
            bool drawnWhenShown = false;   // its text and ring from its first picture on
            QString text;
            QRect frame;
            bool modal = true;
            QWidget* owner = nullptr;
            bool drawn = false;
        } seen;
        shell::holdGate(QStringLiteral("matches"));
        QTimer watch;
        watch.setInterval(5);
        QElapsedTimer since;
        bool textAsked = false;
        bool textRead = false;
        // Seen once shown, drawn at once (more than one colour); then its page, drawn with its
        // text, takes over, and the passes go on.
        connect(&watch, &QTimer::timeout, this, [&] {
            frmWaitMessage* wait = search->waitWindow();
            if (!wait || !wait->isVisible())
                return;
            if (!seen.shown) {
                seen.shown = true;
                since.start();
                seen.frame = wait->frameGeometry();
                seen.modal = wait->isModal();
                seen.owner = wait->parentWidget();
                seen.drawnWhenShown = !isOneColour(wait->grab().toImage());
                return;
            }
            if (!textAsked && !wait->isDrawnByItself()) {
                textAsked = true;
                wait->wb->page()->runJavaScript(
                    QStringLiteral("document.getElementById('spnMessage').textContent"),
                    [&seen, &textRead](const QVariant& v) {
                        seen.text = v.toString();
                        textRead = true;
                    });
            }
            seen.drawn = seen.drawn || (textAsked && !isOneColour(wait->grab().toImage()));
            if ((textRead && seen.drawn) || since.elapsed() > testsupport::testWaitLimit()) {
                testsupport::saveWindowPng(wait, testsupport::rendersDir()
                                                     + QStringLiteral("/matches-wait-window.png"));
                shell::releaseGate(QStringLiteral("matches"));
            }
        });
        watch.start();
        // Should the window never show, the passes go on after a while and the test fails.
        QTimer::singleShot(testsupport::wholeRunLimit(), this, [] { shell::releaseGate(QStringLiteral("matches")); });
        search->findMatchesNow();
        watch.stop();
        shell::releaseAllGates();

        QVERIFY(seen.shown);
        QVERIFY(seen.drawnWhenShown);
        QCOMPARE(seen.text, QStringLiteral("מחפש התאמות"));
        QVERIFY(seen.drawn);
        QCOMPARE(seen.owner, static_cast<QWidget*>(w));
        QVERIFY(!seen.modal);
        QVERIFY2(w->frameGeometry().contains(seen.frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                     .arg(seen.frame.x()).arg(seen.frame.y()).arg(seen.frame.width()).arg(seen.frame.height())));
        QVERIFY((seen.frame.center() - w->frameGeometry().center()).manhattanLength() <= 2);

        // Gone at the end, whatever the end: with proposals once they are in sight in the
        // matches window, which is not seen before.
        frmMatches* window = search->matchesWindow();
        if (end == QLatin1String("proposals")) {
            QVERIFY(responder.shown().isEmpty());
            QVERIFY(window && window->isVisible());
            QVERIFY(!w->isEnabled());
            WAIT_VERIFY(!search->waitWindow()->isVisible());
            QVERIFY(window->isInSight());
            QVERIFY(window->Frame1->isEnabled());
            window->cmdCancel->click();
        } else if (end == QLatin1String("page fails")) {
            // The page could not be written: the search says so, and why; no window shows it.
            QCOMPARE(responder.texts().size(), 1);
            QVERIFY2(responder.texts().first().startsWith(
                         QStringLiteral("חיפוש ההתאמות נכשל: לא ניתן היה לכתוב את דף ההצעות")),
                     qPrintable(responder.texts().first()));
            QVERIFY(!window || !window->isVisible());
        } else {
            QCOMPARE(responder.texts(), QStringList{end == QLatin1String("nothing")
                                                        ? QStringLiteral("לא נמצאו התאמות")
                                                        : QStringLiteral("חיפוש ההתאמות נכשל")});
            QVERIFY(!window || !window->isVisible());
        }
        QVERIFY(!search->waitWindow()->isVisible());
        QVERIFY(!w->timerWaitMessage->isActive());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(w->isEnabled());
    }

    // The grids are read again when a search starts, which takes seconds on a large file or bank:
    // the wait window is in sight with its text before that starts, not once the passes run.
    void waitWindowInSightBeforeTheGridsAreReadAgain()
    {
        struct {
            bool reloaded = false;
            bool visible = false;
            bool exposed = false;
            QString text;
        } atReload;
        const std::function<void()> reload = w->cmdRefresh_ClickProc;
        w->cmdRefresh_ClickProc = [&] {
            atReload.reloaded = true;
            if (frmWaitMessage* wait = search->waitWindow()) {
                atReload.visible = wait->isVisible();
                atReload.exposed = wait->windowHandle() && wait->windowHandle()->isExposed();
                atReload.text = wait->waitMessageText();
            }
            if (reload)
                reload();
        };
        search->findMatchesNow();
        QVERIFY(atReload.reloaded);
        QVERIFY(atReload.visible);
        QVERIFY(atReload.exposed);
        QCOMPARE(atReload.text, QStringLiteral("מחפש התאמות"));
        frmMatches* window = search->matchesWindow();
        QVERIFY(window);
        WAIT_VERIFY(!search->waitWindow()->isVisible());
        QVERIFY(window->isInSight());
        window->cmdCancel->click();
    }

    // What the search reads of a line is the same while its row waits to be made as once it is:
    // halves of an agora, a negative amount, the largest amounts kept, a blank reference.
    void searchReadsLinesAsTheirRowsShowThem()
    {
        testsupport::LoadedWindow::Setup setup;
        setup.endProcess = [](int) { QFAIL("the process must not end"); };
        const auto odd = testsupport::LoadedWindow::fromFixture(
            QStringLiteral("basic.sql"), setup,
            QStringLiteral(
                "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES"
                " ('+1', '2024-03-06', '12', 'a', 700.005, 0, 1, ' ', 'ללא צבע', 0, 0),"
                " ('-1', '2024-03-06', ' ', 'b', 0, 0.015, 1, ' ', 'ללא צבע', 0, 0),"
                " ('-1', '2024-03-07', '77', 'c', 0, -12.345, 1, ' ', 'ללא צבע', 0, 0),"
                " ('+1', '2024-03-07', '', 'd', 99999999999.995, 0, 1, ' ', 'ללא צבע', 0, 0),"
                " ('+1', '2024-03-08', 'x', 'e', 999999999999.5, 0, 1, ' ', 'ללא צבע', 0, 0);"));
        frmMain* ow = (*odd).window();
        ow->state.progMode = 0;
        MatchSearch* os = MatchSearch::of(*ow);
        QVERIFY(os);
        // Bank rows of the same kinds, the first two painted coordinated before they are made.
        Coordination* coord = Coordination::of(*ow);
        QVERIFY(coord);
        BankRows rows;
        auto addBankRow = [&rows](QDate date, const char* confirm, const char* detail, double in, double out) {
            BankRow b;
            b.date = date;
            b.in = in;
            b.out = out;
            b.balance = in - out;
            rows.append(b, confirm, detail);
        };
        addBankRow(QDate(2024, 3, 6), "0012", "<x> \"y\"", 700.005, 0);
        addBankRow(QDate(2024, 3, 6), "", "", 0, 0.015);
        addBankRow(QDate(2024, 3, 7), "77", "c", 0, -12.345);
        addBankRow(QDate(2024, 3, 7), " ", "d", 99999999999.995, 0);
        coord->fillBankGrid(rows);
        coord->paintBankRowsCoordinated(2);
        ow->grid.iBankRowAboveRed = 0;
        const auto texts = [coord](const MatchSnapshot& s) {
            QStringList out;
            for (const QVector<MatchRow>* rows : {&s.main, &s.bank})
                for (const MatchRow& r : *rows)
                    out << QStringLiteral("%1 %2 [%3] %4 %5 %6 %7")
                               .arg(r.gridRow).arg(r.day).arg(r.confirm).arg(r.inCents).arg(r.outCents)
                               .arg(r.coordinated).arg(r.hidden);
            for (int r = 1; r <= coord->bankRows.size(); ++r)
                for (int c = colMark; c <= colBalance; ++c)
                    out << coord->bankCellText(r, c);
            return out;
        };
        platform::FlexGrid& grid = *ow->msfgMain;
        platform::FlexGrid& bank = *ow->msfgBank;
        QVERIFY(!grid.rowIsMade(grid.rows() - 1));
        QVERIFY(!bank.rowIsMade(2) && !bank.rowIsMade(bank.rows() - 1));
        const QStringList waiting = texts(os->snapshot());
        for (int r = 1; r < grid.rows(); ++r)
            grid.textMatrix(r, colIn);
        for (int r = 1; r < bank.rows(); ++r)
            bank.textMatrix(r, colIn);
        QVERIFY(grid.rowIsMade(grid.rows() - 1));
        QVERIFY(bank.rowIsMade(2));
        const QStringList made = texts(os->snapshot());
        QVERIFY(made.size() >= 5 + 4 + 4 * (colBalance - colMark + 1));
        QCOMPARE(waiting, made);
        QVERIFY(made.contains(QStringLiteral("v")));
    }

    // Until its page is drawn the window is not put on the screen, and Enter accepts nothing (OK
    // is not its default button); closed then, it leaves no busy cursor behind, and the next
    // search puts it on the screen with OK its default button.
    void cancelBeforeThePageIsReady()
    {
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        QVERIFY(window && !window->Frame1->isEnabled());
        QVERIFY(!window->isInSight());
        QVERIFY(!window->windowHandle() || !window->windowHandle()->isVisible());
        QVERIFY(!window->cmdOK->isDefault());
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(window->isVisible());   // not accepted
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(w->isEnabled());

        search->findMatchesNow();
        QVERIFY(!window->cmdOK->isDefault());
        WAIT_VERIFY(window->isInSight());
        QVERIFY(window->windowHandle() && window->windowHandle()->isVisible());
        QVERIFY(window->cmdOK->isDefault());
        window->cmdCancel->click();
        QVERIFY(!window->cmdOK->isDefault());
    }

    void closedWithACheckPending_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("matches window hooking its page") << QStringLiteral("hooking");
        QTest::newRow("matches window waiting for its page") << QStringLiteral("waiting");
        QTest::newRow("matches window coming into sight") << QStringLiteral("in sight");
        QTest::newRow("wait window") << QStringLiteral("wait window");
    }

    // A window destroyed while its page's check is pending: the page answers as it is deleted
    // with the window's children, and no answer reaches the window then (the sanitized build
    // reports any that does).
    void closedWithACheckPending()
    {
        QFETCH(QString, moment);
        if (moment == QLatin1String("wait window")) {
            auto* wait = new frmWaitMessage(w);
            WAIT_VERIFY(wait->isPageReady());
            wait->showWaiting();   // asks the page at once whether it has drawn
            delete wait;
            return;
        }
        search->findMatchesNow();
        frmMatches* window = search->matchesWindow();
        QVERIFY(window);
        window->onPageShown = {};
        if (moment == QLatin1String("hooking")) {
            // The window asks its page for the button as the page has loaded (its handler comes
            // first); nothing more is handled.
            QEventLoop loaded;
            connect(window->wb, &QWebEngineView::loadFinished, &loaded, [&loaded](bool) { loaded.quit(); });
            QTimer::singleShot(testsupport::testWaitLimit(), &loaded, &QEventLoop::quit);
            if (!window->Frame1->isEnabled())
                loaded.exec();
        } else if (moment == QLatin1String("waiting")) {
            window->hide();
            WAIT_VERIFY(window->Frame1->isEnabled());
            window->showWhenDrawn();   // the page ready: asked at once whether it has drawn
        } else {
            // Shown on the screen, the window asks its page again; nothing more is handled.
            QEventLoop inSight;
            window->onPageShown = [&inSight] { inSight.quit(); };
            QTimer::singleShot(testsupport::testWaitLimit(), &inSight, &QEventLoop::quit);
            if (!window->isInSight())
                inSight.exec();
            QVERIFY(window->isInSight());
        }
        delete window;
        QVERIFY(!search->matchesWindow());
    }

    void floatingButtonParksAndStarts()
    {
        w->mnuFindMatches->setVisible(true);
        frmButton* button = search->floatingButton();
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->parentWidget(), w);
        QVERIFY(button->cmdClose->isVisible());
        button->cmdClose->click();
        QVERIFY(button->isVisible());
        QVERIFY(!button->cmdClose->isVisible());
        QCOMPARE(button->x(), 2100 / 15);
        // parked above the file-name band, over neither the band nor a cell of the lines grid
        // (clicks on it start the search), wholly in the window
        for (QWidget* below : {static_cast<QWidget*>(w->lblFileName), static_cast<QWidget*>(w->msfgMain)}) {
            const QRect covered(below->mapTo(w, QPoint(0, 0)), below->size());
            const QRect banner(button->cmdGo->mapTo(w, QPoint(0, 0)), button->cmdGo->size());
            QVERIFY2(!covered.intersects(banner),
                     qPrintable(QStringLiteral("banner at %1,%2, %3 from %4")
                                    .arg(banner.x()).arg(banner.y()).arg(below->objectName()).arg(covered.top())));
            QVERIFY(w->rect().contains(banner));
        }
        QVERIFY(!search->matchesWindow());
        // A click on the overlay itself, away from the banner, starts the search.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(search->matchesWindow() && search->matchesWindow()->isVisible());
        search->matchesWindow()->cmdCancel->click();
        // A layout without coordination removes the button.
        w->mnuFindMatches->setVisible(false);
        WAIT_VERIFY(!search->floatingButton());
    }

    // While the passes run the parked button is disabled and looks it (grey, not the red of a
    // button that can be pressed); afterwards it is red again.
    void parkedButtonGreyWhileTheSearchRuns()
    {
        testsupport::ScriptedResponder responder;
        search->proposeMatchesProc = [](auto&&...) { return QVector<MatchProposal>(); };
        w->mnuFindMatches->setVisible(true);
        frmButton* button = search->floatingButton();
        QVERIFY(button && button->isVisible());
        button->cmdClose->click();
        QVERIFY(redShare(button->cmdGo->grab().toImage()) > 0.5);
        bool seen = false, enabledWhileRunning = true;
        double redWhileRunning = 1;
        shell::holdGate(QStringLiteral("matches"));
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            frmWaitMessage* wait = search->waitWindow();
            if (seen || !wait || !wait->isVisible())
                return;
            seen = true;
            enabledWhileRunning = button->cmdGo->isEnabled();
            redWhileRunning = redShare(button->cmdGo->grab().toImage());
            testsupport::saveWindowPng(w, testsupport::rendersDir()
                                              + QStringLiteral("/matches-parked-button-disabled.png"));
            shell::releaseGate(QStringLiteral("matches"));
        });
        watch.start();
        QTimer::singleShot(60000, this, [] { shell::releaseGate(QStringLiteral("matches")); });
        search->findMatchesNow();
        watch.stop();
        shell::releaseAllGates();
        QVERIFY(seen);
        QVERIFY(!enabledWhileRunning);
        QVERIFY2(redWhileRunning < 0.01, qPrintable(QString::number(redWhileRunning)));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("לא נמצאו התאמות")});
        QVERIFY(button->cmdGo->isEnabled());
        QVERIFY(redShare(button->cmdGo->grab().toImage()) > 0.5);
    }

    void menuItemSearchesWithoutTheButtonShown()
    {
        w->mnuFindMatches->setVisible(true);
        search->unloadFloatingButton();
        QVERIFY(!search->floatingButton());
        w->mnuFindMatches->trigger();
        QVERIFY(search->floatingButton());
        QVERIFY(!search->floatingButton()->isVisible());
        QVERIFY(search->matchesWindow() && search->matchesWindow()->isVisible());
        QCOMPARE(search->proposals().size(), 3);
    }

    void matchLogOnlyWhileTracing()
    {
        const QString folder = lw->env().log + QStringLiteral("/matches");
        w->state.logFolder = folder;
        const QString log = folder + QStringLiteral("/match_log.txt");
        model::setTraceEnabled(false);
        search->findMatchesNow();
        search->matchesWindow()->cmdCancel->click();
        QVERIFY(!QFile::exists(log));
        model::setTraceEnabled(true);
        search->findMatchesNow();
        model::setTraceEnabled(false);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith(QStringLiteral("iRowAboveRed=")));
        QVERIFY(text.contains(QStringLiteral("want to add pair ")));
        QVERIFY(text.contains(QStringLiteral("end of 5th bank loop\r\n")));
        QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
    }

    void noRowBelowTheRedLineGivesTheMessage()
    {
        testsupport::ScriptedResponder responder;
        w->grid.iBankRowAboveRed = w->msfgBank->rows() - 1;
        search->findMatchesNow();
        QVERIFY(!search->matchesWindow());
        QCOMPARE(responder.shown().size(), 1);
        QCOMPARE(responder.shown().first().text, QStringLiteral("לא נמצאו התאמות"));
        QCOMPARE(responder.shown().first().title, QStringLiteral("התאמות"));
        // Shown with the ordinary pointer; the busy one is gone once the search has given up.
        QCOMPARE(responder.pointers(), QList<Qt::CursorShape>{Qt::ArrowCursor});
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(w->isEnabled());
    }

    // A page of many proposals holds the rows of its first hundred when it loads; the others are
    // made, with the same markup as the written ones, as the user scrolls down to them or as a
    // click on one needs them, and their decisions reach the program.
    void manyProposalsAreMadeAsTheyAreNeeded()
    {
        const int n = 260;
        MatchPageContent c;
        c.k = n - 5;   // the last five carried over, accepted and hidden
        for (int i = 0; i < n; ++i) {
            c.proposals << MatchProposal{i % 5, 10 + i, 20 + i};
            c.lineCells << QStringList{QStringLiteral("1+"), QStringLiteral("06/03/2024"), QStringLiteral("904321"),
                                       QStringLiteral("ספק \"א\" & <b>בנו</b> C:\\x\\\"\t\u2028"), QString(),
                                       QStringLiteral("640.00")};
            c.bankCells << QStringList{QString(), QStringLiteral("07/03/2024"), QStringLiteral("4321"),
                                       QStringLiteral("</td><script>alert(0)</script>"), QString(),
                                       QStringLiteral("640.00")};
        }
        c.headers = QStringList{QStringLiteral("סיווג"), QStringLiteral("תאריך"), QStringLiteral("אסמכתא"),
                                QStringLiteral("פירוט"), QStringLiteral("הכנסה"), QStringLiteral("הוצאה")};
        c.columnTwips = {600, 1200, 1050, 3000, 1200, 1200};
        c.imagesUrl = QStringLiteral("file:///opt/dunmar/images/");
        const QString path = lw->env().temp(QStringLiteral("manyProposals.htm"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(matchPageHtml(c).toUtf8());
        f.close();

        frmMatches window;
        QStringList reported;
        window.onPageEvent = [&reported](const QString& value) { reported << value; };
        const MatchBrowserSize size = matchBrowserSize(c.columnTwips, n);
        window.showPage(path, size.width, size.height);
        window.show();
        WAIT_VERIFY(window.Frame1->isEnabled());
        auto value = [&window](const QString& expression) {
            QString out;
            bool done = false;
            window.wb->page()->runJavaScript(expression, [&](const QVariant& v) {
                out = v.toString();
                done = true;
            });
            [&] { WAIT_VERIFY(done); }();
            return out;
        };
        const QString rows = QStringLiteral("String(document.querySelectorAll('[id=\"trDunmar\"]').length)");
        QCOMPARE(value(rows), QStringLiteral("100"));

        // Scrolling to the end makes the rows down to it; the page's height keeps room for all.
        WAIT_VERIFY((value(QStringLiteral("window.scrollTo(0, document.body.scrollHeight); '';")),
                     value(rows) == QString::number(n)));
        // A made proposal's rows are a written one's, but for the number.
        const QString markup = QStringLiteral(
            "(function(i){var r=[];['trDunmar','trBank','trSpace'].forEach(function(id){"
            "r.push(document.querySelectorAll('[id=\"'+id+'\"]')[i-1].outerHTML);});"
            "return r.join('\\n').split('('+i+')').join('(N)');})(%1)");
        QCOMPARE(value(markup.arg(101)), value(markup.arg(1)));    // quality 0, found
        // A carried-over one starts hidden and accepted, as written ones do.
        QCOMPARE(value(QStringLiteral("(function(i){var d=function(id){return document.querySelectorAll('[id=\"'+id+'\"]')[i-1].style.display||'shown';};"
                                      "return [d('trDunmar'),d('trBank'),d('imgAccept'),d('imgAcceptPressed'),"
                                      "document.querySelectorAll('[id=\"trBank\"]')[i-1].getAttribute('bgclr')].join(',');})(%1)")
                           .arg(n - 3)),
                 QStringLiteral("none,none,none,shown,#AAFFAA"));
        QVERIFY(!value(QStringLiteral("document.body.innerHTML")).contains(QStringLiteral("<script>alert")));

        // A click on a made proposal is reported as on a written one.
        value(QStringLiteral("rejectClicked(%1); '';").arg(n - 10));
        WAIT_COMPARE(reported, QStringList{QStringLiteral("%1 rejected").arg(n - 10)});
    }
};

QTEST_MAIN(tst_matcheswindow)
#include "tst_matcheswindow.moc"
