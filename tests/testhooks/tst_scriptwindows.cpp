// The test script in a window other than the main one: it waits for the window, clicks its check
// box and option button, gives a field the focus and types there, while the dialog is modal.
#include "support/TestWaits.h"
#include "testhooks/TestScript.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>

class tst_scriptwindows : public QObject {
    Q_OBJECT
private slots:
    void actsInModalDialog();
};

void tst_scriptwindows::actsInModalDialog()
{
    frmMain w;
    startup::installStartupAndShutdown(w);
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("dlgTest"));
    dlg.setWindowTitle(QStringLiteral("בדיקה"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* chk = new QCheckBox(QStringLiteral("a"), &dlg);
    chk->setObjectName(QStringLiteral("chkA"));
    auto* opt1 = new QRadioButton(QStringLiteral("1"), &dlg);
    opt1->setObjectName(QStringLiteral("optOne"));
    opt1->setChecked(true);
    auto* opt2 = new QRadioButton(QStringLiteral("2"), &dlg);
    opt2->setObjectName(QStringLiteral("optTwo"));
    auto* first = new QLineEdit(&dlg);
    first->setObjectName(QStringLiteral("txtFirst"));
    auto* amount = new QLineEdit(&dlg);
    amount->setObjectName(QStringLiteral("txtAmount"));
    for (QWidget* c : {static_cast<QWidget*>(chk), static_cast<QWidget*>(opt1),
                       static_cast<QWidget*>(opt2), static_cast<QWidget*>(first),
                       static_cast<QWidget*>(amount)})
        layout->addWidget(c);

    testhooks::TestScript script(
        w, {QStringLiteral("window בדיקה"), QStringLiteral("click chkA"),
            QStringLiteral("click optTwo"), QStringLiteral("focus txtAmount"),
            QStringLiteral("type 12"), QStringLiteral("key Backspace"), QStringLiteral("type 5")});
    dlg.setModal(true);
    QTimer::singleShot(0, &dlg, [&] { dlg.show(); });
    WAIT_VERIFY(script.finished());
    WAIT_VERIFY(chk->isChecked());
    QVERIFY(opt2->isChecked());
    QVERIFY(!opt1->isChecked());
    QCOMPARE(amount->text(), QStringLiteral("15"));
    QVERIFY(first->text().isEmpty());
}

QTEST_MAIN(tst_scriptwindows)
#include "tst_scriptwindows.moc"
