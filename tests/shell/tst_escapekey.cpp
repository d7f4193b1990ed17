// Esc is Cancel in the report windows: it closes them from whichever control has the focus,
// their report pages included, and changes nothing.
#include "compare/frmCompare.h"
#include "reports/frmMonthReportMain.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

namespace {

// Where a user's key goes when the control has the focus: a web view hands it to its page.
QWidget* focused(QWidget* control)
{
    control->setFocus();
    return control->focusProxy() ? control->focusProxy() : control;
}

} // namespace

class tst_escapekey : public QObject {
    Q_OBJECT
private slots:
    void comparison_data()
    {
        QTest::addColumn<bool>("onThePage");
        QTest::newRow("its report page") << true;
        QTest::newRow("a date field") << false;
    }
    void comparison()
    {
        QFETCH(bool, onThePage);
        testsupport::ScriptedResponder responder;
        auto main = testsupport::LoadedWindow::fromFixture(QStringLiteral("compare-a.sql"));
        main->window()->show();
        compare::frmCompare dlg(*main->window());
        QSignalSpy shown(&dlg, &compare::frmCompare::reportsShown);
        dlg.show();
        QVERIFY(shown.wait(60000));
        const QString from = dlg.txtFrom[0]->text();
        QWidget* target = onThePage ? focused(dlg.wbReport[1]->isVisible() ? dlg.wbReport[1] : dlg.wbReport[0])
                                    : focused(dlg.txtFrom[0]);
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.txtFrom[0]->text(), from);
        QVERIFY(responder.shown().isEmpty());
    }

    void periodReport()
    {
        testsupport::ScriptedResponder responder;
        auto main = testsupport::LoadedWindow::fromFixture(QStringLiteral("report2010.sql"));
        main->window()->show();
        QPointer<reports::frmMonthReportMain> r =
            reports::frmMonthReportMain::makePeriodReport(*main->window(), QStringLiteral("m"));
        QVERIFY(r);
        QSignalSpy ready(r.data(), &reports::frmMonthReportMain::pagesReady);
        QVERIFY(ready.wait(60000));
        auto* kinds = r->findChild<QWebEngineView*>(QStringLiteral("wbReport1"));
        QWebEngineView* page = kinds->isVisible() ? kinds : r->findChild<QWebEngineView*>(QStringLiteral("wbReport0"));
        QTest::keyClick(focused(page), Qt::Key_Escape);
        QTRY_VERIFY(r.isNull() || !r->isVisible());
        QVERIFY(main->window()->isEnabled());
        QVERIFY(responder.shown().isEmpty());
    }
};

QTEST_MAIN(tst_escapekey)
#include "tst_escapekey.moc"
