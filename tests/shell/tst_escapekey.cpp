// Esc is Cancel in the report windows: it closes them also while their report page has the
// focus (a page takes every key for itself), and changes nothing.
#include "compare/frmCompare.h"
#include "reports/frmMonthReportMain.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QTest>

#include <memory>

namespace {

// Where a user's key goes when the control has the focus: a web view hands it to its page.
QWidget* focused(QWidget* control)
{
    control->setFocus();
    return control->focusProxy() ? control->focusProxy() : control;
}

QWebEngineView* shownPage(QWidget* window, const QString& kinds, const QString& types)
{
    auto* page = window->findChild<QWebEngineView*>(kinds);
    return page->isVisible() ? page : window->findChild<QWebEngineView*>(types);
}

} // namespace

class tst_escapekey : public QObject {
    Q_OBJECT
private slots:
    void reportWindows_data()
    {
        QTest::addColumn<bool>("comparison");   // else the monthly period report
        QTest::newRow("the comparison") << true;
        QTest::newRow("the period report") << false;
    }
    void reportWindows()
    {
        QFETCH(bool, comparison);
        testsupport::ScriptedResponder responder;
        auto main = testsupport::LoadedWindow::fromFixture(comparison ? QStringLiteral("compare-a.sql")
                                                                      : QStringLiteral("report2010.sql"));
        main->window()->show();
        std::unique_ptr<compare::frmCompare> dlg;
        QPointer<QWidget> window;
        QWebEngineView* page = nullptr;
        if (comparison) {
            dlg = std::make_unique<compare::frmCompare>(*main->window());
            QSignalSpy shown(dlg.get(), &compare::frmCompare::reportsShown);
            dlg->show();
            QVERIFY(shown.wait(testsupport::testWaitLimit()));
            window = dlg.get();
            page = shownPage(window, QStringLiteral("wbReport_1"), QStringLiteral("wbReport_0"));
        } else {
            window = reports::frmMonthReportMain::makePeriodReport(*main->window(), QStringLiteral("m"));
            QVERIFY(window);
            QSignalSpy ready(window.data(), SIGNAL(pagesReady()));
            QVERIFY(ready.wait(testsupport::testWaitLimit()));
            page = shownPage(window, QStringLiteral("wbReport1"), QStringLiteral("wbReport0"));
        }
        QVERIFY(page);
        QTest::keyClick(focused(page), Qt::Key_Escape);
        WAIT_VERIFY(window.isNull() || !window->isVisible());
        if (dlg)
            QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(main->window()->isEnabled());
        QVERIFY(responder.shown().isEmpty());
    }
};

QTEST_MAIN(tst_escapekey)
#include "tst_escapekey.moc"
