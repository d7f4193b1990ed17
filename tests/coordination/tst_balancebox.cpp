// The box "יתרה לא תואמת" that comes with the split screen when the balances at the reset line
// differ: an Esc pressed on it as it is shown closes it, as an OK-only box closes everywhere in
// the program; the split screen stays, with the file's and the bank's rows as they were, and the
// box is not shown again.
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"
#include "support/SimulatedBank.h"
#include "support/TestWaits.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_balancebox : public QObject {
    Q_OBJECT
private slots:
    void escapeClosesIt();
};

void tst_balancebox::escapeClosesIt()
{
    testsupport::ScriptedResponder answers;
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), {},
                                                     testsupport::kSimulatedBankBinding);
    frmMain& w = *lw->window();
    w.show();
    // The bank is 25.40 higher at every row.
    QVERIFY(testsupport::writeSimulatedBankFile(QStringLiteral("\nUPDATE leumiOsh SET balance = balance + 25.40;\n")));
    w.chkSimulate->setChecked(true);
    const QString linesBefore = lw->other().scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out, ';') FROM dunmar")).toString();

    // Each time the box shows: the first time a real Esc on it, any later time its OK (so that
    // the test ends however the program answers the Esc).
    int shows = 0;
    bool shown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &w, [&] {
        auto* box = w.findChild<QDialog*>(QStringLiteral("frmBalance"));
        if (box && box->isVisible() && !shown) {
            ++shows;
            if (shows == 1)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        }
        // (as it stands after the key or the click: a box shown again is a new show)
        shown = box && box->isVisible();
    });
    watch.start(20);
    w.cmdBankCoordination->click();
    WAIT_VERIFY(shows > 0 && w.cmdGoToAutomaticCoordination->isVisible());
    // Whatever could still come after the Esc has come: the split screen is settled.
    WAIT_VERIFY(!w.findChild<QDialog*>(QStringLiteral("frmBalance"))->isVisible() && w.isEnabled());
    QCOMPARE(shows, 1);
    QVERIFY(w.cmdGoToAutomaticCoordination->isVisible());
    QCOMPARE(lw->other().scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out, ';') FROM dunmar")).toString(),
             linesBefore);
}

QTEST_MAIN(tst_balancebox)
#include "tst_balancebox.moc"
