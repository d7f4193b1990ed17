// The report windows closed or deleted while their pages still owe answers: the period report
// rebuilding (its pages asked for their scroll positions) or saving (its page asked for its HTML),
// the bank consolidation recomputing (its page asked for its scroll position). A page answers
// what it owes when it goes, which for a deleted window is after the window's own destructor has
// run: the answer must find nothing of the window, open no dialog and show no message. Built
// with the sanitizers, a window reached after its end is a reported use after free.
#include "consolidation/frmBankReportMain.h"
#include "platform/Clock.h"
#include "reports/frmMonthReportMain.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"
#include "support/TestEnv.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QFile>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

using consolidation::frmBankReportMain;
using reports::frmMonthReportMain;

namespace {

const char* const kBankFile = R"(
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 1000);
INSERT INTO category (id, category) VALUES ('+1', 'מכירות'), ('-1', 'שכר');
INSERT INTO TypesCategories VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 0);
INSERT INTO Types VALUES (1, 'העברה', 1), (2, 'צ''ק', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
  ('+1', '2024-03-01', ' ', 'פתיחה', 12500, 0, 1, ' ', 'ללא צבע', 0, 0),
  ('-1', '2024-03-12', ' ', 'שכר', 0, 1000, 1, ' ', 'ללא צבע', 0, 0);
)";

// Every dialog that opens meanwhile, by class, closed at once (a window that is going opens none).
class DialogWatch {
public:
    DialogWatch()
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                if (!dialog || !dialog->isVisible())
                    continue;
                seen << QString::fromLatin1(dialog->metaObject()->className());
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            }
        });
        m_poll.start();
    }
    QStringList seen;

private:
    QTimer m_poll;
};

// The pages of a window's views, followed until they are gone.
QList<QPointer<QWebEnginePage>> pagesOf(QWidget* window)
{
    QList<QPointer<QWebEnginePage>> pages;
    for (QWebEngineView* view : window->findChildren<QWebEngineView*>())
        pages << QPointer<QWebEnginePage>(view->page());
    return pages;
}

bool allGone(const QList<QPointer<QWebEnginePage>>& pages)
{
    return std::all_of(pages.begin(), pages.end(), [](const QPointer<QWebEnginePage>& p) { return p.isNull(); });
}

// Ends window as the row says: deleted at once, or closed (deleted from the event loop).
void end(QWidget* window, bool deleted)
{
    if (deleted)
        delete window;
    else
        window->close();
}

} // namespace

class tst_pendingpagescripts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void periodReport_data();
    void periodReport();
    void bankReport_data();
    void bankReport();
};

void tst_pendingpagescripts::periodReport_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("rebuild, deleted") << "rebuild" << true;
    QTest::newRow("rebuild, closed") << "rebuild" << false;
    QTest::newRow("save, deleted") << "save" << true;
    QTest::newRow("save, closed") << "save" << false;
}

void tst_pendingpagescripts::periodReport()
{
    QFETCH(QString, act);
    QFETCH(bool, deleted);
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("report2010.sql"));
    lw->window()->show();
    QPointer<frmMonthReportMain> window = frmMonthReportMain::makePeriodReport(*lw->window(), QStringLiteral("m"));
    QVERIFY(window);
    QSignalSpy ready(window.data(), &frmMonthReportMain::pagesReady);
    QVERIFY(ready.wait(testsupport::testWaitLimit()));
    testsupport::ScriptedResponder responder;
    DialogWatch dialogs;
    const QList<QPointer<QWebEnginePage>> pages = pagesOf(window);
    QCOMPARE(pages.size(), 4);

    // A reply word asks the pages for their scroll positions before the rebuild; Save asks the
    // shown page for its HTML.
    if (act == QLatin1String("rebuild"))
        window->txtMessage_Change(QStringLiteral("refresh"));
    else
        window->cmdSave_Click();
    end(window, deleted);
    WAIT_VERIFY(!window && allGone(pages));
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.seen, QStringList());
    QCOMPARE(responder.texts(), QStringList());
}

void tst_pendingpagescripts::bankReport_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deleted") << true;
    QTest::newRow("closed") << false;
}

void tst_pendingpagescripts::bankReport()
{
    QFETCH(bool, deleted);
    testsupport::TestEnv env;
    platform::clock::setNow(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    const auto clockBack = qScopeGuard([] { platform::clock::setNow({}); });
    frmMain w;
    w.exitProgProc = [](model::ExitStatus) {};
    w.cmdRefresh_ClickProc = [] {};
    const QString path = testsupport::buildCfxFromSql(env.data, QString::fromUtf8(kBankFile), QStringLiteral("f0.cfx"));
    QFile ini(env.prog + QStringLiteral("/merge.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write((QStringLiteral("[files]\nfile1=") + path + QLatin1Char('\n')).toUtf8());
    ini.close();

    QPointer<frmBankReportMain> window = frmBankReportMain::load(w);
    window->resize(1200, 760);
    QSignalSpy ready(window.data(), &frmBankReportMain::pageReady);
    QVERIFY(ready.wait(testsupport::testWaitLimit()));
    testsupport::ScriptedResponder responder;
    DialogWatch dialogs;
    const QList<QPointer<QWebEnginePage>> pages = pagesOf(window);
    QCOMPARE(pages.size(), 1);

    // The reply word recomputes, asking the page for its scroll position first.
    window->txtMessage->setText(QStringLiteral("refresh"));
    end(window, deleted);
    WAIT_VERIFY(!window && allGone(pages));
    QCoreApplication::processEvents();
    QVERIFY(!frmBankReportMain::instance());
    QCOMPARE(dialogs.seen, QStringList());
    QCOMPARE(responder.texts(), QStringList());
}

QTEST_MAIN(tst_pendingpagescripts)
#include "tst_pendingpagescripts.moc"
