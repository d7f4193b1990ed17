// The comparison window over a loaded main window, as the compare item opens it: both slots on
// the open file with both views, then a second file whose types differ, which turns the type view
// off; the busy cursor and a text over the charts while a build runs, from the window's start.
// Pictures of both views go to build/renders.
#include "compare/frmCompare.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "shell/Settling.h"
#include "shell/frmMain.h"
#include "support/BusyWatch.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"
#include "support/OpenDialogDriver.h"
#include "support/PageReads.h"
#include "support/Render.h"
#include "support/ScriptedResponder.h"
#include "charts/clsBackBuffer.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWebEngineView>
#include <QTest>

using namespace compare;

class tst_comparewindow : public QObject {
    Q_OBJECT
private slots:
    void bothViewsThenOtherTypes();
    void pageNotWrittenShowsNoReport();
};

void tst_comparewindow::bothViewsThenOtherTypes()
{
    testsupport::ScriptedResponder responder;
    auto main = testsupport::LoadedWindow::fromFixture(QStringLiteral("compare-a.sql"));
    QVERIFY(main);
    main->window()->show();
    frmCompare dlg(*main->window());
    QVERIFY(dlg.isLoaded());
    dlg.resize(1200, 700);
    QSignalSpy shown(&dlg, &frmCompare::reportsShown);
    {
        // The build shows the busy cursor until its pages are shown, the windows repainting.
        testsupport::BusyWatch watch;
        dlg.show();
        // From the first moment the window shows, while its lists load, it says that it works:
        // the busy cursor, and a text where the charts will be.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, testsupport::testWaitLimit()));
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(dlg.lblBuilding->isVisible());
        QVERIFY(!dlg.lblBuilding->text().isEmpty());
        QVERIFY(dlg.lblBuilding->geometry().intersects(dlg.picChartOut[1]->geometry()));
        QVERIFY(shown.wait(testsupport::testWaitLimit()));
        QVERIFY(watch.busyPoints > 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!dlg.lblBuilding->isVisible());
    }
    QCOMPARE(dlg.txtFileName[0]->text(), QFileInfo(main->path()).completeBaseName());
    QCOMPARE(dlg.txtFileName[1]->text(), dlg.txtFileName[0]->text());
    QVERIFY(dlg.optKindsOrTypes[0]->isEnabled());
    QVERIFY(responder.shown().isEmpty());   // the first build warns of nothing
    // The date fields show their dates whole.
    for (int i = 0; i < 2; ++i)
        for (QLineEdit* e : {dlg.txtFrom[i], dlg.txtTo[i]}) {
            QStyleOptionFrame o;
            o.initFrom(e);
            const QRect inside = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
            QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) + 4 <= inside.width(),
                     qPrintable(QStringLiteral("%1: \"%2\" in %3 pixels").arg(e->objectName(), e->text()).arg(inside.width())));
        }
    QVERIFY(dlg.charts()->buffer(1, true));
    WAIT_VERIFY(!dlg.charts()->buffer(1, true)->isAnimating());   // the bars are drawn
    QVERIFY(testsupport::saveWindowPng(&dlg, testsupport::rendersDir() + QStringLiteral("/compare-kinds.png")));
    dlg.optKindsOrTypes[0]->click();
    QVERIFY(dlg.wbReport[0]->isVisible());
    QVERIFY(!dlg.wbReport[1]->isVisible());
    QVERIFY(dlg.charts()->buffer(0, true));
    WAIT_VERIFY(!dlg.charts()->buffer(0, true)->isAnimating());   // the bars have grown
    QVERIFY(testsupport::saveWindowPng(&dlg, testsupport::rendersDir() + QStringLiteral("/compare-types.png")));

    // A second file with other types: the warning, the kind view shown, the type view off.
    const QString other = testsupport::buildFixture(main->env().data, QStringLiteral("compare-b.sql"));
    {
        testsupport::OpenDialogDriver driver(other);
        dlg.cmdBrowse[1]->click();
        QVERIFY(driver.seen);
    }
    QCOMPARE(dlg.txtFileName[1]->text(), QStringLiteral("compare-b"));
    QVERIFY(!dlg.optKindsOrTypes[0]->isEnabled());
    QVERIFY(dlg.optKindsOrTypes[1]->isChecked());
    QVERIFY(responder.texts().join(QLatin1Char('\n')).contains(QStringLiteral("הסוגים בשני הקבצים אינם זהים")));
    dlg.close();
    QVERIFY(main->window()->isEnabled());
}

// A build whose kind page cannot be written (its place taken by a folder): by the time the user
// is told, every view says why in place of the report shown before and its charts are gone; Save
// and Print are offered again only once a report is shown again.
void tst_comparewindow::pageNotWrittenShowsNoReport()
{
    const testsupport::ScriptedResponder restoresTheDialogs;
    auto main = testsupport::LoadedWindow::fromFixture(QStringLiteral("compare-a.sql"));
    QVERIFY(main);
    main->window()->show();
    frmCompare dlg(*main->window());
    dlg.resize(1200, 700);
    QSignalSpy shown(&dlg, &frmCompare::reportsShown);
    dlg.show();
    QVERIFY(shown.wait(testsupport::testWaitLimit()));
    const std::array<QLabel*, 4> charts{dlg.picChartOut[0], dlg.picChartIn[0], dlg.picChartOut[1], dlg.picChartIn[1]};
    QVERIFY(!dlg.picChartOut[1]->pixmap().isNull());
    const QString kindPage = platform::folders::privateTempDir() + QStringLiteral("kindReport.htm");
    QVERIFY(QFile::remove(kindPage) && QDir().mkdir(kindPage));

    QStringList messages, pagesWithTheMessage;
    int chartsWithTheMessage = 0;
    platform::setResponder([&](const platform::MsgRequest& request) {
        messages << request.text;
        for (QWebEngineView* view : {dlg.wbList[0], dlg.wbList[1], dlg.wbReport[0], dlg.wbReport[1]})
            pagesWithTheMessage << testsupport::shownText(*view->page());
        for (QLabel* chart : charts)
            chartsWithTheMessage += chart->pixmap().isNull() ? 0 : 1;
        return platform::MsgAnswer{};
    });
    dlg.cmdShow->click();
    WAIT_VERIFY(!messages.isEmpty() && shell::isSettled(dlg));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("לא ניתן היה לכתוב את דף הדוח בתיקייה הזמנית, ולכן אין דוח להציג: ")),
             qPrintable(messages.first()));
    QCOMPARE(pagesWithTheMessage, QStringList(4, messages.first()));
    QCOMPARE(chartsWithTheMessage, 0);
    QVERIFY(!dlg.cmdSave->isEnabled());
    QVERIFY(!dlg.cmdPrintPreview->isEnabled());

    QVERIFY(QDir().rmdir(kindPage));
    dlg.cmdShow->click();
    QVERIFY(shown.wait(testsupport::testWaitLimit()));
    QVERIFY(dlg.cmdSave->isEnabled());
    QVERIFY(dlg.cmdPrintPreview->isEnabled());
    QVERIFY(!dlg.picChartOut[1]->pixmap().isNull());
    // The list beside the report is the list again.
    WAIT_VERIFY(testsupport::shownText(*dlg.wbList[1]->page()).contains(QStringLiteral("הכנסות")));
    dlg.close();
}

QTEST_MAIN(tst_comparewindow)
#include "tst_comparewindow.moc"
