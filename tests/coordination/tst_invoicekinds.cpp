// The kinds of open invoices: the dialog's pages check exactly the kinds of the stored list,
// OK rebuilds the list from the boxes (income kinds first, in index order), and the file's
// list is written only when it changed.
#include "coordination/Coordination.h"
#include "coordination/frmInvoiceKinds.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>
#include <QVector>

using namespace coordination;

namespace {

// Runs a script in the page and returns its value once it answers.
QVariant evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool answered = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
    });
    if (!testsupport::waitUntil([&] { return answered; }))
        return {};
    return result;
}

bool boxShown(QWebEngineView* view, int index)
{
    return evaluate(view, QStringLiteral("document.getElementById('knd%1') !== null").arg(index)).toBool();
}

bool boxChecked(QWebEngineView* view, int index)
{
    return evaluate(view, QStringLiteral("document.getElementById('knd%1').checked").arg(index)).toBool();
}

} // namespace

class tst_invoicekinds : public QObject {
    Q_OBJECT
private slots:
    void boxesShowAndRebuildTheList();
    void theListIsWrittenOnlyWhenChanged();
};

void tst_invoicekinds::boxesShowAndRebuildTheList()
{
    const QVector<KindEntry> income{{0, QStringLiteral("+0"), QStringLiteral("א")},
                                    {1, QStringLiteral("+1"), QStringLiteral("ב")},
                                    {11, QStringLiteral("+11"), QStringLiteral("הכנסה לא מסווגת")}};
    const QVector<KindEntry> expense{{12, QStringLiteral("-0"), QStringLiteral("ד")},
                                     {14, QStringLiteral("-2"), QStringLiteral("ה")}};
    frmInvoiceKinds dlg(income, expense, QStringLiteral("+1,-2,"));
    dlg.show();
    WAIT_VERIFY(boxShown(dlg.wbKinds[0], 11) && boxShown(dlg.wbKinds[1], 14));
    // Every kind stands on one line, the long descriptions too: its row is as tall as a short one's.
    QCOMPARE(evaluate(dlg.wbKinds[0], QStringLiteral("(function(){var r=document.querySelectorAll('tr');"
                                                     "return r[2].offsetHeight==r[1].offsetHeight;})()"))
                 .toBool(),
             true);
    QVERIFY(boxChecked(dlg.wbKinds[0], 1));
    QVERIFY(!boxChecked(dlg.wbKinds[0], 11));   // +11 is not +1
    QVERIFY(boxChecked(dlg.wbKinds[1], 14));
    QVERIFY(!boxChecked(dlg.wbKinds[1], 12));

    // The user checks +11 and -0 and unchecks -2.
    evaluate(dlg.wbKinds[1], QStringLiteral("document.getElementById('knd12').click()"));
    evaluate(dlg.wbKinds[0], QStringLiteral("document.getElementById('knd11').click()"));
    evaluate(dlg.wbKinds[1], QStringLiteral("document.getElementById('knd14').click()"));
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    WAIT_COMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.chosenList(), QStringLiteral("+1,+11,-0,"));
}

void tst_invoicekinds::theListIsWrittenOnlyWhenChanged()
{
    auto w = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    Coordination* coord = Coordination::of(*w->window());
    QVERIFY(coord);
    // Another writer changed the file's list: an unchanged list in the window writes nothing.
    w->other().execute(QStringLiteral("UPDATE invoiceCategs SET detail='+3,'"));
    const QString before = w->window()->state.theInvoiceCategs;
    QVERIFY(coord->storeInvoiceCategs(before));
    QCOMPARE(w->other().scalar(QStringLiteral("SELECT detail FROM invoiceCategs")).toString(),
             QStringLiteral("+3,"));
    // A changed list is written as it is.
    w->window()->state.theInvoiceCategs = QStringLiteral("+1,-2,");
    QVERIFY(coord->storeInvoiceCategs(before));
    QCOMPARE(w->other().scalar(QStringLiteral("SELECT detail FROM invoiceCategs")).toString(),
             QStringLiteral("+1,-2,"));
}

QTEST_MAIN(tst_invoicekinds)
#include "tst_invoicekinds.moc"
